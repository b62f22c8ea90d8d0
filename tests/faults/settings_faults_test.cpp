// Settings files that are missing, broken or odd, through the window's click and
// the headless --apply; and settings values that must reach the connection string
// whole, shown by the ODBC string that they give.
#include "database/connection.h"
#include "database/connstring.h"
#include "faults/frontends.h"
#include "faults/shop.h"
#include "support/loopback.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iostream>

namespace hizlikdv::testing {
namespace {

const std::string jetpassword = "JetSifresi-7Q";
const std::string sqlpassword = "SqlSifresi-9Z";
const std::vector<std::string> passwords = {jetpassword, sqlpassword, connection::defaultjetpassword, "şifreĞÜİ",
                                            "şİfre"};

std::string repeated(const std::string& part, std::size_t total) {
    std::string text;
    while (text.size() < total) text += part;
    return text;
}

// A path of exactly length characters in folder, for a database file; past the
// length of one name it goes through a subfolder.
std::string pathoflength(const std::string& folder, std::size_t length) {
    std::string path = folder + "/";
    if (length - path.size() > 200) {
        path += std::string(150, 'd') + "/";
        std::filesystem::create_directory(path);
    }
    return path + std::string(length - path.size() - 3, 'k') + ".db";
}

// What a case puts in a world's folder: the settings file PELTA.dll, and the
// database that it names where there is one. It gives that database's path.
struct SettingsCase {
    std::string name;
    std::function<std::string(const std::string& folder)> make;
    int status;
    // The reason, from the settings file's path and the database's.
    std::function<std::string(const std::string& settings, const std::string& db)> reason;
    bool asks = false;  // the Jet question comes first
};

void PrintTo(const SettingsCase& row, std::ostream* out) { *out << row.name; }

std::string settingsin(const std::string& folder) { return folder + "/PELTA.dll"; }

// A shop database in folder and settings that name it, as the shops write them.
std::string jetworld(const std::string& folder, const std::string& db = "") {
    std::string path = db.empty() ? folder + "/dukkan.db" : db;
    makeshop(path);
    writesettings(settingsin(folder), {{"veritabani", "1"}, {"ip", path}, {"jetsifre", jetpassword}});
    return path;
}

// Settings of raw bytes in front of a database that exists.
std::function<std::string(const std::string&)> rawsettings(std::function<std::string(const std::string& db)> bytes) {
    return [bytes](const std::string& folder) {
        std::string db = folder + "/dukkan.db";
        makeshop(db);
        writefile(settingsin(folder), bytes(db));
        return db;
    };
}

std::vector<SettingsCase> settingscases() {
    auto done = [](const std::string&, const std::string&) { return std::string("İŞLEMİNİZ YAPILDI"); };
    auto novalue = [](const std::string& s, const std::string&) {
        return "Ayar dosyasında veritabani değeri yok: " + s;
    };
    auto notafile = [](const std::string& s, const std::string&) {
        return "Ayar dosyası bir dosya değil (aygıt, FIFO, soket ya da sistem dosyası): " + s;
    };
    // A value cut to 254 characters would name another file: refused, by key
    // and limit, before anything is opened.
    auto toolong = [](const std::string& key) {
        return [key](const std::string& s, const std::string&) {
            return "Ayar dosyasındaki " + key +
                   " değeri çok uzun: en çok 254 karakter okunabilir, daha uzunu kesilir ve başka bir şeyi "
                   "gösterir. Değeri kısaltın (" +
                   s + ")";
        };
    };
    // A '}' missing in the odbc value: refused by its position, and the
    // password that the braces took in is shown nowhere.
    auto odbcrefused = [](std::size_t position, const std::string& fault) {
        return [position, fault](const std::string&, const std::string&) {
            return "odbc ayarı: Bağlantı dizesi okunamadı: " + std::to_string(position) + ". karakterde " + fault;
        };
    };
    return {
        {"Missing", [](const std::string&) { return std::string(); }, 2,
         [](const std::string& s, const std::string&) { return "Ayar dosyası bulunamadı: " + s; }},
        {"Empty", rawsettings([](const std::string&) { return std::string(); }), 2, novalue},
        {"TenMegabytes", rawsettings([](const std::string& db) {
             return "[eski]\r\n" + repeated("anahtar=deger; eski bir ayar\r\n", 10 << 20) +
                    "[ayar]\r\nveritabani=1\r\nip=" + db + "\r\n";
         }),
         0, done},
        // The length of a value comes back in 16 bits, as on Windows: 10 MiB
        // reads as nothing, 300 characters more as their first 254. Both are
        // seen to be cut, and refused.
        {"TenMegabyteValue",
         [](const std::string& folder) {
             writefile(settingsin(folder), "[ayar]\r\nveritabani=1\r\nip=" + std::string(10 << 20, 'a') + "\r\n");
             return std::string();
         },
         2, toolong("ip")},
        {"TenMegabyteAnd300CharacterValue",
         [](const std::string& folder) {
             std::string ip = std::string((10 << 20) + 300, 'a');
             writefile(settingsin(folder), "[ayar]\r\nveritabani=1\r\nip=" + ip + "\r\n");
             return ip;
         },
         2, toolong("ip")},
        {"BinaryGarbage", rawsettings([](const std::string&) { return randombytes(1 << 16); }), 2, novalue},
        // As on Windows, the mark spoils the first line: its section is lost.
        {"Utf8ByteOrderMark",
         rawsettings([](const std::string& db) { return "\xEF\xBB\xBF[ayar]\r\nveritabani=1\r\nip=" + db + "\r\n"; }),
         2, novalue},
        {"Utf8ByteOrderMarkOnALineOfItsOwn", rawsettings([](const std::string& db) {
             return "\xEF\xBB\xBF\r\n[ayar]\r\nveritabani=1\r\nip=" + db + "\r\n";
         }),
         0, done},
        {"CarriageReturnOnlyLines",
         rawsettings([](const std::string& db) { return "[ayar]\rveritabani=1\rip=" + db + "\r"; }), 0, done},
        {"Windows1254InEveryValue",
         [](const std::string& folder) {
             std::string db = folder + "/dükkân ŞĞİ çöü ı.db";
             makeshop(db);
             writesettings(settingsin(folder), {{"veritabani", "1"},
                                                {"ip", db},
                                                {"jetsifre", "şifreĞÜİ"},
                                                {"sqladi", "MERKEZ-ŞUBE"},
                                                {"sqldata", "DÜKKÂN"},
                                                {"sqlkullanici", "kasa-İş"},
                                                {"sqlsifre", "şİfre"}});
             return db;
         },
         0, done},
        {"EngineNotANumber",
         [](const std::string& folder) {
             writesettings(settingsin(folder), {{"veritabani", "İKİ"}, {"ip", folder + "/dukkan.db"}});
             return std::string();
         },
         2,
         [](const std::string& s, const std::string&) { return "veritabani ayarı bir sayı değil: 'İKİ' (" + s + ")"; }},
        {"SignInModeNotANumber",
         [](const std::string& folder) {
             writesettings(settingsin(folder), {{"veritabani", "0"},
                                                {"sqladi", "127.0.0.1"},
                                                {"port", std::to_string(refusedport())},
                                                {"sqldata", "dukkan"},
                                                {"sql_baglanti_sekli", "evet"},
                                                {"sqlkullanici", "kasa"},
                                                {"sqlsifre", sqlpassword},
                                                {"sqlsurucu", "FreeTDS"}});
             return std::string();
         },
         2,
         [](const std::string&, const std::string&) {
             return std::string("Veritabanına bağlanılamadı: sql_baglanti_sekli ayarı bir sayı değil: 'evet'");
         }},
        // Special files in place of the settings file: refused by name, never opened.
        {"Fifo",
         [](const std::string& folder) {
             if (mkfifo(settingsin(folder).c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
             return std::string();
         },
         2, notafile},
        {"LinkToDevZero",
         [](const std::string& folder) {
             std::filesystem::create_symlink("/dev/zero", settingsin(folder));
             return std::string();
         },
         2, notafile},
        {"LinkToAProcFile",
         [](const std::string& folder) {
             std::filesystem::create_symlink("/proc/self/status", settingsin(folder));
             return std::string();
         },
         2, notafile},
        // Past 16 MiB a settings file is not read; the message gives its size.
        {"SeventeenMegabytes", rawsettings([](const std::string& db) {
             return "[ayar]\r\nveritabani=1\r\nip=" + db + "\r\n" + std::string((17 << 20) - db.size() - 27, ';');
         }),
         2,
         [](const std::string& s, const std::string&) {
             return "Ayar dosyası çok büyük: " + s + " (" + std::to_string(17 << 20) +
                    " bayt; en çok 16777216 bayt okunur)";
         }},
        {"PathOf254Characters", [](const std::string& f) { return jetworld(f, pathoflength(f, 254)); }, 0, done},
        // The first 254 characters of these paths name a database that exists.
        {"PathOf255Characters",
         [](const std::string& f) {
             std::string path = pathoflength(f, 255);
             makeshop(path.substr(0, 254));
             return jetworld(f, path);
         },
         2, toolong("ip")},
        {"PathOf300Characters", [](const std::string& f) { return jetworld(f, pathoflength(f, 300)); }, 2,
         toolong("ip")},
        {"SqlPasswordOf255Characters",
         [](const std::string& f) {
             std::string db = jetworld(f);
             writesettings(settingsin(f),
                           {{"veritabani", "1"}, {"ip", db}, {"sqlsifre", sqlpassword + std::string(255, 'p')}});
             return db;
         },
         2, toolong("sqlsifre")},
        {"OdbcDriverTakesInThePassword",
         [](const std::string& f) {
             std::string db = jetworld(f);
             writesettings(settingsin(f), {{"veritabani", "1"},
                                           {"ip", db},
                                           {"odbc", "Driver={SQLite3;Database=" + db + ";PWD=" + sqlpassword + "}"}});
             return db;
         },
         2, odbcrefused(1, "başlayan Driver değerinde ';' ya da '=' var")},
        {"OdbcPasswordBraceNotClosed",
         [](const std::string& f) {
             std::string db = jetworld(f);
             writesettings(
                 settingsin(f),
                 {{"veritabani", "1"}, {"ip", db}, {"odbc", "DSN=kasa;PWD={" + sqlpassword + ";Database=" + db}});
             return db;
         },
         2, odbcrefused(14, "açılan küme parantezi kapanmamış")},
        // Nothing in the path can split the driver's string.
        {"SemicolonQuotesBracesEqualsAndBlanksInThePath",
         [](const std::string& f) { return jetworld(f, f + "/ a;b\"c'd{e}f=g %h?#.db"); }, 0, done},
    };
}

class SettingsFile : public FaultTest<::testing::TestWithParam<SettingsCase>> {};

// A case that changes rows gives each front end a world of its own, so that both
// find the rates to change; one that changes nothing lets both meet the same
// settings file, and the reason that names its path.
TEST_P(SettingsFile, ReadsAsWindowsWouldOrSaysWhy) {
    const SettingsCase& c = GetParam();
    bool changes = c.status == 0;
    std::string windowfolder = world("window");
    std::string headlessfolder = changes ? world("headless") : windowfolder;
    std::string windowdb = c.make(windowfolder);
    std::string headlessdb = changes ? c.make(headlessfolder) : windowdb;
    std::error_code ignored;  // a name longer than the system allows is no file either
    bool hasdb = std::filesystem::is_regular_file(windowdb, ignored);
    std::string expected = changes ? afterchange(dumpdb(windowdb)) : "";
    auto before = snapshot(dir.file(""));

    Seen seen = runboth(settingsin(windowfolder), settingsin(headlessfolder), Order::oneafteranother);

    expectreport(seen, c.status, c.reason(settingsin(windowfolder), windowdb));
    if (c.asks) expectjetquestion(seen);
    if (changes) {
        ASSERT_TRUE(hasdb);
        EXPECT_EQ(dumpdb(windowdb), expected);
        EXPECT_EQ(dumpdb(headlessdb), expected);
    } else {
        expectnothingchanged(seen);
        EXPECT_EQ(snapshot(dir.file("")), before);
    }
    expectnosecret(seen, passwords);
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsFile, ::testing::ValuesIn(settingscases()), hizlikdv::testing::RowName());

// The file is written in the ANSI code page: the bytes of the Turkish letters are
// those of Windows-1254, which the program reads back as the same letters.
TEST(SettingsBytes, TurkishLettersAreWrittenInWindows1254) {
    TempDir dir;
    writesettings(dir.file("PELTA.dll"), {{"sqladi", "ŞĞİışğüöçÜÖÇ"}});
    EXPECT_EQ(readfile(dir.file("PELTA.dll")), "[ayar]\r\nsqladi=\xDE\xD0\xDD\xFD\xFE\xF0\xFC\xF6\xE7\xDC\xD6\xC7\r\n");
}

// ---- SQL Server values, shown through the ODBC string that they give ----

struct ValuesCase {
    std::string name;
    std::string value;  // each of sqladi, sqldata, sqlkullanici and sqlsifre: this, then a letter of its own
    std::string driver;
};

// How much of a value the settings file gives back.
constexpr std::size_t readable = 254;

void PrintTo(const ValuesCase& row, std::ostream* out) { *out << row.name; }

// A driver that is not installed: the open fails in the driver manager at once,
// while the string is built as for any SQL Server driver.
const std::string otherdriver = "ODBC Driver 18 for SQL Server";

std::vector<ValuesCase> valuescases() {
    return {
        {"SpecialCharacters", "a;b\"c'd{e}}f=g  h;", otherdriver},
        {"SpecialCharactersWithFreeTds", "a;b\"c'd{e=f  g;", "FreeTDS"},
        {"LeadingBraceWithFreeTds", "{ab=c", "FreeTDS"},
        {"Windows1254", "ŞĞİışğüöçÜÖÇ", otherdriver},
        {"Length254", std::string(253, 'x'), otherdriver},
    };
}

class SqlServerValues : public FaultTest<::testing::TestWithParam<ValuesCase>> {};

// What the window shows, what --apply prints, and the ODBC string that the
// settings give: every value whole (as far as the settings file gives it back) in
// its own keyword, and no keyword more.
TEST_P(SqlServerValues, ReachTheConnectionStringWhole) {
    const ValuesCase& c = GetParam();
    std::string settings = dir.file("PELTA.dll");
    // FreeTDS gets a port that refuses at once; the server name stays plain, as a
    // name with these characters would go to the name service.
    bool freetds = c.driver == "FreeTDS";
    std::string sqladi = freetds ? "127.0.0.1" : c.value + "S";
    std::string port = freetds ? std::to_string(refusedport()) : "1433";
    writesettings(settings, {{"veritabani", "0"},
                             {"sqladi", sqladi},
                             {"port", port},
                             {"sqldata", c.value + "D"},
                             {"sql_baglanti_sekli", "1"},
                             {"sqlkullanici", c.value + "U"},
                             {"sqlsifre", c.value + "P"},
                             {"sqlsurucu", c.driver}});
    auto kept = [](const std::string& value) { return value.substr(0, readable); };

    Seen seen = runboth(settings, settings, Order::oneafteranother);
    expectreport(seen, 2, "Veritabanına bağlanılamadı: ");
    expectnosecret(seen, {c.value + "P", kept(c.value + "P")});

    // The same settings once more, to look at the string that the failed open left.
    ScriptedUi ui;
    ayarmodul::NamedFile location(settings);
    ASSERT_TRUE(connection::opendatabase(ui, location).has_value());
    std::string odbc = database::translate(connection::conn->connectionstring(), {"", c.driver});
    if (odbc.size() < 200) std::cout << "[ odbc     ] " << odbc << "\n";
    std::vector<database::Keyword> keywords = database::parseodbc(odbc);
    std::vector<std::string> names;
    for (const auto& keyword : keywords) names.push_back(keyword.name);
    std::vector<std::string> expectednames = {"Driver", "Server", "Database", "UID", "PWD"};
    if (freetds) expectednames.push_back("TDS_Version");
    EXPECT_EQ(names, expectednames);
    EXPECT_EQ(database::keywordvalue(keywords, "Driver"), c.driver);
    EXPECT_EQ(database::keywordvalue(keywords, "Server"), kept(sqladi) + "," + port);
    EXPECT_EQ(database::keywordvalue(keywords, "Database"), kept(c.value + "D"));
    EXPECT_EQ(database::keywordvalue(keywords, "UID"), kept(c.value + "U"));
    EXPECT_EQ(database::keywordvalue(keywords, "PWD"), kept(c.value + "P"));
}

INSTANTIATE_TEST_SUITE_P(Faults, SqlServerValues, ::testing::ValuesIn(valuescases()), hizlikdv::testing::RowName());

// FreeTDS ends a braced value at the first "};" and has no way to write a '}'
// inside one: a value holding both ';' and '}' cannot reach it whole, and the
// user is told which one, without its text.
TEST(SqlServerValuesForFreeTds, SemicolonWithClosingBraceIsRefusedByName) {
    freshstart();
    TempDir dir;
    std::string settings = dir.file("PELTA.dll");
    const std::string password = "P;a}b";
    writesettings(settings, {{"veritabani", "0"},
                             {"sqladi", "127.0.0.1"},
                             {"port", std::to_string(refusedport())},
                             {"sqldata", "dukkan"},
                             {"sql_baglanti_sekli", "1"},
                             {"sqlkullanici", "kasa"},
                             {"sqlsifre", password},
                             {"sqlsurucu", "FreeTDS"}});
    Seen seen = runboth(settings, settings, Order::oneafteranother);
    expectreport(seen, 2, "Veritabanına bağlanılamadı: FreeTDS sürücüsü bu PWD değerini alamaz (';' ve '}' birlikte)");
    expectnosecret(seen, {password});
}

}  // namespace
}  // namespace hizlikdv::testing
