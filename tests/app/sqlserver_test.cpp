// Clicks on the SQL Server path against the suite's TDS peer, on both builds:
// FreeTDS on Linux, and under Wine the default driver name "SQL Server", which
// the tests' ODBC configuration gives to FreeTDS of the host.
#include "app/databasename.h"
#include "app/rates.h"
#include "app/texts.h"
#include "platform/fspath.h"

#include "support/scriptedfrontend.h"

#include "support/freshstart.h"
#include "support/keptlines.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tdspeer.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hizlikdv::testing {
namespace {

const std::string password = "TdsPeerSifresi-5R";

// The settings of a shop that signs in to the peer with a login.
std::string peersettings(const TempDir& dir, const TdsPeer& peer) {
    std::string path = dir.file("PELTA.dll");
    writesettings(path, {{"veritabani", "2"},
                         {"sqladi", "127.0.0.1"},
                         {"port", std::to_string(peer.port())},
                         {"sqldata", "dukkan"},
                         {"sql_baglanti_sekli", "1"},
                         {"sqlkullanici", "kasa"},
                         {"sqlsifre", password}});
    return path;
}

class SqlServerClick : public ::testing::Test {
protected:
    void SetUp() override { freshstart(); }
    void TearDown() override { freshstart(); }

    TempDir dir;
    std::string shop = dir.file("dukkan.db");
};

// The window keeps its server connection: a second click cannot set a new
// string on it, runs the statements on it all the same, and says so in a note.
TEST_F(SqlServerClick, SecondClickRunsOnTheOpenConnectionWithANote) {
    makeshopdb(shop, {"'8'", "'18'"}, {"'8'", "'18'", "'18'"});
    TdsPeerOptions options;
    options.databases = {{"dukkan", shop}};
    options.password = password;
    TdsPeer peer(options, dir.file("peer.log"));
    ayarmodul::NamedFile settings(peersettings(dir, peer));
    ScriptedUi ui;

    sessionclick(ui, settings);
    const std::string firstjournal = endboxjournal(settings.build());
    sqliteexec(shop, "INSERT INTO urunler (ad, kdv) VALUES ('yeni', '8')");
    sessionclick(ui, settings);

    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text,
              "İŞLEMİNİZ YAPILDI\n\nÜrün grupları (grub): %8 → %10, 1 kayıt\n"
              "Ürün grupları (grub): %18 → %20, 1 kayıt\nÜrünler (urunler): %8 → %10, 1 kayıt\n"
              "Ürünler (urunler): %18 → %20, 2 kayıt\n" +
                  firstjournal + "\nVeritabanı: " + app::databasename(database::readsettings(settings)));
    const std::string& second = ui.shown[1].text;
    EXPECT_EQ(second.rfind("İŞLEMİNİZ YAPILDI\n\nÜrün grupları (grub): %8 → %10, 0 kayıt\n"
                           "Ürün grupları (grub): %18 → %20, 0 kayıt\nÜrünler (urunler): %8 → %10, 1 kayıt\n"
                           "Ürünler (urunler): %18 → %20, 0 kayıt\n"
                           "Not: Ayarlardaki bağlantı açılamadı, önceki bağlantı kullanıldı: ",
                           0),
              0u)
        << second;
    EXPECT_EQ(second.find(password), std::string::npos);
    // The second change on the kept connection has its own journal too.
    ASSERT_EQ(journalsbeside(settings.build()).size(), 2u);
    EXPECT_NE(second.find(platform::utf8path(journalsbeside(settings.build())[1])), std::string::npos) << second;
    EXPECT_EQ(peer.events("login").size(), 1u);
    // Each click: the four statements, then, reading only, the count of the
    // rows that they left.
    std::vector<std::string> twice, statements;
    for (int click = 0; click < 2; ++click)
        for (std::size_t step = 0; step < rates::stepcount; ++step) twice.push_back(rates::statement(step));
    for (const std::string& batch : peer.batches())
        if (batch.rfind("SELECT ", 0) != 0) statements.push_back(batch);
    EXPECT_EQ(statements, twice);
    for (const auto& event : peer.events("batch")) EXPECT_EQ(event.connection, 1);
    EXPECT_EQ(kdvcolumn(shop, "urunler"), (std::vector<std::string>{"text:10", "text:20", "text:20", "text:10"}));
}

// The line drops while the third step's COMMIT is on its way, after the peer
// applied it or before: the window cannot tell which, and its end box says so.
struct LostCommitCase {
    std::string name;
    bool applied;
    std::vector<std::string> urunler;  // kdv afterwards
};

void PrintTo(const LostCommitCase& row, std::ostream* out) { *out << row.name; }

class SqlServerLostCommit : public SqlServerClick, public ::testing::WithParamInterface<LostCommitCase> {};

TEST_P(SqlServerLostCommit, EndBoxSaysTheOutcomeIsUnknownAndPointsToThePreview) {
    const LostCommitCase& c = GetParam();
    makeshopdb(shop, {"'8'", "'18'"}, {"'8'", "'18'"});
    TdsPeerOptions options;
    options.databases = {{"dukkan", shop}};
    options.password = password;
    options.dropatcommit = 3;
    options.dropafterapplying = c.applied;
    TdsPeer peer(options, dir.file("peer.log"));
    ayarmodul::NamedFile settings(peersettings(dir, peer));
    ScriptedUi ui;

    sessionclick(ui, settings);

    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& text = ui.shown[0].text;
    EXPECT_EQ(ui.shown[0].style, platform::style::ok + platform::style::critical);
    EXPECT_EQ(text.rfind("İŞLEMİN SONUCU BİLİNMİYOR\n\nÜrün grupları (grub): %8 → %10, 1 kayıt\n"
                         "Ürün grupları (grub): %18 → %20, 1 kayıt\n"
                         "Ürünler (urunler): %8 → %10, sonucu bilinmiyor: ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("Ürünler (urunler): %18 → %20, hata: Çalıştırılmadı"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("\"") + texts::previewtitle + "\" ile bakın"), std::string::npos) << text;
    EXPECT_EQ(peer.events("drop").size(), 1u);
    EXPECT_EQ(kdvcolumn(shop, "grub"), (std::vector<std::string>{"text:10", "text:20"}));
    EXPECT_EQ(kdvcolumn(shop, "urunler"), c.urunler);
}

INSTANTIATE_TEST_SUITE_P(Peer, SqlServerLostCommit,
                         ::testing::Values(LostCommitCase{"DroppedAfterTheCommit", true, {"text:10", "text:18"}},
                                           LostCommitCase{"DroppedBeforeTheCommit", false, {"text:8", "text:18"}}),
                         RowName());

}  // namespace
}  // namespace hizlikdv::testing
