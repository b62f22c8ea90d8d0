#include "database/catalogue.h"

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
    SQLRETURN rc = SQLGetInfoW(session.handle(), SQL_DBMS_NAME, name, sizeof name, &length);
    if (!SQL_SUCCEEDED(rc)) throw odbc::failure(SQL_HANDLE_DBC, session.handle(), rc);
    auto bytes = static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0));
    std::size_t units = std::min(bytes / sizeof(SQLWCHAR), std::size(name) - 1);
    return odbc::narrow(name, units);
}

bool isview(const odbc::Session& session, int timeout, const std::string& name) {
    odbc::Statement statement = session.statement(timeout);
    odbc::WideText table = odbc::wide(name), type = odbc::wide("VIEW");
    statement.check(SQLTablesW(statement.get(), nullptr, 0, nullptr, 0, table.data(),
                               static_cast<SQLSMALLINT>(table.size() - 1), type.data(),
                               static_cast<SQLSMALLINT>(type.size() - 1)));
    SQLRETURN rc = SQLFetch(statement.get());
    if (rc == SQL_NO_DATA) return false;
    statement.check(rc);
    return true;
}

std::vector<std::string> primarykey(const odbc::Session& session, int timeout, const std::string& table) {
    odbc::Statement statement = session.statement(timeout);
    odbc::WideText name = odbc::wide(table);
    if (name.size() - 1 > SHRT_MAX) return {};
    SQLRETURN rc = SQLPrimaryKeysW(statement.get(), nullptr, 0, nullptr, 0, name.data(),
                                   static_cast<SQLSMALLINT>(name.size() - 1));
    if (!SQL_SUCCEEDED(rc)) return {};  // a driver without the catalogue function
    // COLUMN_NAME is the fourth column of the answer, KEY_SEQ the fifth.
    std::vector<std::pair<long, std::string>> columns;
    for (rc = SQLFetch(statement.get()); SQL_SUCCEEDED(rc); rc = SQLFetch(statement.get())) {
        auto column = odbc::readtext(statement, 4);
        auto sequence = odbc::readtext(statement, 5);
        if (!column) continue;
        std::optional<double> position;
        if (sequence) ignorefailure([&] { position = readnumber(platform::fromutf16(*sequence)); });
        columns.emplace_back(position ? static_cast<long>(*position) : 0, platform::fromutf16(*column));
    }
    if (rc != SQL_NO_DATA) statement.check(rc);
    std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& column : columns) names.push_back(std::move(column.second));
    return names;
}

}  // namespace hizlikdv::database
