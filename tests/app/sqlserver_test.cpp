// Clicks on the SQL Server path against the suite's TDS peer, on both builds:
// FreeTDS on Linux, and under Wine the default driver name "SQL Server", which
// the tests' ODBC configuration gives to FreeTDS of the host.
#include "app/databasename.h"
#include "app/rates.h"
#include "app/session.h"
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

#include <algorithm>
#include <map>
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

// The change and then "Geri al" through the window's session, on the server
// path: each step goes back in UPDATEs that name their rows by keys bound as
// parameters, many rows to a statement, and the database ends as it began.
TEST_F(SqlServerClick, UndoSendsBoundKeysInBatchesAndGivesTheTableBack) {
    // 600 rows at 18 take two statements; the near misses, NULL and the rows
    // already at 10 and 20 were never changed and must stay as they are.
    sqliteexec(shop,
               "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT, fiyat REAL);"
               "INSERT INTO grub VALUES (1, 'a', '8'), (2, 'b', '18'), (3, 'c', '10'), (4, 'd', ' 8');"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
               "INSERT INTO urunler SELECT i, 'ürün ' || i, '18', i * 1.5 FROM n;"
               "INSERT INTO urunler VALUES (1001, 'çay', '8', 2), (1002, 'su', NULL, 1), (1003, 'tuz', '20', 3),"
               " (1004, 'un', '18 ', 4), (1005, 'yağ', '8', NULL);");
    const std::string before = dumpdb(shop);
    TdsPeerOptions options;
    options.databases = {{"dukkan", shop}};
    options.password = password;
    TdsPeer peer(options, dir.file("peer.log"));
    ayarmodul::NamedFile settings(peersettings(dir, peer));
    ScriptedUi ui;
    ScriptedFrontend window;
    app::Session session(ui, settings, window);

    ui.answers = {platform::answer::ok, platform::answer::yes};
    session.click();
    ASSERT_NE(dumpdb(shop), before);
    const std::size_t changecalls = peer.calls().size();
    session.undo();

    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[1].style, platform::style::yesno + platform::style::question);
    EXPECT_NE(ui.shown[1].text.find("Geri alınacak kayıt: 604\n"), std::string::npos) << ui.shown[1].text;
    EXPECT_NE(ui.shown[1].text.find("Veritabanı: SQL Server: 127.0.0.1," + std::to_string(peer.port()) +
                                    ", veritabanı dukkan"),
              std::string::npos)
        << ui.shown[1].text;
    EXPECT_EQ(ui.shown[2].style, platform::style::ok + platform::style::information);
    EXPECT_EQ(ui.shown[2].text.rfind("Değişiklik geri alındı.\n\n"
                                     "Ürün grupları (grub): %10 → %8, 1 kayıt geri alındı\n"
                                     "Ürün grupları (grub): %20 → %18, 1 kayıt geri alındı\n"
                                     "Ürünler (urunler): %10 → %8, 2 kayıt geri alındı\n"
                                     "Ürünler (urunler): %20 → %18, 600 kayıt geri alındı\n",
                                     0),
              0u)
        << ui.shown[2].text;
    EXPECT_EQ(dumpdb(shop), before);

    // No SQL text of the undo holds a key: every UPDATE came with its keys
    // bound, as many markers as values, the step's rows in as few statements
    // as the batch allows, in the reverse order of the steps.
    for (const std::string& batch : peer.batches()) {
        EXPECT_EQ(batch.find("SET kdv = '8'"), std::string::npos) << batch;
        EXPECT_EQ(batch.find("SET kdv = '18'"), std::string::npos) << batch;
    }
    const std::vector<PeerCall> calls = peer.calls();
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> bound;  // the undo's statement's head: the keys bound
    for (std::size_t i = changecalls; i < calls.size(); ++i) {
        const PeerCall& call = calls[i];
        if (call.statement.rfind("UPDATE ", 0) != 0) continue;
        // The peer names itself as no engine that the program knows, so the
        // key's name comes in standard double quotes.
        const std::size_t in = call.statement.find(" AND \"id\" IN (");
        ASSERT_NE(in, std::string::npos) << call.statement;
        const std::string head = call.statement.substr(0, in);
        order.push_back(head);
        std::string markers;
        for (std::size_t p = 1; p <= call.parameters.size(); ++p)
            markers += (p > 1 ? ", @P" : "@P") + std::to_string(p);
        EXPECT_EQ(call.statement.substr(in), " AND \"id\" IN (" + markers + ")") << call.statement;
        for (std::size_t p = 0; p < call.parameters.size(); ++p) {
            const std::string name = "@P" + std::to_string(p + 1) + "=";
            ASSERT_EQ(call.parameters[p].rfind(name, 0), 0u) << call.parameters[p];
            bound[head].push_back(call.parameters[p].substr(name.size()));
        }
    }
    const std::string urunler18 = "UPDATE urunler SET kdv = '18' WHERE kdv = '20'";
    const std::string urunler8 = "UPDATE urunler SET kdv = '8' WHERE kdv = '10'";
    const std::string grub18 = "UPDATE grub SET kdv = '18' WHERE kdv = '20'";
    const std::string grub8 = "UPDATE grub SET kdv = '8' WHERE kdv = '10'";
    EXPECT_EQ(order, (std::vector<std::string>{urunler18, urunler18, urunler8, grub18, grub8}));
    std::vector<std::string> six(600);
    for (std::size_t i = 0; i < six.size(); ++i) six[i] = std::to_string(i + 1);
    std::sort(six.begin(), six.end());
    std::sort(bound[urunler18].begin(), bound[urunler18].end());
    EXPECT_EQ(bound[urunler18], six);
    EXPECT_EQ(bound[urunler8], (std::vector<std::string>{"1001", "1005"}));
    EXPECT_EQ(bound[grub18], (std::vector<std::string>{"2"}));
    EXPECT_EQ(bound[grub8], (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace hizlikdv::testing
