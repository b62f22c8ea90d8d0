#include "app/check.h"

#include "app/rates.h"

#include "app/checksql.h"
#include "app/vatchange.h"
#include "database/adodb.h"
#include "database/connection.h"
#include "platform/ascii.h"

#include <algorithm>
#include <set>

namespace hizlikdv::check {

namespace {

// A group's counts and a table's totals keep one field for each rate.
static_assert(rates::rates.size() == 2, "KdvCount and TableCheck hold a count for each of the two rates");

// Reads all rows of a query with a recordset of its own, so that the shared one
// stays as it was; row returns false to stop early.
template <class Row>
void eachrow(database::Connection& connection, const std::string& sql, Row&& row) {
    database::Recordset records;
    records.open(sql, connection);
    for (; records.isopen() && !records.eof(); records.movenext())
        if (!row(records)) return;
}

long whole(const Value& value) { return value.empty() ? 0 : static_cast<long>(value.number()); }

bool nearmiss(const KdvCount& count) { return count.match8 + count.match18 < count.rows && rateof(count.value); }

// The groups of stored values; false when a group holds more than one.
bool readgroups(database::Connection& connection, const std::string& sql, Engine engine,
                std::vector<KdvCount>& values) {
    bool single = true;
    values.clear();
    eachrow(connection, sql, [&](database::Recordset& r) {
        values.push_back({storedof(engine, r, valuecolumn), whole(r.field(0)), whole(r.field(1)), whole(r.field(2))});
        single = single && whole(r.field(singlecolumn)) == 1;
        return true;
    });
    return single;
}

void readvalues(database::Connection& connection, Engine engine, TableCheck& result) {
    if (!readgroups(connection, valuesquery(engine, result.table), engine, result.values))
        readgroups(connection, valuesquery(engine, result.table, /*exact=*/true), engine, result.values);
    long would8 = 0, would18 = 0;
    for (const auto& count : result.values) {
        would8 += count.match8;
        would18 += count.match18;
    }
    result.would8 = would8;
    result.would18 = would18;
    std::sort(result.values.begin(), result.values.end(),
              [](const KdvCount& a, const KdvCount& b) { return listedbefore(a.value, b.value); });
    for (const auto& count : result.values)
        if (nearmiss(count)) result.nearmisses.push_back(count);
}

// The columns that let the owner find a row: the primary key from the driver's
// catalogue (in SQLite the rowid when there is none), and a name column.
std::vector<std::vector<std::string>> rowcolumns(database::Connection& connection, Engine engine,
                                                 const std::string& table) {
    std::vector<std::string> keys;
    ignorefailure([&] { keys = connection.primarykey(table); });
    std::vector<std::string> all;
    ignorefailure([&] {
        database::Recordset records;
        records.open(columnsquery(engine, table), connection);
        for (int i = 0; records.isopen() && i < records.fieldcount(); ++i) all.push_back(records.fieldname(i));
    });
    std::optional<std::string> name = namecolumn(all);
    auto withname = [&](std::vector<std::string> columns) {
        if (name && std::find(columns.begin(), columns.end(), *name) == columns.end()) columns.push_back(*name);
        return columns;
    };
    std::vector<std::vector<std::string>> choices;
    if (keys.empty() && engine == Engine::sqlite) choices.push_back(withname({"rowid"}));
    choices.push_back(withname(keys));
    // A view has no rowid, and a name column may be one that cannot be read: the
    // last choice is the value alone.
    if (!choices.back().empty()) choices.push_back({});
    return choices;
}

// Near misses whose text holds no ASCII 8 (a full-width or Arabic-Indic one):
// the rows query finds them by value. A few hundred at most go into one query;
// a table with more such spellings than that is not a shop's.
std::vector<Stored> withouteight(const std::vector<KdvCount>& nearmisses) {
    constexpr std::size_t most = 500;
    std::vector<Stored> values;
    for (const auto& count : nearmisses)
        if (count.value.bytes.find('8') == std::string::npos && values.size() < most) values.push_back(count.value);
    return values;
}

// The most rows that the rows query gives before the last near-miss row that is
// listed: those rows, and every row whose value the query may let through
// although it is no near miss (one whose text holds an 8; a number, whose text
// in the engine may differ from the digits read here).
long rowsbound(const TableCheck& result) {
    long bound = static_cast<long>(listedrows);
    for (const auto& count : result.values) {
        if (nearmiss(count)) continue;
        bool through = count.value.kind == Stored::Kind::number || count.value.kind == Stored::Kind::binary ||
                       count.value.bytes.find('8') != std::string::npos;
        if (through) bound += count.rows - count.match8 - count.match18;
    }
    return bound;
}

// The rows of sql, each its columns and then kdv, as far as keep takes them,
// until most are kept.
template <class Keep>
std::vector<ListedRow> readlisted(database::Connection& connection, Engine engine, const std::string& sql,
                                  const std::vector<std::string>& columns, Keep&& keep, std::size_t most) {
    std::vector<ListedRow> rows;
    const int width = columnwidth(engine);
    eachrow(connection, sql, [&](database::Recordset& r) {
        ListedRow row;
        row.kdv = storedof(engine, r, static_cast<int>(columns.size()) * width);
        if (!keep(row.kdv)) return true;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            Stored value = storedof(engine, r, static_cast<int>(i) * width);
            // A SQLite view answers rowid with NULL: it has none to show.
            bool norowid = engine == Engine::sqlite && columns[i] == "rowid" && value.kind == Stored::Kind::null;
            if (!norowid) row.columns.emplace_back(columns[i], std::move(value));
        }
        rows.push_back(std::move(row));
        return rows.size() < most;
    });
    return rows;
}

void readrows(database::Connection& connection, Engine engine, TableCheck& result,
              const std::vector<std::string>& columns) {
    // The rows query finds every row that may hold a near miss; the value itself
    // tells which do.
    auto identity = [](const Stored& value) { return std::pair(value.kind, value.bytes); };
    std::set<std::pair<Stored::Kind, std::string>> nearmisses;
    long total = 0;
    for (const auto& count : result.nearmisses) {
        nearmisses.insert(identity(count.value));
        total += count.rows - count.match8 - count.match18;
    }
    std::string sql = rowsquery(engine, result.table, columns, withouteight(result.nearmisses), rowsbound(result));
    result.rows = readlisted(
        connection, engine, sql, columns, [&](const Stored& kdv) { return nearmisses.count(identity(kdv)) > 0; },
        listedrows);
    result.morerows = std::max(0L, total - static_cast<long>(result.rows.size()));
}

// The rows that the statements find, by the statements' own comparison: the
// query reads no more of them than are listed.
void readchanges(database::Connection& connection, Engine engine, TableCheck& result,
                 const std::vector<std::string>& columns) {
    const long total = result.would8.value_or(0) + result.would18.value_or(0);
    std::string sql = changesquery(engine, result.table, columns, static_cast<long>(listedchanges));
    result.changes = readlisted(
        connection, engine, sql, columns, [](const Stored&) { return true; }, listedchanges);
    result.morechanges = std::max(0L, total - static_cast<long>(result.changes.size()));
}

// Reads with the first choice of columns that the table answers; the failure
// of the last when none does.
template <class Read>
std::optional<Failure> firstthatreads(const std::vector<std::vector<std::string>>& choices, Read&& read) {
    std::optional<Failure> failure;
    for (const auto& columns : choices) {
        failure = ignorefailure([&] { read(columns); });
        if (!failure) return std::nullopt;
    }
    return failure;
}

void listrows(database::Connection& connection, Engine engine, TableCheck& result,
              const std::vector<std::vector<std::string>>& choices) {
    if (result.nearmisses.empty()) return;
    if (auto failure = firstthatreads(
            choices, [&](const std::vector<std::string>& columns) { readrows(connection, engine, result, columns); }))
        result.rowserror = failure->description();
}

void listchanges(database::Connection& connection, Engine engine, TableCheck& result,
                 const std::vector<std::vector<std::string>>& choices) {
    if (result.would8.value_or(0) + result.would18.value_or(0) == 0) return;
    if (auto failure = firstthatreads(choices, [&](const std::vector<std::string>& columns) {
            readchanges(connection, engine, result, columns);
        }))
        result.changeserror = failure->description();
}

TableCheck checktable(database::Connection& connection, Engine engine, const std::string& table) {
    TableCheck result;
    result.table = table;
    auto failure = ignorefailure([&] { readvalues(connection, engine, result); });
    if (failure) {
        result = TableCheck{};
        result.table = table;
        result.error = failure->description();
        return result;
    }
    if (result.nearmisses.empty() && *result.would8 + *result.would18 == 0) return result;
    const auto choices = rowcolumns(connection, engine, table);
    listrows(connection, engine, result, choices);
    listchanges(connection, engine, result, choices);
    return result;
}

std::string listing(const std::vector<KdvCount>& counts) {
    if (counts.empty()) return "yok";
    std::string text;
    for (const auto& c : counts) {
        if (!text.empty()) text += ", ";
        text += describe(c.value) + " " + std::to_string(c.rows);
        // What the statements would make of it; a part when the engine groups
        // values that it stores apart.
        for (auto [matched, to] : {std::pair{c.match8, rates::rates[0].to}, std::pair{c.match18, rates::rates[1].to}}) {
            if (matched == 0) continue;
            text += matched == c.rows ? std::string(" (-> ") + to + ")"
                                      : " (" + std::to_string(matched) + " satır -> " + to + ")";
        }
    }
    return text;
}

std::string rowline(const ListedRow& row) {
    std::string text;
    for (const auto& [name, value] : row.columns) text += visible(name) + "=" + shown(value) + " ";
    return text + "kdv=" + describe(row.kdv);
}

// Column names compared as a Turkish shop writes them: any case, with or without
// Turkish letters, underscores or blanks.
std::string plainname(const std::string& name) {
    static const std::pair<const char*, char> letters[] = {
        {"\xC4\xB1", 'i'}, {"\xC4\xB0", 'i'}, {"\xC5\x9F", 's'}, {"\xC5\x9E", 's'},
        {"\xC3\xA7", 'c'}, {"\xC3\x87", 'c'}, {"\xC4\x9F", 'g'}, {"\xC4\x9E", 'g'},
        {"\xC3\xBC", 'u'}, {"\xC3\x9C", 'u'}, {"\xC3\xB6", 'o'}, {"\xC3\x96", 'o'},
    };
    std::string plain;
    for (std::size_t i = 0; i < name.size();) {
        bool replaced = false;
        for (const auto& [bytes, letter] : letters)
            if (name.compare(i, 2, bytes) == 0) {
                plain += letter;
                i += 2;
                replaced = true;
                break;
            }
        if (replaced) continue;
        char c = name[i++];
        if (c == '_' || c == ' ' || c == '-') continue;
        plain += ascii::lower(c);
    }
    return plain;
}

bool endswith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::optional<std::string> namecolumn(const std::vector<std::string>& columns) {
    for (const auto& column : columns)
        if (plainname(column) == "ad" || plainname(column) == "adi") return column;
    for (const auto& column : columns) {
        std::string plain = plainname(column);
        if (plain == "isim" || endswith(plain, "adi") || endswith(plain, "ismi") || plain == "urunad" ||
            plain == "grupad" || plain == "grubad" || plain == "stokad" || plain == "malad")
            return column;
    }
    return std::nullopt;
}

ExitStatus Result::exitstatus() const {
    if (!cause.empty()) return exitnotconnected;
    for (const auto& t : tables)
        if (!t.error.empty() || !t.rowserror.empty()) return exitstepfailed;
    return exitdone;
}

std::vector<std::string> Result::lines() const {
    std::vector<std::string> out;
    if (!cause.empty()) {
        out.push_back("hata: " + harmless(vatchange::oneline(cause)));
        return out;
    }
    for (const auto& t : tables) {
        if (!t.error.empty()) {
            out.push_back(t.table + ": hata: " + harmless(vatchange::oneline(t.error)));
            continue;
        }
        for (auto [rate, would] : {std::pair{rates::rates[0], *t.would8}, std::pair{rates::rates[1], *t.would18}})
            out.push_back(t.table + " " + rate.from + " -> " + rate.to + ": " + std::to_string(would) +
                          " satır değişecek");
        out.push_back(t.table + " kdv değerleri: " + listing(t.values));
        out.push_back(t.table + " eşleşmeyecek " + rates::rates[0].from + "/" + rates::rates[1].from +
                      " benzeri değerler: " + listing(t.nearmisses));
        for (const auto& row : t.rows) out.push_back(t.table + " eşleşmeyecek kayıt: " + rowline(row));
        if (t.morerows > 0)
            out.push_back(t.table + " eşleşmeyecek kayıt: ve " + std::to_string(t.morerows) + " kayıt daha");
        if (!t.rowserror.empty())
            out.push_back(t.table + " eşleşmeyecek kayıtlar: hata: " + harmless(vatchange::oneline(t.rowserror)));
    }
    out.push_back("Hiçbir kayıt değiştirilmedi (yalnızca kontrol).");
    return out;
}

Result run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings) {
    return run(ui, database::readsettings(settings));
}

Result run(platform::UiServices& ui, const database::ConnectionSettings& settings) {
    if (auto cause = vatchange::connect(ui, settings, /*readonly=*/true)) {
        Result result;
        result.cause = *cause;
        return result;
    }
    return runtables(*connection::conn);
}

namespace {

Engine engineofconnection(database::Connection& connection) {
    std::string dbms;
    ignorefailure([&] { dbms = connection.dbmsname(); });
    return engineof(dbms);
}

}  // namespace

long leftbehind(database::Connection& connection) {
    const Engine engine = engineofconnection(connection);
    long rows = 0;
    for (const auto& table : rates::tables) {
        TableCheck result;
        result.table = table.name;
        readvalues(connection, engine, result);
        for (const auto& count : result.nearmisses) rows += count.rows - count.match8 - count.match18;
    }
    return rows;
}

Result runtables(database::Connection& connection) {
    Result result;
    Engine engine = engineofconnection(connection);
    for (const auto& table : rates::tables) result.tables.push_back(checktable(connection, engine, table.name));
    return result;
}

}  // namespace hizlikdv::check
