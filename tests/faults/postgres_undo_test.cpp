// Taking a change back on a real PostgreSQL server, named by the setting odbc:
// the keys travel as bound values, 64-bit integers and texts with any
// character among them, and the database comes back as it was.
#include "app/headless.h"
#include "faults/postgres.h"
#include "support/settingsfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hizlikdv::testing {
namespace {

class PgUndo : public PgServerTest {
protected:
    int run(std::vector<std::string> arguments) {
        out.str({});
        err.str({});
        arguments.insert(arguments.end(), {"--settings", settings});
        return headless::run(arguments, out, err);
    }
    TempDir dir;
    std::string settings = dir.file("PELTA.dll");
    std::ostringstream out, err;
};

TEST_F(PgUndo, RoundTripGivesTheDatabaseBackAndLeavesHandEdits) {
    PgDatabase db(*server);
    const std::string& odbc = db.connectionstring();
    pgexec(odbc,
           "CREATE TABLE grub (id bigint PRIMARY KEY, kdv text);"
           "INSERT INTO grub VALUES (9007199254740993, '8'), (9007199254740992, '18'), (3, '10'), (4, ' 8'), "
           "(5, NULL), (6, '8');"
           "CREATE TABLE urunler (barkod text PRIMARY KEY, kdv varchar(5), fiyat numeric(10,2));"
           "INSERT INTO urunler VALUES ('çay', '8', 1.50), ('a''b', '18', NULL), ('20', '20', 2), "
           "('x y', '8', 3);");
    const std::string before = pgdump(odbc);
    writesettings(settings, {{"veritabani", "2"}, {"odbc", odbc}});
    ASSERT_EQ(run({"--apply"}), 0) << out.str();
    EXPECT_NE(pgdump(odbc), before);
    pgexec(odbc, "UPDATE grub SET kdv = '1' WHERE id = 6");
    EXPECT_EQ(run({"--undo"}), 0) << out.str();
    EXPECT_NE(out.str().find("grub dokunulmayan kayıt: id=6 kdv=metin '1'"), std::string::npos) << out.str();
    pgexec(odbc, "UPDATE grub SET kdv = '8' WHERE id = 6");
    EXPECT_EQ(pgdump(odbc), before);
    EXPECT_EQ(run({"--undo"}), 0) << out.str();
    EXPECT_NE(out.str().find("Geri alınacak bir değişiklik yok"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace hizlikdv::testing
