/*
 * Answers questions about the database from the ODBC driver's catalogue functions, or from SQLite
 * itself where its driver's answers are not enough. Each function opens its own statement on the
 * session, bounded by the given timeout. Result sets are read with SQLFetch until SQL_NO_DATA; any
 * other end is turned into a Failure by statement.check. primarykey and bestrowidentifier return
 * empty when the catalogue call itself fails, while the SQLite functions let the engine's refusal
 * raise.
 */
#include "database/catalogue.h"

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/value.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace hizlikdv::database {

std::string dbmsname(const odbc::Session& session) {
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    // The buffer length is passed in bytes, and the driver reports the name's full length in bytes
    // even when it was cut short.
    SQLRETURN rc = SQLGetInfoW(session.handle(), SQL_DBMS_NAME, name, sizeof name, &length);
    if (!SQL_SUCCEEDED(rc)) throw odbc::failure(SQL_HANDLE_DBC, session.handle(), rc);
    // A negative length counts as 0. The unit count is capped at the buffer less its terminator: a
    // reported 300 bytes with a two-byte SQLWCHAR gives min(150, 127) = 127 units.
    auto bytes = static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0));
    std::size_t units = std::min(bytes / sizeof(SQLWCHAR), std::size(name) - 1);
    return odbc::narrow(name, units);
}

bool isview(const odbc::Session& session, int timeout, const std::string& name) {
    odbc::Statement statement = session.statement(timeout);
    odbc::WideText table = odbc::wide(name), type = odbc::wide("VIEW");
    // The converted texts carry a terminator, so each length passed excludes it (size - 1).
    statement.check(SQLTablesW(statement.get(), nullptr, 0, nullptr, 0, table.data(),
                               static_cast<SQLSMALLINT>(table.size() - 1), type.data(),
                               static_cast<SQLSMALLINT>(type.size() - 1)));
    // One fetched row is enough to say the name is a view; SQL_NO_DATA means the catalogue listed
    // none.
    SQLRETURN rc = SQLFetch(statement.get());
    if (rc == SQL_NO_DATA) return false;
    statement.check(rc);
    return true;
}

std::vector<std::string> primarykey(const odbc::Session& session, int timeout, const std::string& table) {
    odbc::Statement statement = session.statement(timeout);
    odbc::WideText name = odbc::wide(table);
    // The length must fit SQLSMALLINT, so a longer name gives empty rather than a wrapped length.
    if (name.size() - 1 > SHRT_MAX) return {};
    SQLRETURN rc = SQLPrimaryKeysW(statement.get(), nullptr, 0, nullptr, 0, name.data(),
                                   static_cast<SQLSMALLINT>(name.size() - 1));
    if (!SQL_SUCCEEDED(rc)) return {};  // a driver without the catalogue function
    // COLUMN_NAME is the fourth column of the answer, KEY_SEQ the fifth.
    std::vector<std::pair<long, std::string>> columns;
    for (rc = SQLFetch(statement.get()); SQL_SUCCEEDED(rc); rc = SQLFetch(statement.get())) {
        auto column = odbc::readtext(statement, 4);
        auto sequence = odbc::readtext(statement, 5);
        // A row with a NULL column name adds nothing.
        if (!column) continue;
        std::optional<double> position;
        // A KEY_SEQ that is NULL or cannot be read as a number leaves the position at 0.
        if (sequence) ignorefailure([&] { position = readnumber(platform::fromutf16(*sequence)); });
        columns.emplace_back(position ? static_cast<long>(*position) : 0, platform::fromutf16(*column));
    }
    if (rc != SQL_NO_DATA) statement.check(rc);
    // The sort is stable, so columns at the same position keep the driver's order, and unreadable
    // ones at 0 come before KEY_SEQ 1.
    std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& column : columns) names.push_back(std::move(column.second));
    return names;
}

namespace {

// A catalogue function's text column in the current row; nothing for NULL.
std::optional<std::string> textcolumn(const odbc::Statement& statement, SQLUSMALLINT index) {
    auto text = odbc::readtext(statement, index);
    if (!text) return std::nullopt;
    return platform::fromutf16(*text);
}

std::string quotedidentifier(const std::string& name) {
    std::string quoted = "\"";
    // Each double quote inside the name is doubled, so a"b becomes "a""b" and the name stays one
    // identifier.
    for (char c : name) quoted += c == '"' ? std::string(2, c) : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::vector<std::string> bestrowidentifier(const odbc::Session& session, int timeout, const std::string& table) {
    odbc::Statement statement = session.statement(timeout);
    odbc::WideText name = odbc::wide(table);
    if (name.size() - 1 > SHRT_MAX) return {};
    // Columns that may hold NULL cannot tell rows apart: they are not asked for.
    SQLRETURN rc = SQLSpecialColumnsW(statement.get(), SQL_BEST_ROWID, nullptr, 0, nullptr, 0, name.data(),
                                      static_cast<SQLSMALLINT>(name.size() - 1), SQL_SCOPE_SESSION, SQL_NO_NULLS);
    if (!SQL_SUCCEEDED(rc)) return {};  // a driver without the catalogue function
    // SCOPE is the first column of the answer, COLUMN_NAME the second.
    std::vector<std::string> names;
    for (rc = SQLFetch(statement.get()); SQL_SUCCEEDED(rc); rc = SQLFetch(statement.get())) {
        auto scope = textcolumn(statement, 1);
        auto column = textcolumn(statement, 2);
        // A column valid for less than the session (a row's place, moved by an
        // UPDATE) spoils the whole identifier.
        if (scope && *scope != std::to_string(SQL_SCOPE_SESSION) && *scope != std::to_string(SQL_SCOPE_TRANSACTION))
            return {};
        if (column) names.push_back(std::move(*column));
    }
    if (rc != SQL_NO_DATA) statement.check(rc);
    return names;
}

std::vector<std::string> sqliteprimarykey(const odbc::Session& session, int timeout, const std::string& table) {
    odbc::Statement statement = session.statement(timeout);
    odbc::run(statement, "PRAGMA table_info(" + quotedidentifier(table) + ")");
    // name is the second column of the answer, pk (the place in the key, 0 for
    // none) the sixth.
    std::vector<std::pair<long, std::string>> columns;
    SQLRETURN rc;
    for (rc = SQLFetch(statement.get()); SQL_SUCCEEDED(rc); rc = SQLFetch(statement.get())) {
        auto name = textcolumn(statement, 2);
        auto place = textcolumn(statement, 6);
        long position = 0;
        if (place) ignorefailure([&] { position = static_cast<long>(readnumber(*place)); });
        // A pk of 0 or an unreadable one marks a column outside the key, and that column is left
        // out.
        if (name && position > 0) columns.emplace_back(position, std::move(*name));
    }
    if (rc != SQL_NO_DATA) statement.check(rc);
    // Sorting the pairs orders the columns by key place, and by name only if two share a place.
    std::sort(columns.begin(), columns.end());
    std::vector<std::string> names;
    for (auto& column : columns) names.push_back(std::move(column.second));
    return names;
}

std::optional<std::string> sqliterowid(const odbc::Session& session, int timeout, const std::string& table) {
    if (isview(session, timeout, table)) return std::nullopt;
    // WHERE 0 returns no rows; the statement is only prepared and run so that its columns can be
    // named.
    std::string source = " FROM " + quotedidentifier(table) + " WHERE 0";
    std::vector<std::string> columns;
    {
        odbc::Statement statement = session.statement(timeout);
        odbc::run(statement, "SELECT *" + source);
        SQLSMALLINT count = 0;
        statement.check(SQLNumResultCols(statement.get(), &count));
        for (SQLSMALLINT i = 1; i <= count; ++i)
            columns.push_back(odbc::describe(statement, static_cast<SQLUSMALLINT>(i)).name);
    }
    // A real column with one of these names hides that alias, so the first name that no column
    // takes is tried.
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        auto taken = [&](const std::string& column) { return ascii::sameletters(column, name); };
        if (std::any_of(columns.begin(), columns.end(), taken)) continue;
        try {
            // If this SELECT succeeds, the alias resolves on this table, and its name is the
            // answer.
            odbc::run(session.statement(timeout), std::string("SELECT ") + name + source);
        } catch (const Failure& failure) {
            // A table WITHOUT ROWID has no such column; any other failure is no answer.
            if (failure.description().find("no such column") != std::string::npos) return std::nullopt;
            throw;
        }
        return std::string(name);
    }
    return std::nullopt;
}

}  // namespace hizlikdv::database
