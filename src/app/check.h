// A look at the database before the change: what the four statements would
// change, and the kdv values that look like a rate but will not match.
#pragma once

#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::check {

struct KdvCount {
    std::optional<std::string> value;  // nothing for NULL
    long rows = 0;
};

struct TableCheck {
    std::string table;
    std::optional<long> would8;   // rows that "8" -> "10" would change
    std::optional<long> would18;  // rows that "18" -> "20" would change
    std::vector<KdvCount> values;      // every distinct kdv value
    std::vector<KdvCount> nearmisses;  // look like 8 or 18, yet will not match
    std::string error;                 // why the table could not be read
};

struct Result {
    std::string cause;  // why the connection failed; empty when it opened
    std::vector<TableCheck> tables;

    int exitstatus() const;  // 0 read, 1 a table could not be read, 2 not connected
    std::vector<std::string> lines() const;
};

// A value that reads as 8 or 18 without being exactly "8" or "18", such as " 8",
// "08", "8.0" or "18 ".
bool nearmiss(const std::string& value);

// Opens the database as the change does, and reads without writing.
Result run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings);

}  // namespace hizlikdv::check
