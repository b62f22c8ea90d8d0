// The message box that ends a click in a window, worded for the shop's owner:
// "Ürün grupları (grub): %8 → %10, 3 kayıt". The headless mode keeps its own
// lines (vatchange::Report::lines), which scripts read.
#pragma once

#include "app/vatchange.h"

#include <cstddef>
#include <optional>
#include <string>

namespace hizlikdv::app {

// The line of step i: "Ürünler (urunler): %18 → %20, 5 kayıt", "..., hata: <reason>",
// "..., sonucu bilinmiyor: <reason>" or "..., durduruldu; değişiklik geri alındı".
std::string resultline(const vatchange::Report& report, std::size_t step);

// The whole text of the box: the lines of the steps that ran or were stopped,
// then the closing sentence (what stayed, what was rolled back, or why the
// connection failed). A change that went through and found no row to change
// says so in one sentence (texts::nothingleft) in place of its steps' lines.
std::string resultmessage(const vatchange::Report& report);

// Its style: information when all went through, a warning when stopped, else
// critical (also when a step's outcome is unknown).
int resultstyle(const vatchange::Report& report);

// What the end box tells beyond the report.
struct AfterChange {
    std::string databaselines;       // databaselines of the settings that the change read; empty: none named
    std::optional<long> leftbehind;  // check::leftbehind after the steps; nothing when not counted
    // The journal and the backup of the change, once it keeps them, are told
    // here too, under the rows left behind.
};

// The box as the window shows it: the text and style above; under them the
// database, and how many rows that look like 8 or 18 the change left as they
// were (once there are any), with where the preview lists them; and for a
// change that could not connect, what the settings file tells of the cause. A
// missing file is offered to be made now (Yes/No, offerscreate); one saved as
// UTF-8 is named.
struct EndBox {
    std::string text;
    int style = 0;
    bool offerscreate = false;
};
EndBox endbox(const vatchange::Report& report, const std::string& settingsfile, const AfterChange& after = {});

}  // namespace hizlikdv::app
