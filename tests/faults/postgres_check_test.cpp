// --check on a real database server: PostgreSQL through psqlODBC, opened as
// --check opens the SQL Server path (client cursors, read-only), on an ODBC
// string passed through the access layer. The counts and the values come from
// the server's own comparison of each column type with '8' and '18'.
#include "app/check.h"
#include "database/adodb.h"
#include "database/connection.h"
#include "faults/postgres.h"
#include "support/freshstart.h"
#include "support/rowname.h"

#include <gtest/gtest.h>

namespace hizlikdv::testing {
namespace {

void openreadonly(const std::string& odbc) {
    connection::conn.release();
    connection::conn->cursorlocation(database::aduseclient);
    connection::conn->commandtimeout(5);
    connection::conn->readonly(true);
    connection::conn->connectionstring(odbc);
    connection::conn->open();
}

// grub with the given column type and values; urunler with a text column, its
// key in two columns and a name column, holding one near miss.
std::string shop(const std::string& type, const std::string& values) {
    return "CREATE TABLE grub (id serial PRIMARY KEY, ad text, kdv " + type +
           ", fiyat numeric(8,2));"
           "INSERT INTO grub (ad, kdv, fiyat) SELECT 'mal ' || v, v, 12.5 FROM (VALUES " +
           values +
           ") AS t(v);"
           "CREATE TABLE urunler (sube integer, barkod text, urun_adi text, kdv text, PRIMARY KEY (sube, barkod));"
           "INSERT INTO urunler VALUES (1, '869', 'ÇAY', '18'), (2, '868', 'SU', ' 8'), (1, '867', 'TUZ', '8');";
}

const std::vector<std::string> urunlerlines = {
    "urunler 8 -> 10: 1 satır değişecek",
    "urunler 18 -> 20: 1 satır değişecek",
    "urunler kdv değerleri: metin ' 8' 1, metin '18' 1 (-> 20), metin '8' 1 (-> 10)",
    "urunler eşleşmeyecek 8/18 benzeri değerler: metin ' 8' 1",
    "urunler eşleşmeyecek kayıt: sube=2 barkod='868' urun_adi='SU' kdv=metin ' 8'",
};

struct PgCheckCase {
    std::string name;
    std::string type;
    std::string values;
    std::vector<std::string> grub;  // what --check says about grub
};

void PrintTo(const PgCheckCase& row, std::ostream* out) { *out << row.name; }

const PgCheckCase cases[] = {
    {"Text",
     "text",
     "('8'), ('18'), ('08'), (' 8'), ('8 '), ('10'), (NULL), ('18%')",
     {"grub 8 -> 10: 1 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
      "grub kdv değerleri: NULL 1, metin ' 8' 1, metin '08' 1, metin '10' 1, metin '18' 1 (-> 20), "
      "metin '18%' 1, metin '8' 1 (-> 10), metin '8 ' 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: metin ' 8' 1, metin '08' 1, metin '18%' 1, metin '8 ' 1",
      "grub eşleşmeyecek kayıt: id=3 ad='mal 08' kdv=metin '08'",
      "grub eşleşmeyecek kayıt: id=4 ad='mal  8' kdv=metin ' 8'",
      "grub eşleşmeyecek kayıt: id=5 ad='mal 8 ' kdv=metin '8 '",
      "grub eşleşmeyecek kayıt: id=8 ad='mal 18%' kdv=metin '18%'"}},
    // The literal '8' becomes the integer 8: every 8 is found.
    {"Integer",
     "integer",
     "(8), (18), (80), (10), (NULL), (8)",
     {"grub 8 -> 10: 2 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
      "grub kdv değerleri: NULL 1, sayı 8 2 (-> 10), sayı 10 1, sayı 18 1 (-> 20), sayı 80 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: yok"}},
    // Fixed-width text: the padding blanks do not count, the leading one does.
    {"FixedWidthText",
     "char(3)",
     "('8'), ('18'), (' 8'), ('8  ')",
     {"grub 8 -> 10: 2 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
      "grub kdv değerleri: metin ' 8 ' 1, metin '18 ' 1 (-> 20), metin '8  ' 2 (-> 10)",
      "grub eşleşmeyecek 8/18 benzeri değerler: metin ' 8 ' 1",
      "grub eşleşmeyecek kayıt: id=3 ad='mal  8' kdv=metin ' 8 '"}},
    {"Numeric",
     "numeric(5,2)",
     "(8), (18), (18.00), (8.5)",
     {"grub 8 -> 10: 1 satır değişecek", "grub 18 -> 20: 2 satır değişecek",
      "grub kdv değerleri: sayı 8 1 (-> 10), sayı 8.5 1, sayı 18 2 (-> 20)",
      "grub eşleşmeyecek 8/18 benzeri değerler: yok"}},
    // Values that one double would merge, each in its own digits.
    {"BeyondDoubles",
     "numeric(30,0)",
     "(8), (18), (9007199254740993), (9007199254740992), (123456789012345678901234567890)",
     {"grub 8 -> 10: 1 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
      "grub kdv değerleri: sayı 8 1 (-> 10), sayı 18 1 (-> 20), sayı 9007199254740992 1, sayı 9007199254740993 1, "
      "sayı 123456789012345678901234567890 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: yok"}},
    {"BigInteger",
     "bigint",
     "(8), (9007199254740993), (-9223372036854775808)",
     {"grub 8 -> 10: 1 satır değişecek", "grub 18 -> 20: 0 satır değişecek",
      "grub kdv değerleri: sayı -9223372036854775808 1, sayı 8 1 (-> 10), sayı 9007199254740993 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: yok"}},
};

class PgCheck : public PgServerTest, public ::testing::WithParamInterface<PgCheckCase> {};

TEST_P(PgCheck, CountsAndValuesAreTheServersAndNothingChanges) {
    const PgCheckCase& c = GetParam();
    PgDatabase db(*server);
    const std::string& odbc = db.connectionstring();
    pgexec(odbc, shop(c.type, c.values));
    std::string before = pgdump(odbc);

    openreadonly(odbc);
    check::Result result = check::runtables(*connection::conn);
    // The session that --check reads on cannot write.
    EXPECT_THROW(connection::conn->execute("UPDATE grub SET kdv = NULL"), Failure);
    freshstart();

    EXPECT_EQ(result.exitstatus(), 0);
    std::vector<std::string> grub, urunler;
    for (const auto& line : result.lines()) {
        if (line.rfind("grub ", 0) == 0) grub.push_back(line);
        if (line.rfind("urunler ", 0) == 0) urunler.push_back(line);
    }
    EXPECT_EQ(grub, c.grub);
    EXPECT_EQ(urunler, urunlerlines);
    EXPECT_EQ(pgdump(odbc), before);

    // The rows to change, as the server's own comparison finds them, by the key
    // in two columns and the name, for the preview.
    ASSERT_EQ(result.tables.size(), 2u);
    const check::TableCheck& g = result.tables[0];
    EXPECT_TRUE(g.changeserror.empty()) << g.changeserror;
    EXPECT_EQ(static_cast<long>(g.changes.size()), g.would8.value_or(0) + g.would18.value_or(0));
    std::vector<std::string> changes;
    for (const auto& row : result.tables[1].changes) {
        std::string line;
        for (const auto& [name, value] : row.columns) line += name + "=" + check::shown(value) + " ";
        changes.push_back(line + check::describe(row.kdv));
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"sube=1 barkod='867' urun_adi='TUZ' metin '8'",
                                                 "sube=1 barkod='869' urun_adi='ÇAY' metin '18'"}));
}

// Keys beyond 2^53 print in their own digits: two keys that one double would
// merge stay apart.
TEST_F(PgServerTest, KeysBeyondDoublesPrintExactly) {
    PgDatabase db(*server);
    const std::string& odbc = db.connectionstring();
    pgexec(odbc,
           "CREATE TABLE grub (id bigint PRIMARY KEY, ad text, kdv text);"
           "INSERT INTO grub VALUES (9007199254740993, 'a', ' 8'), (9007199254740992, 'b', '08');"
           "CREATE TABLE urunler (kod numeric(30,0) PRIMARY KEY, kdv text);"
           "INSERT INTO urunler VALUES (123456789012345678901234567891, '18 ');");
    openreadonly(odbc);
    check::Result result = check::runtables(*connection::conn);
    freshstart();
    std::vector<std::string> rows;
    for (const auto& line : result.lines())
        if (line.find("eşleşmeyecek kayıt") != std::string::npos) rows.push_back(line);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "grub eşleşmeyecek kayıt: id=9007199254740992 ad='b' kdv=metin '08'",
                        "grub eşleşmeyecek kayıt: id=9007199254740993 ad='a' kdv=metin ' 8'",
                        "urunler eşleşmeyecek kayıt: kod=123456789012345678901234567891 kdv=metin '18 '",
                    }));
}

INSTANTIATE_TEST_SUITE_P(Postgres, PgCheck, ::testing::ValuesIn(cases), hizlikdv::testing::RowName());

}  // namespace
}  // namespace hizlikdv::testing
