#include "app/previewprint.h"

#include "app/texts.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace hizlikdv::app {

namespace {

std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte where the first width characters of text end.
std::size_t bytesof(const std::string& text, std::size_t width) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == width) return i;
    return text.size();
}

// text in lines of at most width characters, broken at the last blank that
// fits (or, in a word longer than a line, where the line is full).
std::vector<std::string> wrapped(std::string text, std::size_t width) {
    std::vector<std::string> lines;
    while (characters(text) > width) {
        std::size_t end = bytesof(text, width);
        std::size_t blank = text.rfind(' ', end);
        std::size_t cut = blank != std::string::npos && blank > 0 ? blank : end;
        lines.push_back(text.substr(0, cut));
        text.erase(0, cut < text.size() && text[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(text);
    return lines;
}

// Fills pages line by line; a table's headings come again at the top of a page
// that its rows run onto.
class Pages {
public:
    explicit Pages(std::size_t lines) : lines_(std::max<std::size_t>(lines, 6)) {}

    void add(PrintLine line) {
        if (pages_.empty() || pages_.back().lines.size() >= lines_) {
            pages_.emplace_back();
            if (line.kind == PrintLine::Kind::row && heading_) pages_.back().lines.push_back(*heading_);
        }
        // A gap at the top of a page is left out.
        if (line.kind == PrintLine::Kind::gap && pages_.back().lines.empty()) return;
        pages_.back().lines.push_back(std::move(line));
    }
    // A caption and its headings start a page of their own when no row would
    // fit under them on this one.
    void starttable(PrintLine caption, PrintLine heading) {
        if (!pages_.empty() && pages_.back().lines.size() + 3 > lines_) pages_.emplace_back();
        add(std::move(caption));
        heading_ = heading;
        add(std::move(heading));
    }
    void endtable() { heading_.reset(); }

    std::vector<PrintPage> done() {
        for (std::size_t i = 0; i < pages_.size(); ++i)
            pages_[i].footer = "Sayfa " + std::to_string(i + 1) + "/" + std::to_string(pages_.size());
        return std::move(pages_);
    }

private:
    std::size_t lines_;
    std::vector<PrintPage> pages_;
    std::optional<PrintLine> heading_;
};

void addtext(Pages& pages, PrintLine::Kind kind, const std::string& text, std::size_t width) {
    for (auto& line : wrapped(text, width)) pages.add({kind, {std::move(line)}, {}});
}

void addlist(Pages& pages, const char* caption, const RowList& list, const std::vector<std::size_t>& order,
             std::size_t width) {
    pages.add({PrintLine::Kind::gap, {}, {}});
    pages.starttable({PrintLine::Kind::caption, {caption}, {}}, {PrintLine::Kind::heading, list.headings, list.widths});
    for (std::size_t index : order)
        if (index < list.rows.size()) pages.add({PrintLine::Kind::row, list.rows[index], list.widths});
    pages.endtable();
    if (order.empty()) addtext(pages, PrintLine::Kind::note, "Kayıt yok.", width);
    for (const auto& note : list.notes) addtext(pages, PrintLine::Kind::note, note, width);
}

std::vector<std::size_t> allof(const RowList& list) {
    std::vector<std::size_t> order(list.rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    return order;
}

}  // namespace

PrintOrder everyrow(const Preview& preview) { return {allof(preview.changes), allof(preview.nearmisses)}; }

std::vector<PrintPage> printpages(const Preview& preview, const PrintOrder& order, std::size_t lines,
                                  std::size_t width) {
    width = std::max<std::size_t>(width, 20);
    Pages pages(lines);
    pages.add({PrintLine::Kind::title, {texts::previewtitle}, {}});
    for (const auto& line : preview.summary) addtext(pages, PrintLine::Kind::text, line, width);
    addlist(pages, texts::changestab, preview.changes, order.changes, width);
    addlist(pages, texts::nearmissestab, preview.nearmisses, order.nearmisses, width);
    return pages.done();
}

}  // namespace hizlikdv::app
