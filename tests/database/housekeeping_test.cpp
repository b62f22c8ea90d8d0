// closedatabase and openrecords on the module's conn and rs, over real SQLite
// files opened by opendatabase through the SQLite ODBC driver.
#include "database/connection.h"

#include "support/freshstart.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>

namespace hizlikdv::testing {
namespace {

using connection::closedatabase;
using connection::conn;
using connection::openrecords;
using connection::rs;

// The fixture writes a SQLite shop database and a settings file that names it. The urunler kdv
// values '8', NULL and '18' are what OpenRecordsReadsTheRowsToTheirEnd expects.
class Housekeeping : public FreshStartTest {
protected:
    Housekeeping() {
        makeshopdb(db, {"'8'"}, {"'8'", "NULL", "'18'"});
        writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}});
    }

    // An empty optional means the open succeeded. An ASSERT in a helper returns only from the
    // helper, so the calling test still carries on after a failure.
    void opendatabase() {
        ASSERT_FALSE(connection::opendatabase(ui, settings).has_value());
        ASSERT_TRUE(conn->isopen());
    }

    // dir must stay declared before settingspath and db, whose initializers call dir.file.
    // settings must come after settingspath for the same reason, since members are built in
    // declaration order.
    TempDir dir;
    std::string settingspath = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
    ScriptedUi ui;
    ayarmodul::NamedFile settings{settingspath};
};

// ORDER BY id fixes the order in which the rows are read.
const char* const rows = "SELECT id, ad, kdv, fiyat FROM urunler ORDER BY id";

// freshstart runs before each case, so each case begins with empty references. closedatabase is
// called twice to show that a second call on already emptied references also succeeds without
// showing anything.
TEST_F(Housekeeping, CloseDatabaseEmptiesBothReferencesWhateverTheyHeld) {
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"never used", [] {}},
        {"unopened objects",
         [] {
             // get on an empty reference leaves an object that was never opened, which
             // closedatabase must still drop.
             conn.get();
             rs.get();
         }},
        {"open connection, recordset never opened", [this] { opendatabase(); }},
        {"open connection and open recordset",
         [this] {
             opendatabase();
             openrecords(rows);
             ASSERT_TRUE(rs->isopen());
         }},
        {"both closed after use",
         [this] {
             opendatabase();
             openrecords(rows);
             rs->close();
             conn->close();
         }},
        {"recordset only", [] { rs.get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshstart();
        c.before();
        for (int call = 1; call <= 2; ++call) {
            SCOPED_TRACE(call);
            EXPECT_NO_THROW(closedatabase());
            EXPECT_TRUE(rs.empty());
            EXPECT_TRUE(conn.empty());
        }
        EXPECT_TRUE(ui.shown.empty());
    }
}

TEST_F(Housekeeping, AfterCloseDatabaseTheDatabaseOpensAgain) {
    opendatabase();
    openrecords(rows);
    closedatabase();
    opendatabase();
    openrecords(rows);
    EXPECT_TRUE(rs->isopen());
}

// openrecords creates both objects but opens neither, and it shows no message.
TEST_F(Housekeeping, OpenRecordsBeforeOpenDatabaseLeavesANewUnopenedConnection) {
    EXPECT_NO_THROW(openrecords(rows));
    ASSERT_FALSE(conn.empty());
    EXPECT_FALSE(conn->isopen());
    ASSERT_FALSE(rs.empty());
    EXPECT_FALSE(rs->isopen());
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Housekeeping, OpenRecordsOnAClosedConnectionLeavesTheRecordsetClosed) {
    opendatabase();
    conn->close();
    EXPECT_NO_THROW(openrecords(rows));
    EXPECT_FALSE(rs->isopen());
}

// Empty and non-SELECT sources are rejected the same way as bad ones. The recordset stays closed,
// the connection stays open and nothing is shown.
TEST_F(Housekeeping, OpenRecordsDropsASourceThatTheDatabaseRejects) {
    opendatabase();
    for (const char* source : {"SELECT * FROM yok", "bozuk sorgu", "", "UPDATE yok SET a = 1"}) {
        SCOPED_TRACE(source);
        EXPECT_NO_THROW(openrecords(source));
        EXPECT_FALSE(rs->isopen());
    }
    EXPECT_TRUE(conn->isopen());
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Housekeeping, OpenRecordsReadsTheRowsToTheirEnd) {
    opendatabase();
    openrecords(rows);
    ASSERT_TRUE(rs->isopen());
    ASSERT_EQ(rs->fieldcount(), 4);
    struct Row {
        Value id, ad, kdv, fiyat;
    };
    std::vector<Row> read;
    // Fields are read both by index and by name. "AD" finding the column ad shows that name lookup
    // ignores case, and NULL reads as an empty Value.
    for (; !rs->eof(); rs->movenext()) read.push_back({rs->field(0), rs->field("AD"), rs->field("kdv"), rs->field(3)});
    const std::vector<Row> expected = {
        {1, "urunler0", "8", 10.5},
        {2, "urunler1", Value(), 11.5},
        {3, "urunler2", "18", 12.5},
    };
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].id, expected[i].id);
        EXPECT_EQ(read[i].ad, expected[i].ad);
        EXPECT_EQ(read[i].kdv, expected[i].kdv);
        EXPECT_EQ(read[i].fiyat, expected[i].fiyat);
    }
    // Moving past the last row throws instead of staying at the end.
    EXPECT_THROW(rs->movenext(), Failure);
}

TEST_F(Housekeeping, OpenRecordsDoesNotCloseAnOpenRecordsetFirst) {
    opendatabase();
    openrecords(rows);
    ASSERT_TRUE(rs->isopen());
    rs->movenext();
    openrecords("SELECT kdv FROM grub");
    // The second open failed and was dropped: rs still stands on its first rows.
    ASSERT_TRUE(rs->isopen());
    // The field count and "urunler1" show that the recordset kept its first query and the row it
    // had moved to.
    EXPECT_EQ(rs->fieldcount(), 4);
    EXPECT_EQ(rs->field("ad"), Value("urunler1"));
}

}  // namespace
}  // namespace hizlikdv::testing
