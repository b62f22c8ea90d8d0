// --check on real SQLite files: the values and counts as the database compares
// them, the near misses with their rows, and a database that stays as it was.
#include "app/check.h"

#include "app/headless.h"
#include "database/adodb.h"
#include "database/connection.h"
#include "database/connstring.h"
#include "support/freshstart.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace hizlikdv::testing {
namespace {

class Check : public ::testing::Test {
protected:
    void SetUp() override { freshstart(); }
    void TearDown() override { freshstart(); }

    int check() {
        writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}});
        out.str({});
        std::ostringstream err;
        int status = headless::run({"--check", "--settings", settingspath}, out, err);
        freshstart();
        return status;
    }
    // The lines of the output about one table.
    std::vector<std::string> linesof(const std::string& table) const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(table + " ", 0) == 0) lines.push_back(line);
        return lines;
    }

    TempDir dir;
    std::string settingspath = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
    std::ostringstream out;
};

// ---- values and near misses, one kdv column a case ----

struct ValuesCase {
    std::string name;
    std::string column;               // the declaration of kdv
    std::vector<std::string> values;  // SQL literals, ids 1, 2, ... in order, ad 'g<id>'
    std::vector<std::string> lines;   // what --check says about grub
};

void PrintTo(const ValuesCase& row, std::ostream* out) { *out << row.name; }

const ValuesCase valuecases[] = {
    {"Spellings",
     "TEXT",
     {"'8'", "'18'", "' 8'", "'8 '", "'08'", "'%18'", "'18 %'", "'% 8'", "'8,0'", "'18,00'", "'8.0'",
      "'18' || char(13)", "'8' || char(160)", "'1' || char(9) || '8'", "'80'", "'28'", "NULL", "'018.'"},
     {"grub 8 -> 10: 1 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
      "grub kdv değerleri: NULL 1, metin ' 8' 1, metin '% 8' 1, metin '%18' 1, metin '018.' 1, metin '08' 1, "
      "metin '1\\t8' 1, metin '18' 1 (-> 20), metin '18\\r' 1, metin '18 %' 1, metin '18,00' 1, metin '28' 1, "
      "metin '8' 1 (-> 10), metin '8 ' 1, metin '8,0' 1, metin '8.0' 1, metin '80' 1, metin '8\\u00a0' 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: metin ' 8' 1, metin '% 8' 1, metin '%18' 1, metin '018.' 1, "
      "metin '08' 1, metin '1\\t8' 1, metin '18\\r' 1, metin '18 %' 1, metin '18,00' 1, metin '8 ' 1, "
      "metin '8,0' 1, metin '8.0' 1, metin '8\\u00a0' 1",
      "grub eşleşmeyecek kayıt: id=3 ad='g3' kdv=metin ' 8'", "grub eşleşmeyecek kayıt: id=4 ad='g4' kdv=metin '8 '",
      "grub eşleşmeyecek kayıt: id=5 ad='g5' kdv=metin '08'", "grub eşleşmeyecek kayıt: id=6 ad='g6' kdv=metin '%18'",
      "grub eşleşmeyecek kayıt: id=7 ad='g7' kdv=metin '18 %'", "grub eşleşmeyecek kayıt: id=8 ad='g8' kdv=metin '% 8'",
      "grub eşleşmeyecek kayıt: id=9 ad='g9' kdv=metin '8,0'",
      "grub eşleşmeyecek kayıt: id=10 ad='g10' kdv=metin '18,00'",
      "grub eşleşmeyecek kayıt: id=11 ad='g11' kdv=metin '8.0'",
      "grub eşleşmeyecek kayıt: id=12 ad='g12' kdv=metin '18\\r'",
      "grub eşleşmeyecek kayıt: id=13 ad='g13' kdv=metin '8\\u00a0'",
      "grub eşleşmeyecek kayıt: id=14 ad='g14' kdv=metin '1\\t8'",
      "grub eşleşmeyecek kayıt: id=18 ad='g18' kdv=metin '018.'"}},
    // Without a declared type the column keeps numbers as numbers, which the
    // comparison with the text '8' does not find.
    {"NumberInUntypedColumn",
     "",
     {"8", "'8'", "18.0", "x'3138'", "'18'", "8"},
     {"grub 8 -> 10: 1 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
      "grub kdv değerleri: sayı 8 2, sayı 18.0 1, metin '18' 1 (-> 20), metin '8' 1 (-> 10), ikili x'3138' 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: sayı 8 2, sayı 18.0 1, ikili x'3138' 1",
      "grub eşleşmeyecek kayıt: id=1 ad='g1' kdv=sayı 8", "grub eşleşmeyecek kayıt: id=3 ad='g3' kdv=sayı 18.0",
      "grub eşleşmeyecek kayıt: id=4 ad='g4' kdv=ikili x'3138'", "grub eşleşmeyecek kayıt: id=6 ad='g6' kdv=sayı 8"}},
    // Trailing blanks do not count in this comparison: '18 ' changes, ' 8' does not.
    {"CollateRtrim",
     "TEXT COLLATE RTRIM",
     {"'18'", "'18 '", "'8  '", "' 8'"},
     {"grub 8 -> 10: 1 satır değişecek", "grub 18 -> 20: 2 satır değişecek",
      "grub kdv değerleri: metin ' 8' 1, metin '18' 1 (-> 20), metin '18 ' 1 (-> 20), metin '8  ' 1 (-> 10)",
      "grub eşleşmeyecek 8/18 benzeri değerler: metin ' 8' 1", "grub eşleşmeyecek kayıt: id=4 ad='g4' kdv=metin ' 8'"}},
    // A numeric column turns every text that reads as a number into one, and
    // compares '8' as the number 8: only what stays text can miss.
    {"NumericColumn",
     "NUMERIC",
     {"'8'", "'08'", "' 8'", "'8.0'", "'8,0'", "'18'"},
     {"grub 8 -> 10: 4 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
      "grub kdv değerleri: sayı 8 4 (-> 10), sayı 18 1 (-> 20), metin '8,0' 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: metin '8,0' 1",
      "grub eşleşmeyecek kayıt: id=5 ad='g5' kdv=metin '8,0'"}},
    // Whatever a value holds, the output holds no control character of it.
    {"ControlsAreShownNotSent",
     "TEXT",
     {"char(27) || '[2J8'", "'8' || char(0)", "char(8238) || '81'", "'it''s 8'", "'a\\8'"},
     {"grub 8 -> 10: 0 satır değişecek", "grub 18 -> 20: 0 satır değişecek",
      "grub kdv değerleri: metin '\\x1b[2J8' 1, metin '8\\0' 1, metin 'a\\\\8' 1, metin 'it\\'s 8' 1, "
      "metin '\\u202e81' 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: metin '8\\0' 1",
      "grub eşleşmeyecek kayıt: id=2 ad='g2' kdv=metin '8\\0'"}},
    // Numbers as SQLite stores them: integers whole, a REAL with the digits that
    // tell it from its neighbours, never an exponent.
    {"NumbersAsStored",
     "",
     {"100000", "9007199254740993", "18.0", "18.000000000000004", "17.999999999999996", "0.1", "1e-7", "8"},
     {"grub 8 -> 10: 0 satır değişecek", "grub 18 -> 20: 0 satır değişecek",
      "grub kdv değerleri: sayı 0.0000001 1, sayı 0.1 1, sayı 8 1, sayı 17.999999999999996 1, sayı 18.0 1, "
      "sayı 18.000000000000004 1, sayı 100000 1, sayı 9007199254740993 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: sayı 8 1, sayı 18.0 1",
      "grub eşleşmeyecek kayıt: id=3 ad='g3' kdv=sayı 18.0", "grub eşleşmeyecek kayıt: id=8 ad='g8' kdv=sayı 8"}},
    // A REAL column makes '18' the number 18.0, which the comparison finds; its
    // neighbours stay apart and unchanged.
    {"RealColumn",
     "REAL",
     {"'18'", "18.000000000000004", "17.999999999999996"},
     {"grub 8 -> 10: 0 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
      "grub kdv değerleri: sayı 17.999999999999996 1, sayı 18.0 1 (-> 20), sayı 18.000000000000004 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: yok"}},
    // Blanks and invisible characters of every kind are shown escaped, and the
    // digits of other scripts read as digits: each of these means 8 or 18, and
    // its row is listed though no ASCII 8 is in it.
    {"OtherScriptsAndInvisibles",
     "TEXT",
     {"'8' || char(5760)", "char(8288) || '18'", "'18' || char(917505)", "'8' || char(6158)", "'\uff18'",
      "'\u0661\u0668'", "'\u06f8 %'", "'1' || char(65279) || '8'"},
     {"grub 8 -> 10: 0 satır değişecek", "grub 18 -> 20: 0 satır değişecek",
      "grub kdv değerleri: metin '18\\U000e0001' 1, metin '1\\ufeff8' 1, metin '8\\u1680' 1, metin '8\\u180e' 1, "
      "metin '\u0661\u0668' 1, metin '\u06f8 %' 1, metin '\\u206018' 1, metin '\uff18' 1",
      "grub eşleşmeyecek 8/18 benzeri değerler: metin '18\\U000e0001' 1, metin '1\\ufeff8' 1, metin '8\\u1680' 1, "
      "metin '8\\u180e' 1, metin '\u0661\u0668' 1, metin '\u06f8 %' 1, metin '\\u206018' 1, metin '\uff18' 1",
      "grub eşleşmeyecek kayıt: id=1 ad='g1' kdv=metin '8\\u1680'",
      "grub eşleşmeyecek kayıt: id=2 ad='g2' kdv=metin '\\u206018'",
      "grub eşleşmeyecek kayıt: id=3 ad='g3' kdv=metin '18\\U000e0001'",
      "grub eşleşmeyecek kayıt: id=4 ad='g4' kdv=metin '8\\u180e'",
      "grub eşleşmeyecek kayıt: id=5 ad='g5' kdv=metin '\uff18'",
      "grub eşleşmeyecek kayıt: id=6 ad='g6' kdv=metin '\u0661\u0668'",
      "grub eşleşmeyecek kayıt: id=7 ad='g7' kdv=metin '\u06f8 %'",
      "grub eşleşmeyecek kayıt: id=8 ad='g8' kdv=metin '1\\ufeff8'"}},
};

class CheckValues : public Check, public ::testing::WithParamInterface<ValuesCase> {};

TEST_P(CheckValues, AreWhatTheDatabaseStoresAndCompares) {
    const ValuesCase& c = GetParam();
    std::string sql;
    for (const char* table : {"grub", "urunler"})
        sql += std::string("CREATE TABLE ") + table + " (id INTEGER PRIMARY KEY, ad TEXT, kdv " + c.column + ");";
    for (std::size_t i = 0; i < c.values.size(); ++i)
        sql += "INSERT INTO grub (ad, kdv) VALUES ('g" + std::to_string(i + 1) + "', " + c.values[i] + ");";
    sqliteexec(db, sql);

    EXPECT_EQ(check(), 0) << out.str();
    EXPECT_EQ(linesof("grub"), c.lines) << out.str();
    for (char byte : out.str()) EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckValues, ::testing::ValuesIn(valuecases), hizlikdv::testing::RowName());

// ---- the rows of the near misses, however the table identifies them ----

struct RowsCase {
    std::string name;
    std::string table;               // urunler, with kdv TEXT; rows come from the values list
    std::string values;              // an INSERT ... SELECT tail
    std::vector<std::string> lines;  // the near-miss row lines about urunler
};

void PrintTo(const RowsCase& row, std::ostream* out) { *out << row.name; }

std::vector<std::string> numbered(const std::string& format, int first, int last) {
    std::vector<std::string> lines;
    for (int i = first; i <= last; ++i) {
        std::string line = format;
        for (std::size_t at; (at = line.find('#')) != std::string::npos;) line.replace(at, 1, std::to_string(i));
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> plus(std::vector<std::string> lines, const std::string& more) {
    lines.push_back(more);
    return lines;
}

const std::string sixty = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) ";

const RowsCase rowscases[] = {
    // At most 50 rows a table, then how many more; the name column found by its name.
    {"FiftyThenHowManyMore", "CREATE TABLE urunler (id INTEGER PRIMARY KEY, barkod TEXT, Urun_Adi TEXT, kdv TEXT)",
     sixty + "INSERT INTO urunler (id, barkod, Urun_Adi, kdv) SELECT i, 'b' || i, 'mal ' || i, ' 8' FROM n",
     plus(numbered("urunler eşleşmeyecek kayıt: id=# Urun_Adi='mal #' kdv=metin ' 8'", 1, 50),
          "urunler eşleşmeyecek kayıt: ve 10 kayıt daha")},
    // Rows that hold an 8 and mean neither rate come first and are passed over:
    // the fifty near misses after them are listed all the same.
    {"FiftyAfterRowsThatMeanNoRate", "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv)",
     sixty + "INSERT INTO urunler SELECT i, 'a' || i, CASE WHEN i <= 30 THEN '28' ELSE 28.5 END FROM n; " + sixty +
         "INSERT INTO urunler SELECT 100 + i, 'b' || (100 + i), '08' FROM n",
     plus(numbered("urunler eşleşmeyecek kayıt: id=# ad='b#' kdv=metin '08'", 101, 150),
          "urunler eşleşmeyecek kayıt: ve 10 kayıt daha")},
    {"TextKeyAndTurkishName",
     "CREATE TABLE urunler (barkod TEXT PRIMARY KEY, ÜRÜNADI TEXT, kdv TEXT)",
     "INSERT INTO urunler VALUES ('869', 'ÇAY', '08'), ('868', 'SU', '8'), ('867', 'TUZ', '18.0')",
     {"urunler eşleşmeyecek kayıt: barkod='867' ÜRÜNADI='TUZ' kdv=metin '18.0'",
      "urunler eşleşmeyecek kayıt: barkod='869' ÜRÜNADI='ÇAY' kdv=metin '08'"}},
    {"TwoColumnKey",
     "CREATE TABLE urunler (sube INTEGER, kod TEXT, adi TEXT, kdv TEXT, PRIMARY KEY (sube, kod))",
     "INSERT INTO urunler VALUES (2, 'a', 'x', ' 18'), (1, 'b', 'y', '8%'), (1, 'a', 'z', '8')",
     {"urunler eşleşmeyecek kayıt: sube=1 kod='b' adi='y' kdv=metin '8%'",
      "urunler eşleşmeyecek kayıt: sube=2 kod='a' adi='x' kdv=metin ' 18'"}},
    // Without a key SQLite's rowid finds the row; without a name column the key alone.
    {"NoKeyNoName",
     "CREATE TABLE urunler (barkod TEXT, kdv TEXT)",
     "INSERT INTO urunler VALUES ('1', '8'), ('2', '8 ')",
     {"urunler eşleşmeyecek kayıt: rowid=2 kdv=metin '8 '"}},
    // Keys as stored: whole integers past a double's 53 bits, and texts with a NUL
    // or an invisible character, each apart from its neighbour.
    {"KeysAsStored",
     "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT)",
     "INSERT INTO urunler VALUES (100000, 'a', ' 8'), (9007199254740993, 'b', '08'), (9007199254740992, 'c', '8')",
     {"urunler eşleşmeyecek kayıt: id=100000 ad='a' kdv=metin ' 8'",
      "urunler eşleşmeyecek kayıt: id=9007199254740993 ad='b' kdv=metin '08'"}},
    {"KeysAndNamesWithNulAndInvisibles",
     "CREATE TABLE urunler (barkod TEXT PRIMARY KEY, ad TEXT, kdv TEXT)",
     "INSERT INTO urunler VALUES ('A' || char(0) || 'x', 'su' || char(0) || 'y', '08'), "
     "('A' || char(0) || 'y', 'su', '08'), ('A' || char(8203), 'su' || char(173), '08'), ('A', 'su', '08')",
     {"urunler eşleşmeyecek kayıt: barkod='A' ad='su' kdv=metin '08'",
      "urunler eşleşmeyecek kayıt: barkod='A\\0x' ad='su\\0y' kdv=metin '08'",
      "urunler eşleşmeyecek kayıt: barkod='A\\0y' ad='su' kdv=metin '08'",
      "urunler eşleşmeyecek kayıt: barkod='A\\u200b' ad='su\\u00ad' kdv=metin '08'"}},
    // A view has neither: the value alone, and the count stays right.
    {"View",
     "CREATE TABLE mallar (ad TEXT, kdv TEXT); CREATE VIEW urunler AS SELECT ad, kdv FROM mallar",
     "INSERT INTO mallar VALUES ('a', '08'), ('b', '08')",
     {"urunler eşleşmeyecek kayıt: ad='a' kdv=metin '08'", "urunler eşleşmeyecek kayıt: ad='b' kdv=metin '08'"}},
};

class CheckRows : public Check, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(CheckRows, NameTheRowsOfEveryNearMiss) {
    const RowsCase& c = GetParam();
    sqliteexec(db, "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);" + c.table + ";" + c.values + ";");
    EXPECT_EQ(check(), 0) << out.str();
    std::vector<std::string> rows;
    for (const auto& line : linesof("urunler"))
        if (line.rfind("urunler eşleşmeyecek kayıt", 0) == 0) rows.push_back(line);
    EXPECT_EQ(rows, c.lines) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckRows, ::testing::ValuesIn(rowscases), hizlikdv::testing::RowName());

TEST(NameColumn, IsFoundAsAShopWritesIt) {
    using check::namecolumn;
    EXPECT_EQ(namecolumn({"id", "barkod", "AD"}), "AD");
    EXPECT_EQ(namecolumn({"id", "URUNADI", "ad"}), "ad");  // a plain ad first
    EXPECT_EQ(namecolumn({"id", "stok_adı"}), "stok_adı");
    EXPECT_EQ(namecolumn({"id", "grup", "İSİM"}), "İSİM");
    EXPECT_EQ(namecolumn({"barkod", "ÜRÜNADI", "kdv"}), "ÜRÜNADI");
    EXPECT_EQ(namecolumn({"id", "adres", "kadın", "kdv"}), std::nullopt);
}

TEST(RateOf, SpellingsOfEightAndEighteen) {
    using check::Stored;
    auto text = [](const std::string& bytes) { return check::rateof({Stored::Kind::text, bytes}); };
    for (const char* eight : {" 8", "08", "8.0", "+8", "8e0", "8", "% 8", "8,00", "8\xC2\xA0", "\t8\r\n", "8."})
        EXPECT_EQ(text(eight), 8) << eight;
    for (const char* eighteen : {"18 ", "018", "18", "%18", "18 %", "1 8", "18,0", "0018.000", "18\xE2\x80\x8B"})
        EXPECT_EQ(text(eighteen), 18) << eighteen;
    // Digits, percent signs and separators of other scripts: full-width,
    // Arabic-Indic, Devanagari.
    for (const char* eight : {"\uff18", "\u0668", "\u06f8\u066a", "\u096e", "\uff18\uff0e\uff10"})
        EXPECT_EQ(text(eight), 8) << eight;
    for (const char* eighteen : {"\uff11\uff18", "\u0661\u0668", "\uff05\u0031\u0668"})
        EXPECT_EQ(text(eighteen), 18) << eighteen;
    for (const char* other : {"10", "180", "", "sekiz", "-8", "8,5", "0.8", "81", "8a", "%", "8\xFF", "\uff18\uff18",
                              "\u2078", "\u00b9\u2078"})
        EXPECT_EQ(text(other), std::nullopt) << other;
    EXPECT_EQ(check::rateof({Stored::Kind::number, "8.0"}), 8);
    EXPECT_EQ(check::rateof({Stored::Kind::binary, "18"}), 18);
    EXPECT_EQ(check::rateof({}), std::nullopt);
}

// The whole of Unicode's White_Space, Default_Ignorable_Code_Point and format
// characters is escaped, and read as nothing in a rate; what a font shows is not.
TEST(Invisible, CharactersAreEscapedAndLeftOutOfARate) {
    using check::Stored;
    struct Member {
        const char* utf8;
        const char* escaped;
    };
    const Member members[] = {
        {"\u0085", "\\u0085"},         {"\u00a0", "\\u00a0"},         {"\u00ad", "\\u00ad"},
        {"\u061c", "\\u061c"},         {"\u0600", "\\u0600"},         {"\u1680", "\\u1680"},  // OGHAM SPACE MARK
        {"\u180e", "\\u180e"},         {"\u200b", "\\u200b"},         {"\u2028", "\\u2028"},
        {"\u2060", "\\u2060"},         {"\u2066", "\\u2066"},         {"\u3000", "\\u3000"},
        {"\u3164", "\\u3164"},         {"\ufeff", "\\ufeff"},         {"\uffa0", "\\uffa0"},
        {"\U000110bd", "\\U000110bd"}, {"\U00013430", "\\U00013430"}, {"\U0001d173", "\\U0001d173"},
        {"\U000e0001", "\\U000e0001"}, {"\U000e0fff", "\\U000e0fff"}, {"\u2800", "\\u2800"},
    };
    for (const auto& member : members) {
        EXPECT_EQ(check::quoted(member.utf8), std::string("'") + member.escaped + "'") << member.escaped;
        EXPECT_EQ(check::rateof({Stored::Kind::text, std::string("1") + member.utf8 + "8"}), 18) << member.escaped;
    }
    for (const char* shown : {"a", "\u015f", "\uff18", "\u0668", "\u2078", "\u00e9", "\u20ac", "\U0001f600"})
        EXPECT_EQ(check::quoted(shown), std::string("'") + shown + "'") << shown;
}

TEST(NumberDigits, AreNeverRoundedNorInExponents) {
    using check::numberdigits;
    EXPECT_EQ(numberdigits(100000, false), "100000");
    EXPECT_EQ(numberdigits(100000, true), "100000.0");
    EXPECT_EQ(numberdigits(9007199254740992.0, false), "9007199254740992");
    EXPECT_EQ(numberdigits(0.1, true), "0.1");
    EXPECT_EQ(numberdigits(1e-7, true), "0.0000001");
    EXPECT_EQ(numberdigits(-8, true), "-8.0");
    EXPECT_EQ(numberdigits(std::nextafter(18.0, 19.0), true), "18.000000000000004");
    EXPECT_EQ(numberdigits(std::nextafter(18.0, 17.0), true), "17.999999999999996");
}

// ---- nothing changes ----

// The folder as --check found it: the same files, the same bytes, the same times.
struct JournalCase {
    std::string name;
    std::string pragma;                                // run before the tables are made
    std::function<void(const std::string& db)> leave;  // what another program leaves beside the file
    int status;
    std::string line;  // one line of what --check prints
};

void PrintTo(const JournalCase& row, std::ostream* out) { *out << row.name; }

// A program that writes in WAL mode and is killed before it closes.
void killedwriter(const std::string& db) {
    hizlikdv::testing::killedwriter(db, "INSERT INTO urunler (ad, kdv) VALUES ('e', ' 18')");
}

const std::string lastrow = "urunler eşleşmeyecek kayıt: id=2 ad='d' kdv=metin '08'";

const JournalCase journalcases[] = {
    {"RollbackJournal", "", {}, 0, lastrow},
    // A reader that cannot write would leave the -wal and -shm files behind.
    {"WriteAheadLog", "PRAGMA journal_mode = WAL;", {}, 0, lastrow},
    // Its frames are read, and neither copied into the file nor removed.
    {"WriteAheadLogOfAKilledWriter", "PRAGMA journal_mode = WAL;", killedwriter, 0,
     "urunler eşleşmeyecek kayıt: id=3 ad='e' kdv=metin ' 18'"},
    // Reading the -wal without its index would need a new -shm.
    {"WriteAheadLogWithoutItsIndex", "PRAGMA journal_mode = WAL;",
     [](const std::string& db) {
         killedwriter(db);
         std::filesystem::remove(db + "-shm");
     },
     2, "-shm dosyası yok"},
};

class CheckLeaves : public Check, public ::testing::WithParamInterface<JournalCase> {};

// Every file of a folder with its bytes and its time.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> filesof(
    const std::filesystem::path& folder) {
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = {readfile(entry.path().string()),
                                                   std::filesystem::last_write_time(entry.path())};
    return files;
}

TEST_P(CheckLeaves, TheFolderAsItWas) {
    const JournalCase& c = GetParam();
    // A folder of the database's own: the settings file is written anew for every run.
    const std::filesystem::path folder = dir.path() / "veri";
    std::filesystem::create_directory(folder);
    db = dir.file("veri/dukkan.db");
    // A pragma that answers with a row goes alone: the ODBC driver takes no more with it.
    if (!c.pragma.empty()) sqliteexec(db, c.pragma);
    sqliteexec(db,
               "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "INSERT INTO grub (ad, kdv) VALUES ('a', '8'), ('b', ' 8');"
               "INSERT INTO urunler (ad, kdv) VALUES ('c', '18'), ('d', '08');");
    if (c.leave) c.leave(db);
    // Times in the past, so that any write, however soon, moves them.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::last_write_time(entry.path(), entry.last_write_time() - std::chrono::hours(24));
    const auto before = filesof(folder);

    EXPECT_EQ(check(), c.status) << out.str();
    EXPECT_NE(out.str().find(c.line + (c.status == 0 ? "\n" : "")), std::string::npos) << out.str();
    EXPECT_TRUE(filesof(folder) == before);
    for (const auto& [name, file] : filesof(folder)) EXPECT_TRUE(before.count(name)) << name;
    for (const auto& [name, file] : before) EXPECT_TRUE(filesof(folder).count(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckLeaves, ::testing::ValuesIn(journalcases), hizlikdv::testing::RowName());

// The connection that --check asks for refuses to write, by the engine's own rule.
TEST_F(Check, ReadOnlyConnectionRefusesToWrite) {
    makeshopdb(db, {"'8'"}, {"'18'"});
    std::string before = dumpdb(db);
    database::Connection connection;
    connection.readonly(true);
    connection.connectionstring(database::jetstring(db, ""));
    connection.open();
    EXPECT_THROW(connection.execute("UPDATE grub SET kdv = '10' WHERE kdv = '8'"), Failure);
    connection.close();
    EXPECT_EQ(dumpdb(db), before);
}

// A settings file that sends a SQL Server name to the SQLite driver: no run, and
// neither --check nor --apply, may leave a database file behind.
TEST_F(Check, SqliteDriverOnTheServerPathCreatesNoFile) {
#ifdef _WIN32
    const char* driver = database::windowssqlitedriver;
#else
    const char* driver = database::unixsqlitedriver;
#endif
    std::string named = dir.file("DUKKAN");
    writesettings(settingspath, {{"veritabani", "2"},
                                 {"sqladi", "MERKEZ"},
                                 {"port", "1433"},
                                 {"sqldata", named},
                                 {"sql_baglanti_sekli", "1"},
                                 {"sqlkullanici", "sa"},
                                 {"sqlsifre", "x"},
                                 {"sqlsurucu", driver}});
    for (const char* mode : {"--check", "--apply"}) {
        SCOPED_TRACE(mode);
        std::ostringstream printed, err;
        EXPECT_EQ(headless::run({mode, "--settings", settingspath}, printed, err), 2) << printed.str();
        freshstart();
        EXPECT_FALSE(std::filesystem::exists(named));
    }
}

}  // namespace
}  // namespace hizlikdv::testing
