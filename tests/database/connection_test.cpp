// opendatabase against real settings files, real SQLite files and FreeTDS on
// loopback, with the UI services scripted.
#include "database/connection.h"

#include "database/connstring.h"
#include "support/freshstart.h"
#include "support/loopback.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace hizlikdv::testing {
namespace {

using connection::conn;
using connection::datedelim;
using connection::sqlconnected;

const std::string question =
    "Merkez Bilgisayara Bağlanılamıyor.Merkez Bilgisayarın açık oluğunu kontrol edin. "
    "Bağlantı ayarları açılsınmı  ? ";
const std::string questiontitle = "MERKEZ BİLGİSAYARA YADA VERİTABANINA BAĞLANILAMIYOR.MERKEZ BİLGİSAYARI KONTROL EDİN";

bool happened(const ScriptedUi& ui, const std::string& event) {
    return std::find(ui.events.begin(), ui.events.end(), event) != ui.events.end();
}

class OpenDatabase : public FreshStartTest {
protected:
    std::optional<Failure> open() { return connection::opendatabase(ui, settings); }
    void write(const Settings& keys) { writesettings(settingspath, keys); }
    // A settings file for the SQL Server path whose "server" is a SQLite file, so
    // that the whole path, a successful open included, runs against a real driver.
    void sqlserveronsqlite(const std::string& mode = "1") {
        std::filesystem::remove(db);
        makeshopdb(db, {"'8'"}, {"'18'"});
        write({{"veritabani", "2"},
               {"sqladi", "yerel"},
               {"sqldata", db},
               {"sqlkullanici", "sa"},
               {"sqlsifre", "gizli"},
               {"port", "1"},
               {"sql_baglanti_sekli", mode},
               {"sqlsurucu", "SQLite3"}});
    }

    TempDir dir;
    std::string settingspath = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
    ScriptedUi ui;
    LoggedSettings settings{settingspath, ui};
};

TEST_F(OpenDatabase, EngineThatIsNoNumberFailsToTheCallerAndTouchesNothing) {
    struct Case {
        const char* name;
        std::optional<Settings> keys;  // nothing: no settings file at all
        const char* cause;
    };
    const Case cases[] = {
        {"no settings file", std::nullopt, "Ayar dosyası bulunamadı"},
        {"key missing", Settings{{"ip", "x"}}, "veritabani değeri yok"},
        {"key empty", Settings{{"veritabani", ""}}, "veritabani değeri yok"},
        {"text", Settings{{"veritabani", "access"}}, "bir sayı değil: 'access'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(settingspath);
        if (c.keys) write(*c.keys);
        ui.events.clear();
        try {
            open();
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_NE(failure.description().find(c.cause), std::string::npos) << failure.description();
        }
        EXPECT_TRUE(ui.shown.empty());
        EXPECT_FALSE(happened(ui, "doevents"));
        EXPECT_TRUE(datedelim.empty());
        EXPECT_TRUE(sqlconnected.empty());
        EXPECT_TRUE(conn.empty());
        if (!c.keys) {
            EXPECT_FALSE(std::filesystem::exists(settingspath));
        }
    }
}

TEST_F(OpenDatabase, JetPathOpensTheDatabaseFile) {
    makeshopdb(db, {"'8'"}, {"'18'"});
    for (const char* engine : {"1", "01", " 1 "}) {
        SCOPED_TRACE(engine);
        write({{"veritabani", engine}, {"ip", db}});
        ui.events.clear();
        EXPECT_FALSE(open().has_value());
        EXPECT_TRUE(conn->isopen());
        EXPECT_EQ(datedelim, Value("#"));
        EXPECT_TRUE(sqlconnected.empty());
        EXPECT_TRUE(ui.shown.empty());
        EXPECT_EQ(conn->execute("UPDATE grub SET kdv = kdv"), 1);
    }
}

TEST_F(OpenDatabase, JetConnectionStringHoldsNoPasswordOnceOpen) {
    makeshopdb(db, {}, {});
    write({{"veritabani", "1"}, {"ip", db}, {"jetsifre", "dukkansifresi"}});
    ASSERT_FALSE(open().has_value());
    EXPECT_EQ(conn->connectionstring().find("dukkansifresi"), std::string::npos);
    EXPECT_EQ(conn->connectionstring().find(connection::defaultjetpassword), std::string::npos);
}

TEST_F(OpenDatabase, JetFailureAsksAndYesReturns) {
    write({{"veritabani", "1"}, {"ip", dir.file("yok.mdb")}});
    ui.answers = {platform::answer::yes};
    auto failure = open();
    ASSERT_TRUE(failure.has_value());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, question);
    EXPECT_EQ(ui.shown[0].title, questiontitle);
    EXPECT_EQ(ui.shown[0].style, 36);
    EXPECT_FALSE(conn->isopen());
    EXPECT_EQ(datedelim, Value("#"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("yok.mdb")));
}

TEST_F(OpenDatabase, JetFailureAnsweredNoEndsTheProgram) {
    write({{"veritabani", "1"}, {"ip", dir.file("yok.mdb")}});
    ui.answers = {platform::answer::no};
    EXPECT_THROW(open(), ProgramEnded);
    EXPECT_EQ(ui.events.back(), "end");
}

// The setting odbc, read last on either path, replaces the string that the path
// builds; its secrets are gone from the string once the connection is open.
TEST_F(OpenDatabase, OdbcSettingReplacesTheStringOfEitherEngine) {
    const std::vector<std::string> secrets = {"OdbcSifresi-3", "AnahtarSirri-4"};
    const std::string odbc = "Driver={SQLite3};Database=" + db + ";PWD=" + secrets[0] + ";KeyStoreSecret=" + secrets[1];
    for (const char* engine : {"1", "2"}) {
        SCOPED_TRACE(engine);
        hizlikdv::testing::freshstart();
        std::filesystem::remove(db);
        makeshopdb(db, {"'8'"}, {"'18'"});
        // The keys that the path reads name nothing that could be opened.
        write({{"veritabani", engine},
               {"ip", dir.file("yok.mdb")},
               {"sqladi", "yok.invalid"},
               {"sqldata", "yok"},
               {"sql_baglanti_sekli", "windows"},
               {"odbc", odbc}});
        auto failure = open();
        ASSERT_FALSE(failure.has_value()) << failure->description();
        EXPECT_EQ(conn->execute("UPDATE grub SET kdv = '10' WHERE kdv = '8'"), 1);
        for (const auto& secret : secrets) EXPECT_EQ(conn->connectionstring().find(secret), std::string::npos);
        EXPECT_EQ(conn->connectionstring().rfind("Driver={SQLite3};Database=", 0), 0u);
    }
}

TEST_F(OpenDatabase, SecondJetCallStartsFromAFreshConnection) {
    makeshopdb(db, {"'8'"}, {});
    write({{"veritabani", "1"}, {"ip", db}});
    ASSERT_FALSE(open().has_value());
    ASSERT_FALSE(open().has_value());  // an open object would refuse a new string
    EXPECT_TRUE(conn->isopen());
}

// The window's pending events run while the server path opens, before the
// connection is open and after: the window stays alive while a server answers.
TEST_F(OpenDatabase, SqlServerPathLetsTheWindowRunWhileItOpens) {
    sqlserveronsqlite();
    std::set<bool> openatevents;
    ui.onevents = [&] { openatevents.insert(conn->isopen()); };
    ASSERT_FALSE(open().has_value());
    EXPECT_EQ(openatevents, (std::set<bool>{false, true}));
    EXPECT_TRUE(conn->isopen());
    EXPECT_EQ(datedelim, Value("'"));
    EXPECT_EQ(sqlconnected, Value(1));
    EXPECT_EQ(conn->cursorlocation(), 3);
    EXPECT_EQ(conn->commandtimeout(), 5);
    EXPECT_EQ(conn->connectionstring().find("gizli"), std::string::npos);
}

TEST_F(OpenDatabase, SecondSqlServerCallOnAnOpenConnectionKeepsItUsable) {
    sqlserveronsqlite();
    ASSERT_FALSE(open().has_value());
    auto failure = open();  // the new string is refused on the open connection
    EXPECT_TRUE(failure.has_value());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(conn->isopen());
    EXPECT_EQ(conn->execute("UPDATE urunler SET kdv = kdv"), 1);
}

TEST_F(OpenDatabase, SqlServerSignInModeThatIsNoNumberFailsBeforeTheString) {
    for (const char* mode : {"", "windows"}) {
        SCOPED_TRACE(mode);
        freshstart();
        sqlserveronsqlite(mode);
        ui.events.clear();
        auto failure = open();
        ASSERT_TRUE(failure.has_value());
        EXPECT_NE(failure->description().find("sql_baglanti_sekli"), std::string::npos);
        EXPECT_TRUE(ui.shown.empty());
        EXPECT_EQ(conn->connectionstring(), "");
        EXPECT_EQ(datedelim, Value("'"));
        EXPECT_TRUE(sqlconnected.empty());
    }
}

// FreeTDS for real, against peers that cannot serve: the path returns without a
// word and leaves the connection as far as it got.
TEST_F(OpenDatabase, UnreachableSqlServerReturnsSilently) {
    ClosingPeer closing;
    const std::pair<const char*, int> peers[] = {{"refused", refusedport()}, {"closes", closing.port()}};
    for (const auto& [name, port] : peers) {
        SCOPED_TRACE(name);
        freshstart();
        sqlconnected = 1;  // from an earlier open: it stays
        write({{"veritabani", "0"},
               {"sqladi", "127.0.0.1"},
               {"sqldata", "dukkan"},
               {"sqlkullanici", "sa"},
               {"sqlsifre", "gizli"},
               {"port", std::to_string(port)},
               {"sql_baglanti_sekli", "1"},
               {"sqlsurucu", "FreeTDS"}});
        ui.events.clear();
        auto failure = open();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->description().find("gizli"), std::string::npos);
        EXPECT_TRUE(ui.shown.empty());
        EXPECT_FALSE(conn->isopen());
        EXPECT_EQ(conn->cursorlocation(), 3);
        EXPECT_EQ(conn->commandtimeout(), 5);
        EXPECT_NE(conn->connectionstring().find("Data Source=127.0.0.1," + std::to_string(port)), std::string::npos);
        EXPECT_EQ(datedelim, Value("'"));
        EXPECT_EQ(sqlconnected, Value(1));
    }
}

// The settings are read once, when the opening starts: a file changed while the
// window's events run (by the settings dialog, say) changes nothing in this
// opening, neither the database it opens nor the engine whose failure handler
// answers.
TEST_F(OpenDatabase, SettingsChangedDuringTheOpeningTakeEffectAtTheNextOne) {
    sqlserveronsqlite();
    const std::string other = dir.file("baska.db");
    makeshopdb(other, {"'8'"}, {});
    ui.onevents = [&] {
        write({{"veritabani", "1"}, {"ip", other}});
        ui.onevents = nullptr;
    };
    ASSERT_FALSE(open().has_value());
    EXPECT_EQ(datedelim, Value("'"));
    EXPECT_EQ(conn->execute("UPDATE urunler SET kdv = '20' WHERE kdv = '18'"), 1);  // baska.db has no such row

    // A server that cannot be reached, with the file turned to a database file
    // meanwhile: the server's handler answers, without the database file's question.
    freshstart();
    write({{"veritabani", "2"}, {"sqladi", "yerel"}, {"sql_baglanti_sekli", "1"}, {"sqlsurucu", "Olmayan Sürücü 9"}});
    ui.onevents = [&] {
        write({{"veritabani", "1"}, {"ip", dir.file("yok.mdb")}});
        ui.onevents = nullptr;
    };
    EXPECT_TRUE(open().has_value());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(datedelim, Value("'"));

    // The next opening reads the file anew.
    ui.answers = {platform::answer::yes};
    EXPECT_TRUE(open().has_value());
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(datedelim, Value("#"));
}

TEST(ConnectionStrings, PlainValuesGiveTheStringsExactly) {
    EXPECT_EQ(database::jetstring("C:\\veri\\dukkan.mdb", "quenlorba"),
              "Provider = Microsoft.jet.oledb.4.0; Data Source = C:\\veri\\dukkan.mdb"
              ";Persist Security Info=False;Jet OLEDB:Database Password=quenlorba");
    EXPECT_EQ(database::sqlserverstring(true, "dukkan", "MERKEZ", "1433", "sa", "gizli"),
              "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
              "Initial Catalog=dukkan;Data Source=MERKEZ,1433");
    EXPECT_EQ(database::sqlserverstring(false, "dukkan", "MERKEZ", "", "sa", "gizli"),
              "Provider=SQLOLEDB.1;Password=gizli;Persist Security Info=True;User ID=sa;"
              "Initial Catalog=dukkan;Data Source=MERKEZ,");
}

TEST(ConnectionStrings, ValuesCannotAddOrSplitKeywords) {
    const std::string hostile[] = {"a;Provider=MSDASQL", "\"q\"", "'q'", "{b}", "x=y", " outer ", "a;\"b';c"};
    for (const auto& value : hostile) {
        SCOPED_TRACE(value);
        auto jet = database::parseoledb(database::jetstring(value, value));
        EXPECT_EQ(jet.size(), 4u);
        EXPECT_EQ(database::keywordvalue(jet, "Data Source"), value);
        EXPECT_EQ(database::keywordvalue(jet, "Jet OLEDB:Database Password"), value);
        auto login = database::parseoledb(database::sqlserverstring(false, value, value, value, value, value));
        EXPECT_EQ(login.size(), 6u);
        EXPECT_EQ(database::keywordvalue(login, "Provider"), "SQLOLEDB.1");
        EXPECT_EQ(database::keywordvalue(login, "Password"), value);
        EXPECT_EQ(database::keywordvalue(login, "User ID"), value);
        EXPECT_EQ(database::keywordvalue(login, "Initial Catalog"), value);
        EXPECT_EQ(database::keywordvalue(login, "Data Source"), value + "," + value);
    }
}

}  // namespace
}  // namespace hizlikdv::testing
