// Which database the settings point at, as every window names it: the path,
// the server and its database, what of an odbc value names one (no secret),
// and the sample that comes with the program.
#include "app/databasename.h"

#include "app/texts.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace hizlikdv::testing {
namespace {

app::ConnectionSettings file(const std::string& path) {
    app::ConnectionSettings s;
    s.path = path;
    return s;
}

app::ConnectionSettings server(const std::string& name, const std::string& port) {
    app::ConnectionSettings s;
    s.databasefile = false;
    s.server = name;
    s.port = port;
    s.database = "DÜKKAN";
    s.user = "kasa";
    s.password = "Gizli-Parola";
    return s;
}

app::ConnectionSettings odbc(const std::string& text) {
    app::ConnectionSettings s = file("C:\\MARKET\\MARKET.mdb");
    s.odbc = text;
    return s;
}

struct NameCase {
    const char* name;
    app::ConnectionSettings settings;
    std::string shown;
};
void PrintTo(const NameCase& row, std::ostream* out) { *out << row.name; }

class DatabaseName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DatabaseName, NamesItWithoutASecret) {
    const std::string shown = app::databasename(GetParam().settings);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(shown.find("Gizli"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DatabaseName,
    ::testing::Values(
        NameCase{"FileByItsPath", file("C:\\MARKET\\MARKET.mdb"), "C:\\MARKET\\MARKET.mdb"},
        NameCase{"NoSettingsFileNamesNone", app::ConnectionSettings{}, ""},
        NameCase{"ServerAndDatabase", server("MERKEZ\\SQLEXPRESS", ""),
                 "SQL Server: MERKEZ\\SQLEXPRESS, veritabanı DÜKKAN"},
        NameCase{"ServerWithItsPort", server("10.0.0.5", "1433"), "SQL Server: 10.0.0.5,1433, veritabanı DÜKKAN"},
        // The odbc value is what the program connects with, whatever the engine.
        NameCase{"OdbcDataSource", odbc("DSN=Market;UID=kasa;PWD=Gizli-Parola"), "ODBC: DSN=Market"},
        NameCase{"OdbcServerAndDatabase",
                 odbc("Driver={ODBC Driver 18 for SQL Server};Server=tcp:merkez,1433;Database=DUKKAN;Uid=sa;"
                      "Pwd={Gizli;Parola}"),
                 "ODBC: Server=tcp:merkez,1433, Database=DUKKAN"},
        NameCase{"OdbcFile", odbc("Driver={SQLite3};Database=/var/dukkan/dukkan.db"),
                 "ODBC: Database=/var/dukkan/dukkan.db"},
        // A value that could have taken a password in is not shown.
        NameCase{"OdbcValueThatCouldHideAPassword", odbc("DSN={Market;PWD=Gizli-Parola}"),
                 "ODBC: ayar dosyasındaki odbc değeri"},
        // A string that cannot be read shows none of its text.
        NameCase{"OdbcThatCannotBeRead", odbc("DSN=Market;Database={DUKKAN;PWD=Gizli-Parola"),
                 "ODBC: ayar dosyasındaki odbc değeri"}),
    RowName{});

struct SampleCase {
    const char* name;
    std::function<app::ConnectionSettings(const TempDir& program, const TempDir& elsewhere)> settings;
    bool sample;
};
void PrintTo(const SampleCase& row, std::ostream* out) { *out << row.name; }

class Sample : public ::testing::TestWithParam<SampleCase> {};

// The installers put dukkan.db beside the program and name it there, or by its
// name alone (the zip); a shop's own database is never taken for it, even by
// that name elsewhere.
TEST_P(Sample, IsTheOneBesideTheProgram) {
    TempDir program, elsewhere;
    const app::ConnectionSettings settings = GetParam().settings(program, elsewhere);
    EXPECT_EQ(app::issample(settings, program.path().string()), GetParam().sample);
    const std::string lines = app::databaselines(settings, program.path().string());
    EXPECT_EQ(lines, std::string(texts::databaseline) + app::databasename(settings) +
                         (GetParam().sample ? std::string("\n") + texts::sampledatabase : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Sample,
    ::testing::Values(
        SampleCase{"BesideTheProgram", [](const TempDir& p, const TempDir&) { return file(p.file("dukkan.db")); },
                   true},
        SampleCase{"AnyCase", [](const TempDir& p, const TempDir&) { return file(p.file("Dukkan.DB")); }, true},
        SampleCase{"NameAlone", [](const TempDir&, const TempDir&) { return file("dukkan.db"); }, true},
        SampleCase{"SameNameElsewhere", [](const TempDir&, const TempDir& e) { return file(e.file("dukkan.db")); },
                   false},
        SampleCase{"OtherFileBesideTheProgram",
                   [](const TempDir& p, const TempDir&) { return file(p.file("market.db")); }, false},
        SampleCase{"Server", [](const TempDir&, const TempDir&) { return server("dukkan.db", ""); }, false},
        SampleCase{"OdbcValue",
                   [](const TempDir& p, const TempDir&) {
                       app::ConnectionSettings s = file(p.file("dukkan.db"));
                       s.odbc = "DSN=Market";
                       return s;
                   },
                   false}),
    RowName{});

TEST(DatabaseName, CountsAreGroupedAsTurkishWritesThem) {
    EXPECT_EQ(app::grouped(0), "0");
    EXPECT_EQ(app::grouped(312), "312");
    EXPECT_EQ(app::grouped(1240), "1.240");
    EXPECT_EQ(app::grouped(1234567), "1.234.567");
}

// The tooltip reads the settings file as it is now.
TEST(DatabaseName, ButtonTipNamesTheDatabaseOrThatNoneIsChosen) {
    TempDir dir;
    const std::string path = dir.file("PELTA.dll");
    ayarmodul::NamedFile location(path);
    EXPECT_EQ(app::buttontip(location), texts::buttontipnone);
    writesettings(path, {{"veritabani", "1"}, {"ip", "C:\\MARKET\\MARKET.mdb"}});
    EXPECT_EQ(app::buttontip(location), std::string(texts::buttontip) + "C:\\MARKET\\MARKET.mdb");
    writesettings(path, {{"veritabani", "2"}, {"sqladi", "MERKEZ"}, {"sqldata", "DUKKAN"}, {"sqlsifre", "Gizli"}});
    EXPECT_EQ(app::buttontip(location), std::string(texts::buttontip) + "SQL Server: MERKEZ, veritabanı DUKKAN");
}

}  // namespace
}  // namespace hizlikdv::testing
