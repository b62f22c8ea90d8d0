// PostgreSQL servers for the fault tests, reached through psqlODBC with an ODBC
// connection string that the access layer passes through as it stands.
#pragma once

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hizlikdv::testing {

// The ODBC connection string of the server that scripts/test starts for the
// tests, from the environment variable HIZLIKDV_PG; nothing when it is not set.
std::optional<std::string> testserver();

// A test against the server of testserver(), skipped where there is none; each
// test starts and ends on a fresh start of the connection module.
class PgServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::optional<std::string> server;
};

// The connection string with name set to value (an existing keyword keeps its place).
std::string withkeyword(const std::string& odbc, const std::string& name, const std::string& value);

// Runs statements on a connection of its own; throws Failure on error.
void pgexec(const std::string& odbc, const std::string& sql);

// Every row of every table of the public schema, one line a row, tables by name
// and rows in the order of their first column; NULL as "NULL". Without the
// column skip when one is named.
std::string pgdump(const std::string& odbc, const std::string& skip = "");

// The values of one column of a table in the order of its column id.
std::string pgcolumn(const std::string& odbc, const std::string& table, const std::string& column);

// A database of its own on a server, dropped with the object.
class PgDatabase {
public:
    explicit PgDatabase(const std::string& server);
    ~PgDatabase();
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;
    const std::string& connectionstring() const { return odbc_; }

private:
    std::string server_;
    std::string name_;
    std::string odbc_;
};

// A server of the test's own (scripts/testdb-postgres), which the test may stop
// and start again; removed with the object.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    const std::string& connectionstring() const { return odbc_; }
    void stop();
    void start();

private:
    std::string script(const std::string& action) const;
    TempDir dir_;
    std::string odbc_;
};

}  // namespace hizlikdv::testing
