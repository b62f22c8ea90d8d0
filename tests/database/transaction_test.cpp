// The scoped transaction on a real SQLite file through the SQLite ODBC driver:
// what each way of leaving the scope leaves in the file, read afterwards through
// a connection of its own.
#include "database/transaction.h"

#include "database/adodb.h"
#include "platform/failure.h"
#include "support/rowname.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace hizlikdv::database {
namespace {

const char* const change = "UPDATE grub SET kdv = '10' WHERE kdv = '8'";
const char* const otherchange = "UPDATE grub SET kdv = '20' WHERE kdv = '18'";
// A trigger that makes SQLite roll the whole transaction back by itself when the
// change reaches grub's rows of 8; made in the transaction, it goes with it.
const char* const enginerollback =
    "CREATE TRIGGER geri BEFORE UPDATE ON grub WHEN OLD.kdv = '8' BEGIN SELECT RAISE(ROLLBACK, 'geri alındı'); END";

struct ScopeCase {
    const char* name;
    // Runs inside a scope that holds a transaction on the open connection.
    std::function<void(Connection&, Transaction&)> scope;
    std::vector<std::string> grub;  // kdv afterwards
};

void PrintTo(const ScopeCase& row, std::ostream* out) { *out << row.name; }

class TransactionScope : public ::testing::TestWithParam<ScopeCase> {
protected:
    void SetUp() override {
        testing::makeshopdb(file, {"'8'", "'18'"}, {"'8'"});
        connection.connectionstring("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + oledbquote(file));
        connection.open();
    }

    testing::TempDir folder;
    std::string file = folder.file("dukkan.db");
    Connection connection;
};

TEST_P(TransactionScope, LeavesTheFileAsTheScopeEnded) {
    try {
        Transaction transaction(connection);
        GetParam().scope(connection, transaction);
    } catch (const std::runtime_error&) {
        // A scope that raises: only the file tells what the unwinding did.
    }
    // The next transaction is one of its own: what it does not commit is undone.
    {
        Transaction next(connection);
        connection.execute("UPDATE urunler SET kdv = '99'");
    }
    EXPECT_EQ(testing::kdvcolumn(file, "urunler"), std::vector<std::string>{"text:8"});
    // Autocommit is back and no transaction lingers: a change made now lasts at
    // once, so what the file holds of grub is what the scope left for good.
    connection.execute("UPDATE urunler SET kdv = '10'");
    EXPECT_EQ(testing::kdvcolumn(file, "urunler"), std::vector<std::string>{"text:10"});
    EXPECT_EQ(testing::kdvcolumn(file, "grub"), GetParam().grub);
}

INSTANTIATE_TEST_SUITE_P(Transaction, TransactionScope,
                         ::testing::Values(ScopeCase{"CommitKeepsTheChange",
                                                     [](Connection& c, Transaction& scope) {
                                                         c.execute(change);
                                                         scope.commit();
                                                     },
                                                     {"text:10", "text:18"}},
                                           ScopeCase{"NoCommitRollsBack",
                                                     [](Connection& c, Transaction&) { c.execute(change); },
                                                     {"text:8", "text:18"}},
                                           ScopeCase{"FailureWhileUnwindingRollsBack",
                                                     [](Connection& c, Transaction&) {
                                                         c.execute(change);
                                                         c.execute(
                                                             "UPDATE yok SET kdv = '1'");  // no such table: Failure
                                                     },
                                                     {"text:8", "text:18"}},
                                           ScopeCase{"OtherExceptionWhileUnwindingRollsBack",
                                                     [](Connection& c, Transaction&) {
                                                         c.execute(change);
                                                         throw std::runtime_error("başka bir hata");
                                                     },
                                                     {"text:8", "text:18"}},
                                           // SQLite ends the transaction by itself; its driver
                                           // still believes it open.
                                           ScopeCase{"EngineRollsBackByItself",
                                                     [](Connection& c, Transaction&) {
                                                         c.execute(otherchange);
                                                         c.execute(enginerollback);
                                                         c.execute(change);
                                                     },
                                                     {"text:8", "text:18"}},
                                           ScopeCase{"RestartUndoesWhatRanBefore",
                                                     [](Connection& c, Transaction& scope) {
                                                         c.execute(change);
                                                         scope.restart();
                                                         c.execute(otherchange);
                                                         scope.commit();
                                                     },
                                                     {"text:8", "text:20"}},
                                           ScopeCase{"RestartThenNoCommitRollsBackBoth",
                                                     [](Connection& c, Transaction& scope) {
                                                         c.execute(change);
                                                         scope.restart();
                                                         c.execute(otherchange);
                                                     },
                                                     {"text:8", "text:18"}}),
                         testing::RowName{});

TEST(Transaction, FailingRollbackIsSwallowed) {
    testing::TempDir folder;
    std::string file = folder.file("dukkan.db");
    testing::makeshopdb(file, {"'8'"}, {});
    Connection connection;
    connection.connectionstring("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + oledbquote(file));
    connection.open();
    {
        Transaction transaction(connection);
        connection.execute(change);
        // The rollback in the destructor meets a closed connection and fails.
        connection.close();
    }
    // Closing with the transaction open undid it.
    EXPECT_EQ(testing::kdvcolumn(file, "grub"), std::vector<std::string>{"text:8"});
}

// What settletrans found, after a change that the engine still holds, after
// one that it rolled back by itself, and on a connection that is gone.
TEST(Transaction, SettleTellsWhatItFound) {
    testing::TempDir folder;
    std::string file = folder.file("dukkan.db");
    testing::makeshopdb(file, {"'8'", "'18'"}, {});
    Connection connection;
    connection.connectionstring("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + oledbquote(file));
    connection.open();

    connection.begintrans();
    connection.execute(otherchange);
    EXPECT_EQ(connection.settletrans(), Connection::TransactionEnd::rolledback);

    connection.begintrans();
    connection.execute(otherchange);
    connection.execute(enginerollback);
    EXPECT_THROW(connection.execute(change), Failure);
    EXPECT_EQ(connection.settletrans(), Connection::TransactionEnd::endedbyengine);
    EXPECT_TRUE(connection.isopen());
    EXPECT_EQ(testing::kdvcolumn(file, "grub"), (std::vector<std::string>{"text:8", "text:18"}));

    connection.close();
    EXPECT_EQ(connection.settletrans(), Connection::TransactionEnd::unknown);
}

TEST(Transaction, BeginOnAClosedConnectionRaises) {
    Connection connection;
    try {
        Transaction transaction(connection);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), failurenumber::notopen);
    }
}

}  // namespace
}  // namespace hizlikdv::database
