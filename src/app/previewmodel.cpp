/*
 * Builds the preview's parts from one check result: the report text, summary lines, and two row
 * lists, one of rows that would change and one of rows that stay though they look like a rate.
 * Each list row is a vector of cell strings under matching headings and widths, with notes for
 * rows beyond the listed limit and for read errors. whynot explains a staying value through
 * textfindings and the rate table. RowList::shown filters by a folded substring over all cells and
 * orders by one column with cellbefore, returning indexes so the rows themselves never move.
 */
#include "app/previewmodel.h"

#include "app/databasename.h"
#include "app/preview.h"
#include "app/rates.h"
#include "app/texts.h"
#include "app/vatchange.h"
#include "platform/ascii.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace hizlikdv::app {

namespace {

using check::Stored;

// ---- cells ----

std::string owneritem(const Stored& value) {
    // NULL reads "boş" and text goes through check::visible; every other kind is shown by
    // check::shown, so unlike ownervalue a text's bytes are made visible here.
    switch (value.kind) {
    case Stored::Kind::null: return "boş";
    case Stored::Kind::text: return check::visible(value.bytes);
    default: return check::shown(value);
    }
}

// The key cell: the values of the key columns, the name column left to its own cell.
std::string keycell(const check::ListedRow& row, const std::optional<std::string>& name) {
    // Columns join with ", " in the row's order; with no name column every column lands here.
    // Example: columns id=7 and ad with name "ad" give "7".
    std::string text;
    for (const auto& [column, value] : row.columns) {
        if (name && column == *name) continue;
        text += (text.empty() ? "" : ", ") + owneritem(value);
    }
    return text;
}

std::string namecell(const check::ListedRow& row, const std::optional<std::string>& name) {
    // Only the first column equal to name counts; no name, or none matching, leaves the cell
    // empty.
    for (const auto& [column, value] : row.columns)
        if (name && column == *name) return owneritem(value);
    return {};
}

std::optional<std::string> nameof(const check::ListedRow& row) {
    // The name column is chosen per row from its column names in order, so rows with other columns
    // may name another one.
    std::vector<std::string> names;
    for (const auto& column : row.columns) names.push_back(column.first);
    return check::namecolumn(names);
}

// The rate that a row's value stands for, and the rate it gets.
const rates::Rate* rateofrow(const Stored& kdv) {
    // The rate read from the value is matched by its decimal text against each Rate's from; an
    // unreadable value or a rate not in the table gives nullptr, which callers show as the stored
    // value instead.
    auto rate = check::rateof(kdv);
    for (const auto& r : rates::rates)
        if (rate && std::to_string(*rate) == r.from) return &r;
    return nullptr;
}

std::string percent(const char* rate) { return std::string("%") + rate; }

std::string tablelabel(const std::string& table) { return rates::tablecaption(table); }

std::string message(const std::string& text) { return check::harmless(vatchange::oneline(text)); }

// ---- the summary ----

long nearmisscount(const check::TableCheck& table) {
    long rows = 0;
    // From each count's rows the match8 and match18 rows are taken away; the sum is what the
    // summary reports as looking like a rate but staying.
    for (const auto& count : table.nearmisses) rows += count.rows - count.match8 - count.match18;
    return rows;
}

std::string changeline(const check::TableCheck& table) {
    // A missing count counts as zero; would[i] pairs with rates::rates[i]. Example: 5 and 1200
    // give a total of 1205 and two parts, one per rate.
    const long would[] = {table.would8.value_or(0), table.would18.value_or(0)};
    if (would[0] + would[1] == 0) return tablelabel(table.table) + ": değişecek kayıt yok.";
    std::string parts;
    for (std::size_t i = 0; i < rates::rates.size(); ++i) {
        if (would[i] == 0) continue;
        parts += (parts.empty() ? "" : ", ") + percent(rates::rates[i].from) + " → " + percent(rates::rates[i].to) +
                 ": " + grouped(would[i]) + " kayıt";
    }
    return tablelabel(table.table) + ": " + grouped(would[0] + would[1]) + " kayıt değişecek (" + parts + ").";
}

std::vector<std::string> summaryof(const check::Result& result, const std::string& databaselines) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits databaselines at '\n', skipping empty pieces; npos is clamped to the size, so a last
    // piece without '\n' is kept and a trailing '\n' adds no empty line.
    for (std::size_t end; start < databaselines.size(); start = end + 1) {
        end = std::min(databaselines.find('\n', start), databaselines.size());
        if (end > start) lines.push_back(databaselines.substr(start, end - start));
    }
    // Without a connection the summary ends here: no table lines and no closing line.
    if (!result.cause.empty()) {
        lines.push_back("Veritabanına bağlanılamadı: " + message(result.cause));
        return lines;
    }
    for (const auto& table : result.tables) {
        // A table that could not be read gets this one line and no change or near-miss line.
        if (!table.error.empty()) {
            lines.push_back(tablelabel(table.table) + ": okunamadı: " + message(table.error));
            continue;
        }
        lines.push_back(changeline(table));
        if (long stay = nearmisscount(table); stay > 0)
            lines.push_back(tablelabel(table.table) + ": " + grouped(stay) + " kayıt " + rates::rates[0].from +
                            " ya da " + rates::rates[1].from + "'e benziyor ama değişmeyecek (\"" +
                            texts::nearmissestab + "\").");
    }
    // The closing line comes last whenever the database was reached.
    lines.push_back("Önizlemede hiçbir kayıt değiştirilmedi.");
    return lines;
}

// ---- the lists ----

// "ve 120 kayıt daha" under a list that reads no more than most rows.
void morenote(RowList& list, const std::string& table, long more, std::size_t most) {
    // Nothing is added unless rows beyond the listed limit remain; most is that limit, passed by
    // the caller.
    if (more > 0)
        list.notes.push_back(tablelabel(table) + ": ve " + grouped(more) + " kayıt daha (burada ilk " +
                             grouped(static_cast<long>(most)) + " kayıt listelenir).");
}

void errornote(RowList& list, const std::string& table, const std::string& error) {
    if (!error.empty()) list.notes.push_back(tablelabel(table) + ": kayıtlar okunamadı: " + message(error));
}

RowList changesof(const check::Result& result) {
    // Five headings and five widths, matching the five cells pushed for every row below.
    RowList list{{"Tablo", "Anahtar", "Ad", "Şimdiki oran", "Yeni oran"}, {24, 12, 36, 14, 14}, {}, {}};
    for (const auto& table : result.tables) {
        for (const auto& row : table.changes) {
            const auto name = nameof(row);
            const rates::Rate* rate = rateofrow(row.kdv);
            // A value with no matching rate shows as stored in the current-rate cell and leaves
            // the new-rate cell empty.
            list.rows.push_back({tablelabel(table.table), keycell(row, name), namecell(row, name),
                                 rate ? percent(rate->from) : ownervalue(row.kdv), rate ? percent(rate->to) : ""});
        }
        morenote(list, table.table, table.morechanges, check::listedchanges);
        errornote(list, table.table, table.changeserror);
    }
    return list;
}

RowList nearmissesof(const check::Result& result) {
    RowList list{{"Tablo", "Anahtar", "Ad", "Kayıtlı değer", "Neden"}, {18, 8, 18, 14, 42}, {}, {}};
    for (const auto& table : result.tables) {
        // Each row gets its stored value and the reason from whynot.
        for (const auto& row : table.rows) {
            const auto name = nameof(row);
            list.rows.push_back({tablelabel(table.table), keycell(row, name), namecell(row, name), ownervalue(row.kdv),
                                 whynot(row.kdv)});
        }
        morenote(list, table.table, table.morerows, check::listedrows);
        errornote(list, table.table, table.rowserror);
    }
    return list;
}

// ---- why a value stays ----

// What sets a text that reads as a rate apart from the rate itself.
std::vector<std::string> textfindings(const std::string& bytes) {
    std::vector<std::string> found;
    // first and last mark the text without outer spaces and tabs; an empty or all-blank text
    // yields neither outer finding and an empty inner.
    const auto first = bytes.find_first_not_of(" \t");
    const auto last = bytes.find_last_not_of(" \t");
    if (first != std::string::npos && first > 0) found.push_back("başında boşluk var");
    if (last != std::string::npos && last + 1 < bytes.size()) found.push_back("sonunda boşluk var");
    const std::string inner = first == std::string::npos ? "" : bytes.substr(first, last - first + 1);
    if (std::any_of(inner.begin(), inner.end(), ascii::isblank)) found.push_back("arasında boşluk var");
    const bool hidden = check::visible(bytes) != bytes && bytes.find_first_of("\\'") == std::string::npos;
    if (hidden) found.push_back("görünmeyen bir karakter var");
    // Any of the listed sign sequences adds the finding once; the break stops a second match.
    for (const char* sign : {"%", "\xEF\xBC\x85", "\xD9\xAA", "\xEF\xB9\xAA"})
        if (bytes.find(sign) != std::string::npos) {
            found.push_back("yüzde işareti var");
            break;
        }
    if (bytes.find('+') != std::string::npos) found.push_back("artı işareti var");
    std::string digits;
    // Only ASCII '%', '+' and blanks are dropped. "08" finds a leading zero; "0.5" does not, as
    // its second character is '.', but it finds the decimal part.
    for (char c : inner)
        if (c != '%' && c != '+' && !ascii::isblank(c)) digits += c;
    if (digits.size() > 1 && digits[0] == '0' && ascii::isdigit(digits[1])) found.push_back("başında sıfır var");
    if (digits.find_first_of(".,") != std::string::npos) found.push_back("ondalık kısmı var");
    // A byte of 0x80 or more is reported only when nothing else was found and no hidden character
    // was, as the last explanation left.
    const bool foreign =
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (foreign && !hidden && found.empty()) found.push_back("rakamı başka bir yazıyla yazılmış");
    return found;
}

// ---- the filter and the order ----

// A text as the filter compares it: ASCII letters in lower case, Turkish
// letters as their plain Latin ones ("ÇAY" and "çay" are "cay", "İ", "I" and
// "ı" all "i"), so that an owner finds a name however it was typed.
std::string folded(const std::string& text) {
    static const std::pair<const char*, char> letters[] = {
        {"\xC4\xB1", 'i'}, {"\xC4\xB0", 'i'}, {"\xC5\x9F", 's'}, {"\xC5\x9E", 's'},
        {"\xC3\xA7", 'c'}, {"\xC3\x87", 'c'}, {"\xC4\x9F", 'g'}, {"\xC4\x9E", 'g'},
        {"\xC3\xBC", 'u'}, {"\xC3\x9C", 'u'}, {"\xC3\xB6", 'o'}, {"\xC3\x96", 'o'},
        {"\xC3\xA2", 'a'}, {"\xC3\x82", 'a'}, {"\xC3\xAE", 'i'}, {"\xC3\xBB", 'u'},
    };
    std::string plain;
    // At each position the two-byte letters are tried first; any other byte goes through
    // ascii::lower alone.
    for (std::size_t i = 0; i < text.size();) {
        const auto letter = std::find_if(std::begin(letters), std::end(letters),
                                         [&](const auto& l) { return text.compare(i, 2, l.first) == 0; });
        if (letter != std::end(letters)) {
            plain += letter->second;
            i += 2;
        } else {
            plain += ascii::lower(text[i++]);
        }
    }
    return plain;
}

// A cell that is a number ("12", "-3", "%18", "8.5"): its value.
std::optional<double> numberof(const std::string& cell) {
    // One leading '%' is dropped; only '-', digits and '.' may remain, and from_chars must read
    // all of them, so "12-3", "-" and "%" are not numbers.
    std::string text = !cell.empty() && cell[0] == '%' ? cell.substr(1) : cell;
    if (text.empty() || text.find_first_not_of("-0123456789.") != std::string::npos) return std::nullopt;
    // from_chars reads the same whatever the locale says of the decimal point.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Numbers first, by value; then texts as the filter folds them; exact bytes
// last, so that the order is total.
bool cellbefore(const std::string& a, const std::string& b) {
    // A number sorts before any text. Equal values fall through to the folded text, so "8" comes
    // before "8.0".
    const auto x = numberof(a), y = numberof(b);
    if (x.has_value() != y.has_value()) return x.has_value();
    if (x && *x != *y) return *x < *y;
    const std::string fa = folded(a), fb = folded(b);
    if (fa != fb) return fa < fb;
    return a < b;
}

}  // namespace

// Unlike owneritem, a text is shown by check::shown too.
std::string ownervalue(const Stored& value) { return value.kind == Stored::Kind::null ? "boş" : check::shown(value); }

std::string whynot(const Stored& value) {
    // Number and binary kinds add their finding; textfindings runs on the bytes but its findings
    // are dropped for binary. The quoted value is the matched rate's from, else the first rate's.
    std::vector<std::string> found;
    if (value.kind == Stored::Kind::number) found.push_back("sayı olarak kayıtlı");
    if (value.kind == Stored::Kind::binary) found.push_back("ikili veri olarak kayıtlı");
    const auto more = textfindings(value.bytes);
    if (value.kind != Stored::Kind::binary) found.insert(found.end(), more.begin(), more.end());
    const rates::Rate* rate = rateofrow(value);
    const std::string written = std::string("\"") + (rate ? rate->from : rates::rates[0].from) + "\"";
    if (found.empty()) return "Tam olarak " + written + " yazılmamış.";
    std::string text;
    for (const auto& f : found) text += (text.empty() ? "" : ", ") + f;
    // text is not empty here, since found held at least one finding.
    text[0] = static_cast<char>(text[0] - 'a' + 'A');  // every finding starts with an ASCII letter
    return text + ": tam olarak " + written + " değil.";
}

std::vector<std::size_t> RowList::shown(const std::string& filter, std::size_t column, bool descending) const {
    // A filter that folds to empty keeps every row; a row stays when any of its folded cells
    // contains the folded filter.
    const std::string wanted = folded(filter);
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& cells = rows[i];
        if (wanted.empty() || std::any_of(cells.begin(), cells.end(), [&](const std::string& cell) {
                return folded(cell).find(wanted) != std::string::npos;
            }))
            indexes.push_back(i);
    }
    // A column past the headings keeps the rows' own order.
    if (column >= headings.size()) return indexes;
    // stable_sort with swapped arguments for descending keeps equal cells in their list order both
    // ways.
    std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
        const auto& x = rows[a][column];
        const auto& y = rows[b][column];
        return descending ? cellbefore(y, x) : cellbefore(x, y);
    });
    return indexes;
}

Preview makepreview(const check::Result& result, const std::string& databaselines) {
    // Each part is built from the same result and databaselines, in the order of Preview's fields.
    return {previewtext(result, databaselines), summaryof(result, databaselines), changesof(result),
            nearmissesof(result)};
}

}  // namespace hizlikdv::app
