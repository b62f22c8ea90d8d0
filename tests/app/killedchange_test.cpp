// A change whose program is killed part way through a step: at each point
// between reading the step's keys, writing them to the journal, committing and
// marking the commit. Whatever the point, the journal and the database agree
// (a step is in the database only if its keys are on the disk), and the undo
// that follows gives the database back exactly as it was before the change.
#include "app/journal.h"
#include "app/rates.h"
#include "app/undo.h"
#include "app/vatchange.h"
#include "database/connectionsettings.h"
#include "settings/ayarmodul.h"

#include "support/freshstart.h"
#include "support/killedchild.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace hizlikdv::testing {
namespace {

using Point = vatchange::Hooks::Point;

struct KillCase {
    const char* name;
    Point point;
};

void PrintTo(const KillCase& row, std::ostream* out) { *out << row.name; }

// The step killed in: the two of grub have run before it, one of urunler after.
constexpr std::size_t killedstep = 2;

const char* const shop =
    "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
    "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv, fiyat REAL);"
    "INSERT INTO grub VALUES (1, 'a', '8'), (2, 'b', '18'), (3, 'c', '10'), (4, 'd', ' 8');"
    "INSERT INTO urunler VALUES (1, 'çay', '8', 1.5), (2, 'su', '18', NULL), (3, 'tuz', 8, 2), "
    "(4, 'un', '20', 3), (5, 'yağ', NULL, 4), (6, 'şeker', '8', 5);";

class KilledChange : public FreshStartTest, public ::testing::WithParamInterface<KillCase> {};

// Every row with the kinds of its kdv, so that '8' and 8 stay apart.
std::string dump(const std::string& file) {
    std::string text = dumpdb(file);
    for (const char* table : {"grub", "urunler"})
        for (const auto& value : kdvcolumn(file, table)) text += std::string(table) + ":" + value + "\n";
    return text;
}

// The change, in the child: killed when the step passes the point.
void changeuntil(const std::string& settingspath, Point point) {
    ScriptedUi ui;
    vatchange::Hooks hooks;
    hooks.passed = [point](std::size_t step, Point passed) {
        if (step == killedstep && passed == point) diehere();
    };
    vatchange::run(ui, ayarmodul::NamedFile(settingspath), hooks);
}

TEST_P(KilledChange, JournalAndDatabaseAgreeAndTheUndoIsExact) {
    const Point point = GetParam().point;
    auto work = [point](const std::string& settings) { changeuntil(settings, point); };
    if (inkilledchild()) killedinchild({}, work);
    TempDir dir;
    const std::string settingspath = dir.file("PELTA.dll");
    const std::string db = dir.file("dukkan.db");
    writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}, {"yedek", "0"}});
    sqliteexec(db, shop);
    const std::string before = dump(db);
    // What the database holds after the steps that committed, as SQLite itself
    // makes it with the same statements.
    const std::string expected = dir.file("beklenen.db");
    sqliteexec(expected, shop);
    const bool stepcommitted = point == Point::committed || point == Point::marked;
    for (std::size_t i = 0; i < killedstep + (stepcommitted ? 1 : 0); ++i) sqliteexec(expected, rates::statement(i));

    ASSERT_TRUE(killedinchild(settingspath, work));

    const journal::Database database = journal::databaseof(database::readsettings(ayarmodul::NamedFile(settingspath)));
    std::optional<journal::Journal> kept = journal::latest(journal::folderof(settingspath), database);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->steps.size(), killedstep + 1);
    for (std::size_t i = 0; i < killedstep; ++i) {
        EXPECT_TRUE(kept->steps[i].ended && kept->steps[i].committed) << i;
    }
    const journal::Step& last = kept->steps[killedstep];
    EXPECT_EQ(last.ended, point != Point::keysread);
    EXPECT_EQ(last.committed, point == Point::marked);
    EXPECT_EQ(dump(db), dump(expected));

    ScriptedUi ui;
    undo::Report undone = undo::run(ui, ayarmodul::NamedFile(settingspath), std::nullopt, false);
    EXPECT_EQ(undone.outcome, undo::Outcome::done);
    // A step whose end is on the disk but not its commit: the undo finds it never
    // reached the database, and takes none of its rows for one changed by hand.
    if (point == Point::journalled) {
        const std::vector<std::string> lines = undone.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("urunler 10 -> 8: atlandı: ") == 0 && line.find("işlenmemiş") != std::string::npos;
        }));
    }
    for (const auto& line : undone.lines()) {
        if (line.find("dokunulmadı") != std::string::npos) {
            EXPECT_NE(line.find(", 0 satır dokunulmadı"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(dump(db), before);
}

INSTANTIATE_TEST_SUITE_P(Points, KilledChange,
                         ::testing::Values(KillCase{"AfterTheKeysAreRead", Point::keysread},
                                           KillCase{"AfterTheJournalIsOnTheDisk", Point::journalled},
                                           KillCase{"AfterTheCommit", Point::committed},
                                           KillCase{"AfterTheMark", Point::marked}),
                         RowName());

}  // namespace
}  // namespace hizlikdv::testing
