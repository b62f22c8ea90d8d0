// Statements with bound parameters, exact numbers and row identifiers on real
// SQLite files through the real driver manager and the SQLite ODBC driver.
#include "database/adodb.h"

#include "platform/failure.h"
#include "support/parameterroundtrip.h"
#include "support/rowname.h"
#include "support/sqlitefile.h"
#include "support/tdspeer.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::database {
namespace {

const testing::ValueTable sqlitetypes{
    "INTEGER", "INTEGER", "REAL", "TEXT", "BLOB", "CASE WHEN metin IS NOT NULL THEN hex(metin) END", true};

class SqliteParameters : public ::testing::Test {
protected:
    void SetUp() override {
        testing::sqliteexec(file, "CREATE TABLE bos (x INTEGER)");
        conn.connectionstring("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + oledbquote(file));
        conn.open();
    }

    testing::TempDir folder;
    std::string file = folder.file("degerler.db");
    Connection conn;
};

TEST_F(SqliteParameters, ValuesOfEveryKindTravelExactly) { testing::parameterroundtrip(conn, sqlitetypes); }

TEST_F(SqliteParameters, FiveHundredKeysInOneInList) { testing::longinlist(conn, sqlitetypes); }

// The bound text is a value, not SQL: the file holds it as the typed text, to
// its last NUL.
TEST_F(SqliteParameters, BoundTextIsStoredAsGivenNeverAsSql) {
    std::string text = std::string("x', kdv = '1\0", 14);
    EXPECT_EQ(conn.execute("INSERT INTO bos (x) VALUES (?)", {Parameter{text}}), 1);
    Recordset rows;
    rows.open("SELECT typeof(x), length(CAST(x AS BLOB)) FROM bos", conn);
    EXPECT_EQ(rows.field(0), Value("text"));
    EXPECT_EQ(rows.field(1), Value(14));
}

TEST_F(SqliteParameters, MarkersWithoutValuesAreRefused) {
    EXPECT_THROW(conn.execute("INSERT INTO bos (x) VALUES (?)", {}), Failure);
    Recordset rows;
    EXPECT_THROW(rows.open("SELECT x FROM bos WHERE x = ? AND x = ?", conn, {Parameter{std::int64_t{1}}}), Failure);
    EXPECT_FALSE(rows.isopen());
    // The connection goes on.
    EXPECT_EQ(conn.execute("INSERT INTO bos (x) VALUES (?)", {Parameter{std::int64_t{1}}}), 1);
}

// Integers beyond 2^53 and long decimals come back in the driver's own digits
// beside the double of field(); other columns and other values give none.
TEST_F(SqliteParameters, ExactNumbersKeepTheirDigits) {
    testing::sqliteexec(file,
                        "CREATE TABLE sayilar (id INTEGER, tam BIGINT, ondalik REAL, metin TEXT);"
                        "INSERT INTO sayilar VALUES (1, 9007199254740993, 0.5, '7'),"
                        " (2, -9223372036854775808, NULL, NULL), (3, 'on sekiz', 2.5, '8'), (4, NULL, 1, 'x');");
    struct Expected {
        std::optional<std::string> tam, ondalik, metin;
    };
    const Expected expected[] = {
        {"9007199254740993", std::nullopt, std::nullopt},
        {"-9223372036854775808", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},  // a text in an integer column
        {std::nullopt, std::nullopt, std::nullopt},
    };
    Recordset rows;
    rows.open("SELECT tam, ondalik, metin FROM sayilar ORDER BY id", conn);
    for (const auto& row : expected) {
        ASSERT_FALSE(rows.eof());
        EXPECT_EQ(rows.fielddigits(0), row.tam);
        EXPECT_EQ(rows.fielddigits(1), row.ondalik);
        EXPECT_EQ(rows.fielddigits(2), row.metin);
        rows.movenext();
    }
    EXPECT_THROW(rows.fielddigits(0), Failure);  // past the last row
    rows.close();
    rows.open("SELECT tam FROM sayilar WHERE id = 1", conn);
    EXPECT_EQ(rows.field(0), Value(9007199254740992.0));  // field() keeps its double
    EXPECT_THROW(rows.fielddigits(1), Failure);
}

struct RowIdCase {
    const char* name;
    const char* schema;  // makes the table t
    std::vector<std::string> identifier;
};
void PrintTo(const RowIdCase& row, std::ostream* out) { *out << row.name; }

const RowIdCase rowidcases[] = {
    {"IntegerPrimaryKey", "CREATE TABLE t (id INTEGER PRIMARY KEY, kdv TEXT)", {"id"}},
    {"CompositeKey",
     "CREATE TABLE t (sube INTEGER, barkod TEXT, kdv TEXT, PRIMARY KEY (barkod, sube))",
     {"barkod", "sube"}},
    {"NoKey", "CREATE TABLE t (ad TEXT, kdv TEXT)", {"rowid"}},
    // A unique index lets several rows hold NULL: the rowid tells them apart.
    {"UniqueIndexOnly", "CREATE TABLE t (kod TEXT UNIQUE, kdv TEXT)", {"rowid"}},
    {"ColumnNamedRowid", "CREATE TABLE t (rowid TEXT, kdv TEXT)", {"_rowid_"}},
    {"AllThreeNamesTaken", "CREATE TABLE t (rowid TEXT, _rowid_ TEXT, OID TEXT)", {}},
    {"WithoutRowid", "CREATE TABLE t (kod TEXT PRIMARY KEY, kdv TEXT) WITHOUT ROWID", {"kod"}},
    {"View", "CREATE TABLE u (id INTEGER PRIMARY KEY, kdv TEXT); CREATE VIEW t AS SELECT kdv FROM u", {}},
};

class SqliteRowIdentifier : public SqliteParameters, public ::testing::WithParamInterface<RowIdCase> {};

TEST_P(SqliteRowIdentifier, KeyElseRowidElseNothing) {
    testing::sqliteexec(file, GetParam().schema);
    EXPECT_EQ(conn.rowidentifier("t"), GetParam().identifier);
}

INSTANTIATE_TEST_SUITE_P(Tables, SqliteRowIdentifier, ::testing::ValuesIn(rowidcases), testing::RowName());

TEST_F(SqliteParameters, RowIdentifierOfAMissingTableIsAFailure) {
    EXPECT_THROW(conn.rowidentifier("yok"), Failure);
    conn.close();
    EXPECT_THROW(conn.rowidentifier("bos"), Failure);
}

// SQL Server through FreeTDS and the suite's TDS peer, with a SQLite file
// behind it: what the driver sends for a statement with bound parameters.
class PeerParameters : public ::testing::Test {
protected:
    void SetUp() override {
        testing::sqliteexec(file,
                            "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                            "INSERT INTO urunler SELECT i, 'mal ' || i, '18' FROM n;"
                            "UPDATE urunler SET id = 9007199254740993, ad = 'ğ''ü' || char(0) || 'x' WHERE id = 1;");
        testing::TdsPeerOptions options;
        options.databases = {{"dukkan", file}};
        options.password = password;
        peer.emplace(options, folder.file("peer.log"));
        // The driver named by default: FreeTDS on Linux, under Wine "SQL Server".
        conn.connectionstring("Provider=SQLOLEDB.1;Data Source=127.0.0.1," + std::to_string(peer->port()) +
                              ";Initial Catalog=dukkan;User ID=kasa;Password=" + password);
        conn.open();
    }

    const std::string password = "TdsPeerSifresi-5R";
    testing::TempDir folder;
    std::string file = folder.file("dukkan.db");
    std::optional<testing::TdsPeer> peer;
    Connection conn;
};

// An sp_executesql call: the statement with its markers renamed, and each
// value whole beside it, never in the text; the peer answers with the count.
TEST_F(PeerParameters, UpdateArrivesAsAStatementWithItsValues) {
    std::string name = std::string("ğ'ü\0x", 7);
    EXPECT_EQ(conn.execute("UPDATE urunler SET kdv = ? WHERE id = ? AND ad = ?",
                           {std::string("10"), std::int64_t{9007199254740993}, name}),
              1);
    EXPECT_EQ(conn.execute("UPDATE urunler SET kdv = ? WHERE id = ?", {Parameter{}, std::int64_t{2}}), 1);
    EXPECT_EQ(peer->calls(), (std::vector<testing::PeerCall>{
                                 {1,
                                  "UPDATE urunler SET kdv = @P1 WHERE id = @P2 AND ad = @P3",
                                  {"@P1=N'10'", "@P2=9007199254740993", "@P3=N'ğ''ü" + std::string(1, '\0') + "x'"}},
                                 {1, "UPDATE urunler SET kdv = @P1 WHERE id = @P2", {"@P1=NULL", "@P2=2"}},
                             }));
    for (const auto& batch : peer->batches()) EXPECT_EQ(batch.find("9007199254740993"), std::string::npos) << batch;
    // Ordered by id: 2 first, 9007199254740993 last.
    std::vector<std::string> kdv = testing::kdvcolumn(file, "urunler");
    ASSERT_EQ(kdv.size(), 600u);
    EXPECT_EQ(kdv.front(), "null:");
    EXPECT_EQ(kdv.back(), "text:10");
    EXPECT_EQ(kdv[1], "text:18");
}

// Values longer than SQL Server's NVARCHAR(4000) and VARBINARY(8000) go as
// long types, whole.
TEST_F(PeerParameters, LongValuesArriveWhole) {
    std::string text;
    for (int i = 0; i < 2500; ++i) text += "şİ";
    std::string bytes(9000, '\x01');
    EXPECT_EQ(conn.execute("UPDATE urunler SET ad = ?, kdv = ? WHERE id = ?", {text, Binary{bytes}, std::int64_t{3}}),
              1);
    std::vector<testing::PeerCall> calls = peer->calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<std::string>& values = calls[0].parameters;
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], "@P1=N'" + text + "'");
    std::string hex;
    for (int i = 0; i < 9000; ++i) hex += "01";
    EXPECT_EQ(values[1], "@P2=0x" + hex);
}

// Five hundred keys in one IN list, as an undo batches them, and a SELECT of
// bound values with its rows.
TEST_F(PeerParameters, FiveHundredKeysAndASelect) {
    std::vector<Parameter> update{std::string("10")};
    for (std::int64_t key = 2; key <= 501; ++key) update.emplace_back(key);
    std::string markers = "?";
    for (int i = 1; i < 500; ++i) markers += ", ?";
    EXPECT_EQ(conn.execute("UPDATE urunler SET kdv = ? WHERE id IN (" + markers + ")", update), 500);
    ASSERT_EQ(peer->calls().size(), 1u);
    EXPECT_EQ(peer->calls()[0].parameters.size(), 501u);

    Recordset rows;
    rows.open("SELECT id, kdv FROM urunler WHERE id IN (?, ?) AND kdv = ? ORDER BY id", conn,
              {std::int64_t{501}, std::int64_t{502}, std::string("10")});
    ASSERT_FALSE(rows.eof());
    EXPECT_EQ(rows.fielddigits(0), "501");
    EXPECT_EQ(rows.field(1), Value("10"));
    rows.movenext();
    EXPECT_TRUE(rows.eof());
    rows.close();

    // A binary value comes back as a binary column.
    rows.open("SELECT ? AS ikili", conn, {Binary{std::string("\0\xff", 2)}});
    EXPECT_EQ(rows.fieldkind(0), Recordset::FieldKind::binary);
    EXPECT_EQ(rows.field(0), Value("00ff"));  // as FreeTDS writes it
}

}  // namespace
}  // namespace hizlikdv::database
