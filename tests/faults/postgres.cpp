/*
 * Helpers for tests against PostgreSQL reached by ODBC connection strings. Each helper opens a
 * connection of its own, so no session is shared between calls. pgdump first lists the public
 * tables through rowsof, then dumps each one the same way. PgDatabase makes a database under a
 * unique name and drops it again; PrivateServer drives an external script on its own folder.
 * PgServerTest skips when no server is named.
 */
#include "faults/postgres.h"

#include "database/adodb.h"
#include "database/connstring.h"
#include "support/freshstart.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#ifndef HIZLIKDV_TESTDB_SCRIPT
#error "HIZLIKDV_TESTDB_SCRIPT names scripts/testdb-postgres"
#endif

namespace hizlikdv::testing {

namespace {

database::Connection opened(const std::string& odbc) {
    database::Connection connection;
    connection.connectionstring(odbc);
    connection.open();
    return connection;
}

std::string fieldtext(const database::Recordset& rows, int index) {
    Value value = rows.field(index);
    return value.empty() ? "NULL" : value.text();
}

// Each row becomes one line of its fields joined by '|', with NULL written as "NULL"; a row (1,
// NULL) gives "1|NULL\n". A recordset that does not open yields empty text.
std::string rowsof(database::Connection& connection, const std::string& sql, const std::string& skip) {
    database::Recordset rows;
    rows.open(sql, connection);
    std::string text;
    for (; rows.isopen() && !rows.eof(); rows.movenext()) {
        std::string line;
        for (int i = 0; i < rows.fieldcount(); ++i) {
            if (rows.fieldname(i) == skip) continue;
            line += (line.empty() ? "" : "|") + fieldtext(rows, i);
        }
        text += line + "\n";
    }
    return text;
}

// Runs a command line and gives what it printed, without its last line break.
std::string output(const std::string& command) {
    // The pipe is released before the explicit pclose, so it is closed once and its status can be
    // checked.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("popen: " + command);
    std::string text;
    char buffer[512];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, n);
    int status = pclose(pipe.release());
    if (status != 0) throw std::runtime_error(command + " failed");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

std::optional<std::string> testserver() {
    const char* value = std::getenv("HIZLIKDV_PG");
    // A variable that is set but empty counts as no server.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string withkeyword(const std::string& odbc, const std::string& name, const std::string& value) {
    std::string result;
    bool found = false;
    // Names are compared exactly, so a keyword spelt otherwise stays and name is added at the end.
    // "Driver=x;Server=y" with Database=d gives "Driver=x;Server=y;Database=d", each value passed
    // through odbcquote.
    for (auto keyword : database::parseodbc(odbc)) {
        if (keyword.name == name) {
            keyword.value = value;
            found = true;
        }
        result += (result.empty() ? "" : ";") + keyword.name + "=" + database::odbcquote(keyword.value);
    }
    if (!found) result += ";" + name + "=" + database::odbcquote(value);
    return result;
}

void pgexec(const std::string& odbc, const std::string& sql) {
    database::Connection connection = opened(odbc);
    connection.execute(sql);
}

std::string pgdump(const std::string& odbc, const std::string& skip) {
    database::Connection connection = opened(odbc);
    std::string tables = rowsof(connection,
                                "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                                "ORDER BY table_name",
                                "");
    std::string dump;
    std::size_t start = 0;
    // Every table line ends in '\n', so the last table is found too.
    for (std::size_t end; (end = tables.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string table = tables.substr(start, end - start);
        dump += "[" + table + "]\n" + rowsof(connection, "SELECT * FROM " + table + " ORDER BY 1", skip);
    }
    return dump;
}

std::string pgcolumn(const std::string& odbc, const std::string& table, const std::string& column) {
    database::Connection connection = opened(odbc);
    return rowsof(connection, "SELECT " + column + " FROM " + table + " ORDER BY id", "");
}

PgDatabase::PgDatabase(const std::string& server) : server_(server) {
    static std::atomic<int> count{0};
    // The process id keeps parallel test programs apart, and the counter keeps the databases of
    // one process apart.
    name_ = "hizlikdv_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    pgexec(server_, "CREATE DATABASE " + name_);
    odbc_ = withkeyword(server_, "Database", name_);
}

PgDatabase::~PgDatabase() {
    try {
        // FORCE ends sessions still connected to the database, which would otherwise block the
        // drop.
        pgexec(server_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
        // A database left behind goes with the server at the end of the run.
    }
}

// The script's output for start is the connection string.
PrivateServer::PrivateServer() { odbc_ = script("start"); }

PrivateServer::~PrivateServer() {
    try {
        script("remove");
    } catch (...) {
    }
}

void PrivateServer::stop() { script("stop"); }

// The connection string from construction stays; the output of a restart is ignored.
void PrivateServer::start() { script("start"); }

std::string PrivateServer::script(const std::string& action) const {
    return output(std::string(HIZLIKDV_TESTDB_SCRIPT) + " " + action + " '" + dir_.path().string() + "'");
}

void PgServerTest::SetUp() {
    server = testserver();
    // A skip in SetUp returns here, so freshstart runs only when there is a server.
    if (!server) GTEST_SKIP() << "HIZLIKDV_PG names no PostgreSQL server (scripts/test starts one)";
    freshstart();
}

void PgServerTest::TearDown() { freshstart(); }

}  // namespace hizlikdv::testing
