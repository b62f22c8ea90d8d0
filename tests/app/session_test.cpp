// Every road of a click and of a preview through the change session, with a
// scripted window in place of either front end, on real SQLite files through
// the real ODBC driver. Each front end's own tests take one of these roads
// through the real window.
#include "app/session.h"

#include "app/texts.h"
#include "app/undo.h"
#include "app/undobox.h"
#include "platform/uiservices.h"
#include "support/freshstart.h"
#include "support/keptlines.h"
#include "support/rowname.h"
#include "support/scriptedfrontend.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/smalldisk.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::testing {
namespace {

using platform::answer::no;
using platform::answer::yes;
namespace style = platform::style;

const std::vector<std::string> unchanged = {"text:8", "text:18"};
const std::vector<std::string> changed = {"text:10", "text:20"};

// The world of one road: a settings file, a shop database, and what a user does.
struct World {
    TempDir dir;
    std::string settingspath = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
    ScriptedUi ui;
    ScriptedFrontend window;
    ayarmodul::NamedFile settings{settingspath};
    app::Session session{ui, settings, window};
    std::unique_ptr<SqliteLock> lock;  // another program's write lock, while it lasts

    void shop(const std::vector<std::string>& grub = {"'8'", "'18'"}, bool withgrub = true) {
        makeshopdb(db, grub, {"'8'", "'18'"}, withgrub);
        writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}});
    }
    // Another program's write lock. It would stop the copy of the database file
    // first, whose roads are tested on their own: without one here.
    void locked() {
        writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}, {"yedek", "0"}});
        lock = std::make_unique<SqliteLock>(db);
    }
    void unlock() { lock.reset(); }
};

// What the user met on a road.
struct Expected {
    std::vector<int> boxes;          // the style of each box, in order
    std::string last;                // a part of the last box's text
    std::optional<bool> settings;    // the dialog: nothing, or opened empty (true) or with the file's values
    bool ended = false;              // the program ended
    std::vector<std::string> after;  // urunler's kdv afterwards; not looked at when empty
};

struct Road {
    const char* name;
    std::function<void(World&)> setup;
    std::deque<int> answers;
    std::function<void(World&)> act;  // what the user does; a click when empty
    Expected expected;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class Roads : public FreshStartTest, public ::testing::WithParamInterface<Road> {};

TEST_P(Roads, GoAsTheShopOwnerMeetsThem) {
    const Road& road = GetParam();
    World world;
    road.setup(world);
    world.ui.answers = road.answers;
    bool ended = false;
    try {
        if (road.act)
            road.act(world);
        else
            world.session.click();
    } catch (const ProgramEnded&) {
        ended = true;
    }
    world.unlock();
    const Expected& expected = road.expected;
    EXPECT_EQ(ended, expected.ended);
    std::vector<int> styles;
    for (const auto& box : world.ui.shown) styles.push_back(box.style);
    EXPECT_EQ(styles, expected.boxes);
    if (!expected.last.empty() && !world.ui.shown.empty()) {
        EXPECT_NE(world.ui.shown.back().text.find(expected.last), std::string::npos) << world.ui.shown.back().text;
    }
    EXPECT_EQ(world.window.settings.has_value(), expected.settings.has_value());
    if (world.window.settings && expected.settings) {
        EXPECT_EQ(world.window.settings->empty, *expected.settings);
    }
    if (!expected.after.empty()) {
        EXPECT_EQ(kdvcolumn(world.db, "urunler"), expected.after);
    }
    // sikistir always comes back, however the road ended.
    EXPECT_FALSE(world.session.busy());
    const auto& events = world.window.events;
    EXPECT_EQ(std::count(events.begin(), events.end(), "busy"), std::count(events.begin(), events.end(), "idle"));
}

constexpr int endok = style::ok + style::information;
constexpr int endfailed = style::ok + style::critical;
constexpr int endstopped = style::ok + style::warning;
constexpr int question = style::yesno + style::question;

// The owner presses Durdur (or KAPAT, or the window goes) once the progress
// window is up, which the lock makes sure of.
std::function<void(World&)> once(std::function<void(World&)> doing) {
    return [doing](World& world) {
        world.window.onprogress = [&world, doing] { doing(world); };
        world.session.click();
    };
}

INSTANTIATE_TEST_SUITE_P(
    Session, Roads,
    ::testing::Values(Road{"NoSettingsFileMadeNow",
                           [](World&) {},
                           {yes},
                           {},
                           {{style::yesno + style::critical}, texts::createquestion, true, false, {}}},
                      Road{"NoSettingsFileLeftAlone",
                           [](World&) {},
                           {no},
                           {},
                           {{style::yesno + style::critical}, "PELTA.dll", std::nullopt, false, {}}},
                      Road{"NotConnectedYesOpensTheSettingsWithoutASecondBox",
                           [](World& w) {
                               writesettings(w.settingspath, {{"veritabani", "1"}, {"ip", w.dir.file("yok.db")}});
                           },
                           {yes},
                           {},
                           {{question}, "yok.db", false, false, {}}},
                      Road{"NotConnectedNoEndsTheProgram",
                           [](World& w) {
                               writesettings(w.settingspath, {{"veritabani", "1"}, {"ip", w.dir.file("yok.db")}});
                           },
                           {no},
                           {},
                           {{question}, "yok.db", std::nullopt, true, {}}},
                      // A preview changes nothing: its No goes back to the window, which
                      // shows no preview.
                      Road{"PreviewNotConnectedNoGoesBackToTheWindow",
                           [](World& w) {
                               writesettings(w.settingspath, {{"veritabani", "1"}, {"ip", w.dir.file("yok.db")}});
                           },
                           {no},
                           [](World& w) {
                               w.session.preview();
                               EXPECT_EQ(w.window.events, (std::vector<std::string>{"busy", "idle"}));
                           },
                           {{question}, "yok.db", std::nullopt, false, {}}},
                      Road{"PreviewNotConnectedYesOpensTheSettings",
                           [](World& w) {
                               writesettings(w.settingspath, {{"veritabani", "1"}, {"ip", w.dir.file("yok.db")}});
                           },
                           {yes},
                           [](World& w) { w.session.preview(); },
                           {{question}, "yok.db", false, false, {}}},
                      Road{"DoneWithChanges",
                           [](World& w) { w.shop(); },
                           {},
                           {},
                           {{endok}, "İŞLEMİNİZ YAPILDI", std::nullopt, false, changed}},
                      Road{"DoneWithNothingLeft",
                           [](World& w) {
                               makeshopdb(w.db, {"'10'"}, {"'20'"});
                               writesettings(w.settingspath, {{"veritabani", "1"}, {"ip", w.db}});
                           },
                           {},
                           {},
                           {{endok}, texts::nothingleft, std::nullopt, false, {"text:20"}}},
                      Road{"SomeStepsFailed",
                           [](World& w) { w.shop({}, false); },
                           {},
                           {},
                           {{endfailed}, "İŞLEM TAMAMLANAMADI", std::nullopt, false, changed}},
                      Road{"AllStepsFailed",
                           [](World& w) {
                               sqliteexec(w.db, "CREATE TABLE baska (x)");
                               writesettings(w.settingspath, {{"veritabani", "1"}, {"ip", w.db}});
                           },
                           {},
                           {},
                           {{endfailed}, "Hiçbir kayıt değiştirilmedi.", std::nullopt, false, {}}},
                      Road{"StoppedWithDurdur",
                           [](World& w) {
                               w.shop();
                               w.locked();
                           },
                           {},
                           once([](World& w) { w.session.stop(); }),
                           {{endstopped}, "İŞLEM DURDURULDU", std::nullopt, false, unchanged}},
                      Road{"InterruptedWhenTheWindowGoes",
                           [](World& w) {
                               w.shop();
                               w.locked();
                           },
                           {},
                           once([](World& w) { w.window.leave = true; }),
                           {{}, "", std::nullopt, false, unchanged}},
                      Road{"KapatDuringARunYesStopsAndEnds",
                           [](World& w) {
                               w.shop();
                               w.locked();
                           },
                           {yes},
                           once([](World& w) { w.session.close(); }),
                           {{question}, texts::closequestion, std::nullopt, true, unchanged}},
                      Road{"KapatDuringARunNoGoesOn",
                           [](World& w) {
                               w.shop();
                               w.locked();
                           },
                           {no},
                           once([](World& w) {
                               w.session.close();
                               w.unlock();
                           }),
                           {{question, endok}, "İŞLEMİNİZ YAPILDI", std::nullopt, false, changed}},
                      Road{"SecondClickWhileRunningDoesNothing",
                           [](World& w) {
                               w.shop();
                               w.locked();
                           },
                           {},
                           once([](World& w) {
                               w.session.click();
                               w.unlock();
                           }),
                           {{endok}, "İŞLEMİNİZ YAPILDI", std::nullopt, false, changed}},
                      Road{"KapatWithNoRunEndsAtOnce",
                           [](World& w) { w.shop(); },
                           {},
                           [](World& w) { w.session.close(); },
                           {{}, "", std::nullopt, true, {}}},
                      // "Geri al" after a change: asked first, then the rows go back.
                      Road{"UndoTakesTheChangeBack",
                           [](World& w) { w.shop(); },
                           {1, yes},
                           [](World& w) {
                               w.session.click();
                               w.session.undo();
                           },
                           {{endok, question, endok},
                            "Değişiklik geri alındı.\n\nÜrün grupları (grub): %10 → %8, 1 kayıt geri alındı\n",
                            std::nullopt,
                            false,
                            unchanged}},
                      // A row changed by hand after the change keeps its new value, and
                      // the end box names it.
                      Road{"UndoLeavesAHandEditAloneAndSaysSo",
                           [](World& w) { w.shop(); },
                           {1, yes},
                           [](World& w) {
                               w.session.click();
                               sqliteexec(w.db, "UPDATE urunler SET kdv = '25' WHERE kdv = '20'");
                               w.session.undo();
                           },
                           {{endok, question, endok},
                            "Ürünler (urunler): %20 → %18, 0 kayıt geri alındı, 1 kayda dokunulmadı (değişiklikten "
                            "sonra elle değiştirilmiş)\n    id 2: şimdi '25'\n",
                            std::nullopt,
                            false,
                            {"text:8", "text:25"}}},
                      Road{"UndoAnsweredNoChangesNothing",
                           [](World& w) { w.shop(); },
                           {1, no},
                           [](World& w) {
                               w.session.click();
                               w.session.undo();
                           },
                           {{endok, question}, texts::undoquestion, std::nullopt, false, changed}},
                      Road{"UndoWithNothingToTakeBack",
                           [](World& w) { w.shop(); },
                           {},
                           [](World& w) { w.session.undo(); },
                           {{endok}, "Geri alınacak bir değişiklik yok", std::nullopt, false, unchanged}}),
    RowName{});

class SessionDetails : public FreshStartTest {
protected:
    World world;
};

#ifndef _WIN32
// A disk without room for the copy of the database file: the owner is asked
// whether to go on without one; No changes nothing, Yes makes the change and
// its box says that no copy was made.
TEST(SessionCopy, NoRoomForTheCopyIsTheOwnersCall) {
    for (const int answer : {no, yes}) {
        World world;
        SmallDisk disk(world.dir.path() / "disk");
        if (!disk.mounted()) GTEST_SKIP() << "a tmpfs mount needs root; the CI runs this as root";
        world.db = world.dir.file("disk/dukkan.db");
        world.shop();
        world.ui.answers = {answer};
        world.session.click();
        ASSERT_EQ(world.ui.shown.size(), 2u);
        EXPECT_EQ(world.ui.shown[0].style, style::yesno + style::warning);
        EXPECT_NE(world.ui.shown[0].text.find(texts::nobackupquestion), std::string::npos) << world.ui.shown[0].text;
        const std::string& end = world.ui.shown[1].text;
        if (answer == no) {
            EXPECT_NE(end.find("veritabanının yedeği alınamadı"), std::string::npos) << end;
            EXPECT_EQ(kdvcolumn(world.db, "urunler"), unchanged);
        } else {
            EXPECT_NE(end.find("Yedek alınmadı: "), std::string::npos) << end;
            EXPECT_EQ(kdvcolumn(world.db, "urunler"), changed);
        }
    }
}
#endif

// The window lives on while another program holds the database: the preview
// waits for the lock off the window's thread and shows the report once it goes.
// The question before an undo: the change's time as the owner reads it, how
// many rows go back in each table, and the database named once.
TEST_F(SessionDetails, UndoQuestionSaysWhenHowManyAndWhere) {
    world.shop();
    world.ui.answers = {1, no};
    world.session.click();
    const journal::Journal made = undo::find(world.settings, std::nullopt);
    world.session.undo();
    ASSERT_EQ(world.ui.shown.size(), 2u);
    EXPECT_EQ(world.ui.shown[1].text, std::string(texts::undoquestion) +
                                          "\n\nDeğişikliğin zamanı: " + app::ownertime(made.header.time) +
                                          "\nGeri alınacak kayıt: 4\n"
                                          "Ürün grupları (grub): %10 → %8, 1 kayıt\n"
                                          "Ürün grupları (grub): %20 → %18, 1 kayıt\n"
                                          "Ürünler (urunler): %10 → %8, 1 kayıt\n"
                                          "Ürünler (urunler): %20 → %18, 1 kayıt\n"
                                          "\nVeritabanı: " +
                                          world.db);
    EXPECT_NE(app::ownertime(made.header.time), made.header.time);
    EXPECT_EQ(world.ui.shown[1].title, std::optional<std::string>(texts::undotitle));
}

TEST_F(SessionDetails, PreviewOfALockedDatabaseKeepsTheWindowAlive) {
    world.shop();
    world.locked();
    world.window.onwait = [&] {
        if (world.window.waits == 30) world.unlock();
    };
    world.session.preview();
    EXPECT_GE(world.window.waits, 30);
    EXPECT_EQ(world.window.events, (std::vector<std::string>{"busy", "idle", "preview"}));
    EXPECT_NE(world.window.preview.find("urunler 8 -> 10: 1 satır değişecek"), std::string::npos)
        << world.window.preview;
    EXPECT_TRUE(world.ui.shown.empty());
    EXPECT_EQ(kdvcolumn(world.db, "urunler"), unchanged);
}

// Durdur is heard at once: the progress says so, sikistir waits until the step
// has been rolled back, and the cancel is said again until the run ends.
TEST_F(SessionDetails, ProgressNamesTheLockThenTheStop) {
    world.shop();
    world.locked();
    world.window.onprogress = [&] { world.session.stop(); };
    world.session.click();
    ASSERT_FALSE(world.window.progress.empty());
    EXPECT_TRUE(world.window.stoppingshown);
    EXPECT_NE(world.window.progress.back().find(texts::stopping), std::string::npos) << world.window.progress.back();
    EXPECT_EQ(world.window.events, (std::vector<std::string>{"busy", "progress", "hide", "idle"}));
}

// Another program holds the lock while the copy of the database file waits for
// it: Durdur ends the wait. The run stops there with
// nothing changed and no copy left, and asks nothing about going on without one.
TEST_F(SessionDetails, DurdurEndsTheCopysWaitForALock) {
    world.shop();
    world.lock = std::make_unique<SqliteLock>(world.db);
    world.window.onprogress = [&] { world.session.stop(); };
    world.session.click();
    world.unlock();
    ASSERT_EQ(world.ui.shown.size(), 1u);
    EXPECT_EQ(world.ui.shown[0].style, style::ok + style::warning);
    EXPECT_NE(world.ui.shown[0].text.find("İŞLEM DURDURULDU"), std::string::npos) << world.ui.shown[0].text;
    EXPECT_TRUE(world.window.stoppingshown);
    EXPECT_EQ(kdvcolumn(world.db, "urunler"), unchanged);
    for (const auto& entry : std::filesystem::directory_iterator(world.dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".yedek-"), std::string::npos) << entry.path();
}

// The reason why the database could not be reached goes into the settings
// dialog that the Yes opens, and no password is in it.
TEST_F(SessionDetails, SettingsOpenedAfterYesCarryTheReason) {
    writesettings(world.settingspath,
                  {{"veritabani", "1"}, {"ip", world.dir.file("yok.db")}, {"jetsifre", "gizli123"}});
    world.ui.answers = {yes};
    world.session.click();
    ASSERT_TRUE(world.window.settings);
    EXPECT_NE(world.window.settings->reason.find("yok.db"), std::string::npos) << world.window.settings->reason;
    EXPECT_EQ(world.window.settings->reason.find("gizli123"), std::string::npos);
    ASSERT_EQ(world.ui.shown.size(), 1u);
    EXPECT_NE(world.ui.shown[0].text.find(world.window.settings->reason), std::string::npos);
}

// "Bağlantıyı sına" checks the values before it connects, and connects off the
// window's thread.
TEST_F(SessionDetails, TryConnectionValidatesFirstThenAnswers) {
    world.shop();
    app::ConnectionSettings values;
    values.databasefile = true;
    world.session.tryconnection(values);  // no path
    ASSERT_EQ(world.ui.shown.size(), 1u);
    EXPECT_EQ(world.ui.shown[0].style, style::critical);
    EXPECT_EQ(world.ui.shown[0].title, std::string(texts::trybutton));

    values.path = world.db;
    world.session.tryconnection(values);
    ASSERT_EQ(world.ui.shown.size(), 2u);
    EXPECT_EQ(world.ui.shown[1].text, "Bağlantı kuruldu: " + world.db + " — 2 ürün grubu, 2 ürün; 4 kayıt değişecek");
    EXPECT_EQ(world.ui.shown[1].style, style::information);

    // Connected, but not to a shop's database: a warning that names what is missing.
    values.path = world.dir.file("baska.db");
    sqliteexec(values.path, "CREATE TABLE musteri (ad TEXT);");
    world.session.tryconnection(values);
    ASSERT_EQ(world.ui.shown.size(), 3u);
    EXPECT_EQ(world.ui.shown[2].style, style::warning);
    EXPECT_NE(world.ui.shown[2].text.find("Ürünler (urunler) tablosu bulunamadı"), std::string::npos)
        << world.ui.shown[2].text;
}

// The preview and the progress window name the database that the settings
// point at.
TEST_F(SessionDetails, PreviewAndProgressNameTheDatabase) {
    world.shop();
    world.session.preview();
    EXPECT_EQ(world.window.preview.rfind("Veritabanı: " + world.db + "\n\n", 0), 0u) << world.window.preview;
    ASSERT_TRUE(world.window.previewed.has_value());
    EXPECT_EQ(world.window.previewed->summary.front(), "Veritabanı: " + world.db);

    world.locked();
    world.window.onprogress = [&] { world.unlock(); };
    world.session.click();
    ASSERT_FALSE(world.window.progress.empty());
    EXPECT_NE(world.window.progress.front().find("\nVeritabanı: " + world.db + "\n"), std::string::npos)
        << world.window.progress.front();
}

// The end box under the system's text and the counts: the database, then the
// rows that look like 8 or 18 and were left, counted after the steps on their
// connection; a change that found nothing to do says so in one sentence.
struct EndCase {
    const char* name;
    std::vector<std::string> grub, urunler;
    std::string counts;  // what stands between the system's text and the database
    long left;           // the rows left behind
};
void PrintTo(const EndCase& row, std::ostream* out) { *out << row.name; }

class EndBoxes : public FreshStartTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndBoxes, TellWhichDatabaseAndWhatWasLeft) {
    World world;
    makeshopdb(world.db, GetParam().grub, GetParam().urunler);
    writesettings(world.settingspath, {{"veritabani", "1"}, {"ip", world.db}});
    world.session.click();
    ASSERT_EQ(world.ui.shown.size(), 1u);
    // A change that changed rows names its journal; one that changed none keeps none.
    const bool changedrows = GetParam().counts != std::string(texts::nothingleft) + "\n";
    EXPECT_EQ(journalsbeside(world.settingspath).size(), changedrows ? 1u : 0u);
    std::string expected = "İŞLEMİNİZ YAPILDI\n\n" + GetParam().counts +
                           (changedrows ? endboxjournal(world.settingspath) : "") + "\nVeritabanı: " + world.db;
    if (GetParam().left > 0)
        expected += "\nDeğiştirilmeyen " + std::to_string(GetParam().left) +
                    " kayıt kaldı: kdv değerleri 8 ya da 18'e benziyor ama başka türlü yazılmış (\"08\", \" 8\", "
                    "\"8.0\" gibi). Hangileri olduğunu menüdeki \"Önizleme (değiştirmeden kontrol)\" listeler.";
    EXPECT_EQ(world.ui.shown[0].text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Session, EndBoxes,
    ::testing::Values(EndCase{"ChangedWithRowsLeftBehind",
                              {"'8'", "'18'"},
                              {"'8'", "'08'", "' 8'", "'18 '", "'%18'", "'18'", "'10'"},
                              "Ürün grupları (grub): %8 → %10, 1 kayıt\n"
                              "Ürün grupları (grub): %18 → %20, 1 kayıt\n"
                              "Ürünler (urunler): %8 → %10, 1 kayıt\n"
                              "Ürünler (urunler): %18 → %20, 1 kayıt\n",
                              4},
                      EndCase{"ChangedAndNothingLeft",
                              {"'8'"},
                              {"'18'", "'1'", "NULL"},
                              "Ürün grupları (grub): %8 → %10, 1 kayıt\n"
                              "Ürün grupları (grub): %18 → %20, 0 kayıt\n"
                              "Ürünler (urunler): %8 → %10, 0 kayıt\n"
                              "Ürünler (urunler): %18 → %20, 1 kayıt\n",
                              0},
                      EndCase{"NothingToChange", {"'10'"}, {"'20'", "NULL"}, std::string(texts::nothingleft) + "\n", 0},
                      EndCase{"NothingToChangeButRowsLeftBehind",
                              {"'10'", "'08'"},
                              {"'20'", "8.0"},
                              std::string(texts::nothingleft) + "\n",
                              2}),
    RowName{});

}  // namespace
}  // namespace hizlikdv::testing
