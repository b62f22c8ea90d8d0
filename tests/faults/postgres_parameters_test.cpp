// Bound parameters, exact numbers and row identifiers on a real PostgreSQL
// server through psqlODBC.
#include "database/adodb.h"
#include "faults/postgres.h"
#include "support/parameterroundtrip.h"
#include "support/rowname.h"

#include <gtest/gtest.h>

namespace hizlikdv::testing {
namespace {

// A PostgreSQL text cannot hold NUL; its bytes are read in hexadecimal.
const ValueTable pgtypes{
    "BIGINT", "BIGINT", "DOUBLE PRECISION", "TEXT", "BYTEA", "encode(convert_to(metin, 'UTF8'), 'hex')", false};

class PgParameters : public PgServerTest {
protected:
    void SetUp() override {
        PgServerTest::SetUp();
        if (!server) return;
        db.emplace(*server);
        conn.connectionstring(db->connectionstring());
        conn.open();
    }

    std::optional<PgDatabase> db;
    database::Connection conn;
};

TEST_F(PgParameters, ValuesOfEveryKindTravelExactly) { parameterroundtrip(conn, pgtypes); }

TEST_F(PgParameters, FiveHundredKeysInOneInList) { longinlist(conn, pgtypes); }

// BIGINT and NUMERIC values beyond 2^53 come back in the server's digits.
TEST_F(PgParameters, ExactNumbersKeepTheirDigits) {
    conn.execute(
        "CREATE TABLE sayilar (id integer, tam bigint, buyuk numeric(30,0), ondalik numeric(8,3), gercek float8);"
        "INSERT INTO sayilar VALUES (1, 9007199254740993, 123456789012345678901234567890, -0.125, 0.1),"
        " (2, -9223372036854775808, NULL, 18.000, NULL)");
    database::Recordset rows;
    rows.open("SELECT id, tam, buyuk, ondalik, gercek FROM sayilar ORDER BY id", conn);
    EXPECT_EQ(rows.fielddigits(0), "1");
    EXPECT_EQ(rows.fielddigits(1), "9007199254740993");
    EXPECT_EQ(rows.fielddigits(2), "123456789012345678901234567890");
    EXPECT_EQ(rows.fielddigits(3), "-0.125");
    EXPECT_EQ(rows.fielddigits(4), std::nullopt);  // a double is no exact number
    EXPECT_EQ(rows.field(4), Value(0.1));
    rows.movenext();
    EXPECT_EQ(rows.fielddigits(1), "-9223372036854775808");
    EXPECT_EQ(rows.fielddigits(2), std::nullopt);
    EXPECT_EQ(rows.fielddigits(3), "18.000");
}

struct PgRowIdCase {
    const char* name;
    const char* schema;  // makes the table t
    std::vector<std::string> identifier;
};
void PrintTo(const PgRowIdCase& row, std::ostream* out) { *out << row.name; }

const PgRowIdCase rowidcases[] = {
    {"PrimaryKey",
     "CREATE TABLE t (sube integer, barkod text, kdv text, PRIMARY KEY (barkod, sube))",
     {"barkod", "sube"}},
    // psqlODBC names no unique index as the best row identifier, and its ctid
    // moves with every UPDATE: the table cannot be told apart row by row.
    {"UniqueIndexOnly", "CREATE TABLE t (kod text NOT NULL, kdv text); CREATE UNIQUE INDEX t_kod ON t (kod)", {}},
    {"NoKey", "CREATE TABLE t (ad text, kdv text)", {}},
    {"View", "CREATE TABLE u (id integer PRIMARY KEY, kdv text); CREATE VIEW t AS SELECT id, kdv FROM u", {}},
};

class PgRowIdentifier : public PgParameters, public ::testing::WithParamInterface<PgRowIdCase> {};

TEST_P(PgRowIdentifier, KeyElseTheDriversBestElseNothing) {
    conn.execute(GetParam().schema);
    EXPECT_EQ(conn.rowidentifier("t"), GetParam().identifier);
}

INSTANTIATE_TEST_SUITE_P(Tables, PgRowIdentifier, ::testing::ValuesIn(rowidcases), RowName());

}  // namespace
}  // namespace hizlikdv::testing
