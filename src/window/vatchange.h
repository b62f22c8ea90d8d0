// The VAT-rate change that the button sikistir runs, and its report. Every front
// end calls this; it knows no toolkit.
#pragma once

#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::vatchange {

struct Statement {
    const char* table;
    const char* from;
    const char* to;
    const char* sql;
};

// The four statements, in the order in which they run.
extern const std::array<Statement, 4> statements;

struct StepResult {
    std::optional<long> rows;  // set when the statement ran
    std::string error;         // the database's reason when it did not
};

enum class Outcome {
    done,              // connected, and all four statements ran
    statementsfailed,  // connected, and at least one statement failed
    notconnected,      // the settings or the connection failed
};

struct Report {
    Outcome outcome = Outcome::notconnected;
    std::string cause;  // why the connection failed (notconnected only)
    std::string note;   // why this click's connection failed while an earlier one served
    std::array<StepResult, 4> steps;

    int exitstatus() const;  // 0 done, 1 a statement failed, 2 not connected
    // One line per statement: "<table> <from> -> <to>: <n> satır" or "...: hata: <reason>".
    std::vector<std::string> lines() const;
    // The closing message: "İŞLEMİNİZ YAPILDI" when all went through, else the cause
    // (for failed statements: whether the changes of some steps stayed).
    std::string summary() const;
    // The text of the message box that ends the click, and its style.
    std::string message() const;
    int messagestyle() const;
};

// opendatabase, and why it failed in words for the user: the settings file or
// value at fault, or the driver's reason for a failed connection. Nothing when
// the connection opened. With readonly, as opendatabase opens it read-only.
std::optional<std::string> connect(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings,
                                   bool readonly = false);

// A driver's text may span lines; reports give every reason on one line.
std::string oneline(std::string text);

// opendatabase, then the four statements, each on its own, on conn. Ends the
// program when the user answers No to the Jet question.
Report run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings);

// The statements of run on conn as it stands, after a connection attempt that
// failed for cause (nothing: it opened). run is connect followed by this; a
// caller that opens conn another way (an ODBC string passed through) gets the
// same report.
Report runstatements(const std::optional<std::string>& cause);

// The Click of sikistir: run, then the message box of the report.
void click(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings);

}  // namespace hizlikdv::vatchange
