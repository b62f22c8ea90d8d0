// The preview as the shop's owner reads it: a summary (the database, and for
// each table how many rows change at which rates), the rows that will change,
// and the rows that look like 8 or 18 yet will not change, with why. Every cell
// is a Turkish text ready to draw; the filter and the sort order are decided
// here, so that both windows show the same. Knows no toolkit.
#pragma once

#include "app/check.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hizlikdv::app {

// One of the preview's two lists of rows.
struct RowList {
    std::vector<std::string> headings;
    std::vector<int> widths;                     // each column's share of the width, in percent
    std::vector<std::vector<std::string>> rows;  // one cell per heading
    std::vector<std::string> notes;              // under the rows: rows not listed, rows not read

    // The rows to show, as indexes into rows: those that hold filter in a cell
    // (without regard to case or Turkish letters: "cay" finds "ÇAY"; an empty
    // filter holds in every row), ordered by the cells of column (numbers by
    // their value, "%8" before "%18"), descending when asked; a column past the
    // last keeps the rows' own order.
    std::vector<std::size_t> shown(const std::string& filter, std::size_t column = nocolumn,
                                   bool descending = false) const;

    static constexpr std::size_t nocolumn = static_cast<std::size_t>(-1);
};

// The two lists' columns, for the windows that need to know which is which.
namespace columns {
inline constexpr std::size_t table = 0;
inline constexpr std::size_t key = 1;
inline constexpr std::size_t name = 2;
}  // namespace columns

struct Preview {
    std::string report;                // the technical text: "Ayrıntılar", what "Kaydet…" writes
    std::vector<std::string> summary;  // the lines at the top
    RowList changes;                   // key, name, rate now, rate after
    RowList nearmisses;                // key, name, stored value, why it stays
};

// The preview of result for the database that databaselines name (see
// app::databaselines; may be empty).
Preview makepreview(const check::Result& result, const std::string& databaselines = {});

// Why a value that reads as 8 or 18 is not found by the statement, in a
// sentence: "Başında boşluk var; tam olarak \"8\" yazılmamış."
std::string whynot(const check::Stored& value);

// A value as the owner's lists show it: "boş" for NULL, a text in quotes with
// its invisible characters written out, a number in its digits.
std::string ownervalue(const check::Stored& value);

}  // namespace hizlikdv::app
