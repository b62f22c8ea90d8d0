// The shops' own locale, tr_TR.UTF-8 with glibc's Turkish rules, where 'i' and
// 'I' are not one letter (main.cpp takes it as the window does). Every keyword of
// a connection string still reaches the ODBC driver manager and the driver: the
// program's own ones and those of a string in the setting odbc, however they are
// spelt.
#include "faults/frontends.h"
#include "faults/shop.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/shoplocale.h"
#include "support/sqlitefile.h"
#include "support/tdspeer.h"

#include <gtest/gtest.h>

#include <optional>

namespace hizlikdv::testing {
namespace {

TEST(ShopLocale, IsTheRealTurkishOneWithCsCaseRulesForTheDrivers) { expectshoplocale(); }

const std::string password = "YerelSifre-3K";

// How a front end reaches its shop. In odbc, @db@ stands for the database file
// (SQLite) or the peer's database name, @port@ for the peer's port; without odbc
// the program builds the string from the other keys.
struct SpellingCase {
    std::string name;
    bool server;  // FreeTDS to the TDS peer; else a SQLite file
    std::string odbc;
};

void PrintTo(const SpellingCase& row, std::ostream* out) { *out << row.name; }

std::vector<SpellingCase> spellingcases() {
    return {
        {"SqliteFileOfIp", false, ""},
        {"SqliteOdbcAsTheGuideSpellsIt", false, "Driver={SQLite3};Database=@db@;NoCreat=1;Timeout=2000"},
        {"SqliteOdbcInSmallLetters", false, "driver={sqlite3};database=@db@;nocreat=1;timeout=2000"},
        {"SqliteOdbcInCapitals", false, "DRIVER={SQLITE3};DATABASE=@db@;NOCREAT=1;TIMEOUT=2000"},
        {"ServerLogin", true, ""},
        {"ServerOdbcAsTheGuideSpellsIt", true,
         "Driver={FreeTDS};Server=127.0.0.1,@port@;Database=@db@;UID=kasa;PWD={" + password + "};TDS_Version=7.4"},
        {"ServerOdbcInSmallLetters", true,
         "driver={freetds};server=127.0.0.1,@port@;database=@db@;uid=kasa;pwd={" + password + "};tds_version=7.4"},
        {"ServerOdbcInMixedLetters", true,
         "DRIVER={FreeTDS};SERVER=127.0.0.1,@port@;Database=@db@;Uid=kasa;Pwd=" + password + ";Tds_Version=7.4"},
    };
}

std::string replaced(std::string text, const std::string& name, const std::string& value) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
    return text;
}

class KeywordSpelling : public FaultTest<>, public ::testing::WithParamInterface<SpellingCase> {
protected:
    // The settings of one front end's world, whose shop is file (SQLite) or the
    // peer's database of that name.
    std::string settingsof(const std::string& folder, const std::string& file, const std::string& database) {
        const SpellingCase& c = GetParam();
        Settings keys;
        if (!c.odbc.empty()) {
            std::string odbc = replaced(c.odbc, "@db@", c.server ? database : file);
            if (peer) odbc = replaced(odbc, "@port@", std::to_string(peer->port()));
            keys = {{"veritabani", c.server ? "2" : "1"}, {"ip", file}, {"odbc", odbc}};
        } else if (c.server) {
            keys = {{"veritabani", "2"},        {"sqladi", "127.0.0.1"},  {"port", std::to_string(peer->port())},
                    {"sqldata", database},      {"sqlkullanici", "kasa"}, {"sqlsifre", password},
                    {"sql_baglanti_sekli", "1"}};
        } else {
            keys = {{"veritabani", "1"}, {"ip", file}};
        }
        std::string path = folder + "/PELTA.dll";
        writesettings(path, keys);
        return path;
    }

    std::optional<TdsPeer> peer;
};

// A shop for each front end, so that both change one.
TEST_P(KeywordSpelling, ReachesTheShopAndChangesIt) {
    const SpellingCase& c = GetParam();
    const std::string windowshop = dir.file("pencere.db"), headlessshop = dir.file("komut.db");
    makeshop(windowshop);
    makeshop(headlessshop);
    const std::string before = dumpdb(windowshop);
    if (c.server) {
        TdsPeerOptions options;
        options.databases = {{"pencere", windowshop}, {"komut", headlessshop}};
        options.password = password;
        peer.emplace(options, dir.file("peer.log"));
    }

    Seen seen = runboth(settingsof(world("window"), windowshop, "pencere"),
                        settingsof(world("headless"), headlessshop, "komut"), Order::oneafteranother);

    expectreport(seen, 0, "urunler 18 -> 20: ");
    EXPECT_EQ(dumpdb(windowshop), afterchange(before));
    EXPECT_EQ(dumpdb(headlessshop), afterchange(before));
    expectnosecret(seen, {password});
}

INSTANTIATE_TEST_SUITE_P(ShopLocale, KeywordSpelling, ::testing::ValuesIn(spellingcases()), RowName());

}  // namespace
}  // namespace hizlikdv::testing
