#include "app/checksql.h"

#include "app/rates.h"

#include "platform/ascii.h"
#include "platform/failure.h"

#include <algorithm>
#include <charconv>

namespace hizlikdv::check {

namespace {

using ascii::sameletters;

// A SQLite value exactly as stored: its kind, and its bytes in hexadecimal,
// NULs and all. SQLite writes a REAL with 15 digits, which three different
// values near 18 share: it is written with 17 instead, which tell every double
// apart.
std::string exactsqlite(const std::string& column) {
    return "typeof(" + column + "), CASE typeof(" + column + ") WHEN 'real' THEN hex(printf('%!.17g', " + column +
           ")) ELSE hex(" + column + ") END";
}

// The columns that tell one stored value from another. SQLite keeps a kind per
// value and would group by the column's collation ('18' and '18 ' are one group
// under RTRIM): the kind and the bytes are read instead. SQL Server groups texts
// without their trailing blanks and their case: the bytes go into the grouping.
std::string valuecolumns(Engine engine) { return engine == Engine::sqlite ? exactsqlite("kdv") : "kdv"; }

std::string grouping(Engine engine, bool exact) {
    switch (engine) {
    case Engine::sqlite: return exact ? exactsqlite("kdv") : "kdv";
    case Engine::sqlserver: return "kdv, CAST(kdv AS VARBINARY(8000))";
    default: return "kdv";
    }
}

// The number of rows of a group that the comparison finds; Access SQL has IIf
// where the others have CASE.
std::string matching(Engine engine, const char* rate) {
    std::string condition = std::string("kdv = '") + rate + "'";
    if (engine == Engine::access) return "SUM(IIf(" + condition + ", 1, 0))";
    return "SUM(CASE WHEN " + condition + " THEN 1 ELSE 0 END)";
}

// Rows that may hold a near miss: every spelling of 8 or 18 has an 8 in it. The
// test is made on the value's text (its bytes in SQLite, where a NUL would end
// LIKE's reading early), so that a number column is searched too.
std::string holdseight(Engine engine) {
    switch (engine) {
    case Engine::sqlite: return "instr(CAST(kdv AS BLOB), x'38') > 0";
    case Engine::postgresql: return "CAST(kdv AS TEXT) LIKE '%8%'";
    case Engine::sqlserver: return "CAST(kdv AS VARCHAR(8000)) LIKE '%8%'";
    case Engine::access: return "kdv LIKE '%8%'";
    case Engine::other: break;
    }
    return "CAST(kdv AS VARCHAR(4000)) LIKE '%8%'";
}

// The value of kdv as the text that holdseight searches.
std::string valuetext(Engine engine) {
    switch (engine) {
    case Engine::sqlite: return "CAST(kdv AS BLOB)";
    case Engine::postgresql: return "CAST(kdv AS TEXT)";
    case Engine::sqlserver: return "CAST(kdv AS NVARCHAR(4000))";
    case Engine::access: return "kdv";
    case Engine::other: break;
    }
    return "CAST(kdv AS VARCHAR(4000))";
}

// A stored value as a literal that valuetext equals: in SQLite its bytes, which
// hold any NUL; elsewhere a quoted text (N'' in SQL Server, whose plain literals
// keep only the server's code page).
std::string literal(Engine engine, const Stored& value) {
    std::string text;
    if (engine == Engine::sqlite) {
        static constexpr char digits[] = "0123456789abcdef";
        for (char c : value.bytes) {
            auto byte = static_cast<unsigned char>(c);
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
        return "x'" + text + "'";
    }
    for (char c : value.bytes) {
        text += c;
        if (c == '\'') text += c;
    }
    return (engine == Engine::sqlserver ? "N'" : "'") + text + "'";
}

std::optional<std::string> unhex(const std::string& text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string hex = text.rfind("0x", 0) == 0 || text.rfind("\\x", 0) == 0 ? text.substr(2) : text;
    if (hex.size() % 2) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

Stored fromvalue(const Value& value, database::Recordset::FieldKind kind) {
    if (value.empty()) return {};
    switch (kind) {
    case database::Recordset::FieldKind::number:
        if (value.isnumber()) return {Stored::Kind::number, numberdigits(value.number(), /*real=*/false)};
        return {Stored::Kind::number, value.text()};
    case database::Recordset::FieldKind::binary:
        // Drivers give binary values as hexadecimal digits.
        if (auto bytes = unhex(value.text())) return {Stored::Kind::binary, *bytes};
        return {Stored::Kind::binary, value.text()};
    case database::Recordset::FieldKind::text: break;
    }
    return {Stored::Kind::text, value.text()};
}

// An exact number in the driver's digits, as a double's shortest form would
// show it when it could: a DECIMAL's zero fraction goes ("18.00" -> "18",
// "8.50" -> "8.5"), every other digit stays, however many there are.
std::string withoutzerofraction(std::string digits) {
    if (digits.find('.') == std::string::npos) return digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
    if (digits == "-0") digits = "0";
    return digits;
}

}  // namespace

Engine engineof(const std::string& dbmsname) {
    if (sameletters(dbmsname, "SQLite")) return Engine::sqlite;
    if (sameletters(dbmsname, "PostgreSQL")) return Engine::postgresql;
    if (sameletters(dbmsname, "Microsoft SQL Server")) return Engine::sqlserver;
    if (sameletters(dbmsname, "ACCESS")) return Engine::access;
    return Engine::other;
}

std::string quotename(Engine engine, const std::string& name) {
    bool brackets = engine == Engine::sqlserver || engine == Engine::access;
    char close = brackets ? ']' : '"';
    std::string quoted(1, brackets ? '[' : '"');
    for (char c : name) {
        quoted += c;
        if (c == close) quoted += c;
    }
    return quoted + close;
}

std::string valuesquery(Engine engine, const std::string& table, bool exact) {
    // A blob compares byte by byte, and 8 and 8.0 become different ones; IS
    // takes the group of NULLs as one value.
    std::string single = engine == Engine::sqlite && !exact
                             ? "CASE WHEN MIN(CAST(kdv AS BLOB)) IS MAX(CAST(kdv AS BLOB)) THEN 1 ELSE 0 END"
                             : "1";
    return "SELECT COUNT(*), " + matching(engine, rates::rates[0].from) + ", " +
           matching(engine, rates::rates[1].from) + ", " + single + ", " + valuecolumns(engine) + " FROM " + table +
           " GROUP BY " + grouping(engine, exact);
}

std::string exactcolumns(Engine engine, const std::vector<std::string>& columns) {
    std::string names;
    for (const auto& column : columns) {
        std::string name = quotename(engine, column);
        names += (names.empty() ? "" : ", ") + (engine == Engine::sqlite ? exactsqlite(name) : name);
    }
    return names;
}

namespace {

// SELECT of columns and then kdv from table where condition holds, ordered by
// those columns, with at most limit rows in the engine's own words.
std::string listquery(Engine engine, const std::string& table, const std::vector<std::string>& columns,
                      const std::string& condition, std::optional<long> limit) {
    std::string names = exactcolumns(engine, columns), order;
    if (!names.empty()) names += ", ";
    for (const auto& column : columns) order += (order.empty() ? "" : ", ") + quotename(engine, column);
    std::string top;
    if (limit && engine == Engine::sqlserver) top = "TOP (" + std::to_string(*limit) + ") ";
    if (limit && engine == Engine::access) top = "TOP " + std::to_string(*limit) + " ";
    std::string sql = "SELECT " + top + names + valuecolumns(engine) + " FROM " + table + " WHERE " + condition;
    if (!order.empty()) sql += " ORDER BY " + order;
    if (limit && (engine == Engine::sqlite || engine == Engine::postgresql)) sql += " LIMIT " + std::to_string(*limit);
    return sql;
}

}  // namespace

std::string rowsquery(Engine engine, const std::string& table, const std::vector<std::string>& columns,
                      const std::vector<Stored>& witheight, std::optional<long> limit) {
    std::string condition = "(" + holdseight(engine);
    if (!witheight.empty()) {
        std::string values;
        for (const auto& value : witheight) values += (values.empty() ? "" : ", ") + literal(engine, value);
        condition += " OR " + valuetext(engine) + " IN (" + values + ")";
    }
    condition += ")";
    for (const auto& rate : rates::rates) condition += std::string(" AND NOT (kdv = '") + rate.from + "')";
    return listquery(engine, table, columns, condition, limit);
}

std::string changesquery(Engine engine, const std::string& table, const std::vector<std::string>& columns, long limit) {
    std::string condition;
    for (const auto& rate : rates::rates)
        condition += (condition.empty() ? "(" : " OR ") + std::string("kdv = '") + rate.from + "'";
    return listquery(engine, table, columns, condition + ")", limit);
}

std::string columnsquery(Engine, const std::string& table) { return "SELECT * FROM " + table + " WHERE 1 = 0"; }

Stored storedof(Engine engine, const database::Recordset& records, int first) {
    if (engine != Engine::sqlite) return storedfield(records, first);
    std::string kind = records.field(first).text();
    auto bytes = unhex(records.field(first + 1).text());
    if (!bytes)
        throw Failure(failurenumber::typemismatch, "Okunamayan değer: " + quoted(records.field(first + 1).text()));
    if (kind == "null") return {};
    if (kind == "integer") return {Stored::Kind::number, *bytes};
    if (kind == "real") {
        double number = 0;
        auto [end, error] = std::from_chars(bytes->data(), bytes->data() + bytes->size(), number);
        if (error != std::errc() || end != bytes->data() + bytes->size())
            throw Failure(failurenumber::typemismatch, "Okunamayan sayı: " + quoted(*bytes));
        return {Stored::Kind::number, numberdigits(number, /*real=*/true)};
    }
    if (kind == "blob") return {Stored::Kind::binary, *bytes};
    return {Stored::Kind::text, *bytes};
}

Stored storedfield(const database::Recordset& records, int index) {
    if (auto digits = records.fielddigits(index)) return {Stored::Kind::number, withoutzerofraction(*digits)};
    return fromvalue(records.field(index), records.fieldkind(index));
}

}  // namespace hizlikdv::check
