// The preview on paper: the summary and both lists of rows, laid out on pages
// of a given number of lines, so that both windows print the same pages and
// only draw them. Knows no toolkit.
#pragma once

#include "app/previewmodel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hizlikdv::app {

struct PrintLine {
    enum class Kind { title, text, caption, heading, row, note, gap };
    Kind kind = Kind::text;
    std::vector<std::string> cells;  // one; for heading and row one per column
    std::vector<int> widths;         // heading and row: each column's share of the width, in percent
};

struct PrintPage {
    std::vector<PrintLine> lines;
    std::string footer;  // "Sayfa 2/3"
};

// The rows that each list prints, in the order that the window shows them.
struct PrintOrder {
    std::vector<std::size_t> changes;
    std::vector<std::size_t> nearmisses;
};

// The whole order of both lists, as makepreview made them.
PrintOrder everyrow(const Preview& preview);

// The pages of preview, each of at most lines lines (at least 6 are taken):
// the title, the summary, then each list under its caption, its headings at its
// start and again at the top of every page it runs onto, then its notes. A
// line of text longer than width characters (at least 20) breaks at a blank.
// A table's cells are not broken: the window cuts what does not fit.
std::vector<PrintPage> printpages(const Preview& preview, const PrintOrder& order, std::size_t lines,
                                  std::size_t width);

}  // namespace hizlikdv::app
