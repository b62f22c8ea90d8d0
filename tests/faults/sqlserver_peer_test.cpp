// The SQL Server path from the settings file to the server and back, against the
// suite's own TDS peer through FreeTDS: the peer logs every statement it gets and
// runs it on a real SQLite file, so texts, counts and the data are real.
#include "app/headless.h"
#include "app/rates.h"
#include "app/vatchange.h"
#include "database/connection.h"
#include "faults/frontends.h"
#include "faults/shop.h"
#include "support/freshstart.h"
#include "support/keptlines.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tdspeer.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace hizlikdv::testing {
namespace {

const std::string password = "TdsPeerSifresi-5R";
const std::string prefix = "[FreeTDS][SQL Server]";

std::vector<std::string> fourstatements() {
    std::vector<std::string> texts;
    for (std::size_t step = 0; step < rates::stepcount; ++step) texts.push_back(rates::statement(step));
    return texts;
}

// What the server gets for the steps: each step first reads the keys of the
// rows that its statement will change, for the journal, by the statement's own
// condition (the shop's tables have the key id; a table that the server does
// not have has none: keyed false); then its statement as it stands, unless the
// server refused the read (sent false).
std::vector<std::string> stepbatches(const std::array<bool, 4>& sent = {true, true, true, true},
                                     std::size_t steps = rates::stepcount,
                                     const std::array<bool, 4>& keyed = {true, true, true, true}) {
    std::vector<std::string> texts;
    for (std::size_t step = 0; step < steps; ++step) {
        const rates::Step s = rates::step(step);
        if (keyed[step])
            texts.push_back(std::string("SELECT \"id\" FROM ") + s.table + " where kdv = '" + s.from + "'");
        if (sent[step]) texts.push_back(rates::statement(step));
    }
    return texts;
}

// The transaction requests of a run whose steps committed (ran) or were rolled
// back. With autocommit off the driver opens each step's transaction by a request;
// when autocommit is turned back on it rolls back the empty transaction that it
// opened after the commit, which changes nothing.
std::vector<std::string> transactionsofsteps(const std::array<bool, 4>& ran) {
    std::vector<std::string> requests;
    for (bool committed : ran)
        for (const char* request :
             {"begin request", committed ? "commit request" : "rollback request", "begin request", "rollback request"})
            requests.push_back(request);
    return requests;
}

struct Printed {
    int status = -1;
    std::vector<std::string> lines;
    std::string text;
    double seconds = 0;
};

// hizlikdv with these arguments, as the command line runs it.
Printed headlessrun(const std::vector<std::string>& arguments) {
    freshstart();
    Deadline deadline(120);
    auto start = std::chrono::steady_clock::now();
    std::ostringstream out, err;
    Printed printed;
    printed.status = headless::run(arguments, out, err);
    printed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printed.text = out.str() + err.str();
    std::istringstream in(printed.text);
    for (std::string line; std::getline(in, line);) printed.lines.push_back(line);
    freshstart();
    std::cout << printed.text << "[ status   ] " << printed.status << " after " << printed.seconds << " s\n";
    return printed;
}

// Two shop databases behind the peer: "yedek", the one a login without a
// database gets, and "dukkan", the one that the settings name.
class SqlServerPeer : public FaultTest<> {
protected:
    void SetUp() override {
        FaultTest<>::SetUp();
        makeshop(shop);
        makeshop(other);
        shopbefore = dumpdb(shop);
        otherbefore = dumpdb(other);
    }

    void startpeer(std::vector<std::string> deny = {}, std::vector<std::string> stall = {}, int dropatcommit = 0,
                   bool dropafterapplying = false) {
        TdsPeerOptions options;
        options.databases = {{"yedek", other}, {"dukkan", shop}};
        options.password = password;
        options.deny = std::move(deny);
        options.stall = std::move(stall);
        options.dropatcommit = dropatcommit;
        options.dropafterapplying = dropafterapplying;
        peer.emplace(options, dir.file("peer.log"));
    }

    // The settings of a shop that reaches its server with a login.
    Settings serversettings(const std::string& sqlsifre = password) const {
        return {{"veritabani", "2"},        {"sqladi", "127.0.0.1"},  {"port", std::to_string(peer->port())},
                {"sqldata", "dukkan"},      {"sqlkullanici", "kasa"}, {"sqlsifre", sqlsifre},
                {"sql_baglanti_sekli", "1"}};
    }

    std::string settingsfile(const Settings& settings) {
        std::string path = dir.file("PELTA.dll");
        writesettings(path, settings);
        return path;
    }

    Printed apply(const Settings& settings) { return headlessrun({"--apply", "--settings", settingsfile(settings)}); }

    std::string shop = dir.file("dukkan.db");
    std::string other = dir.file("yedek.db");
    std::string shopbefore, otherbefore;
    std::optional<TdsPeer> peer;
};

TEST_F(SqlServerPeer, ChangesTheDatabaseOfSqldataWithTheFourStatementsAsTheyStand) {
    startpeer();

    Printed printed = apply(serversettings());

    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(withoutkept(printed.lines),
              (std::vector<std::string>{"grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 1 satır",
                                        "urunler 18 -> 20: 2 satır", "İŞLEMİNİZ YAPILDI"}));
    // The server told the tables' keys: the journal can take every step back.
    const std::vector<std::filesystem::path> journals = journalsbeside(dir.file("PELTA.dll"));
    ASSERT_EQ(journals.size(), 1u);
    const std::u8string journal = journals[0].u8string();
    EXPECT_EQ(printed.lines[4],
              "günlük: " + std::string(journal.begin(), journal.end()) + " (geri almak için: hizlikdv --undo)");
    EXPECT_EQ(printed.lines.size(), 6u) << printed.text;
    EXPECT_EQ(peer->batches(), stepbatches());
    EXPECT_EQ(peer->transactions(), transactionsofsteps({true, true, true, true}));
    EXPECT_EQ(peer->events("login"), (std::vector<PeerEvent>{{1, "login", "kasa"}}));
    EXPECT_EQ(peer->events("database"), (std::vector<PeerEvent>{{1, "database", "dukkan"}}));
    EXPECT_EQ(dumpdb(shop), afterchange(shopbefore));
    EXPECT_EQ(dumpdb(other), otherbefore);
}

// The settings of a case from those of a shop that works.
using Change = std::function<Settings(Settings)>;

Settings set(Settings settings, const std::string& key, const std::string& value) {
    for (auto& [name, old] : settings)
        if (name == key) {
            old = value;
            return settings;
        }
    settings.emplace_back(key, value);
    return settings;
}

std::string valueof(const Settings& settings, const std::string& key) {
    for (const auto& [name, value] : settings)
        if (name == key) return value;
    return {};
}

// The setting odbc in place of the server keys: the string of a shop that needs
// more keywords than the program writes.
Settings odbconly(const Settings& settings, const std::string& pwd) {
    return {{"veritabani", "2"},
            {"odbc", "Driver={FreeTDS};Server=127.0.0.1;Port=" + valueof(settings, "port") +
                         ";Database=dukkan;UID=kasa;PWD=" + pwd + ";TDS_Version=7.4;ClientCharset=UTF-8"}};
}

struct RefusedCase {
    std::string name;
    Change change;
    std::string reason;
    std::string logged;  // the peer's log of the refusal; empty: the peer saw no login
};

void PrintTo(const RefusedCase& row, std::ostream* out) { *out << row.name; }

const RefusedCase refusedcases[] = {
    {"WrongPassword", [](Settings s) { return set(s, "sqlsifre", "YanlisSifre-8P"); },
     prefix + "Login failed for user 'kasa'.", "kasa"},
    {"UnknownDatabase", [](Settings s) { return set(s, "sqldata", "dukan"); },
     prefix + "Cannot open database \"dukan\" requested by the login. The login failed.", "kasa"},
    {"OdbcSettingWithAWrongPassword", [](Settings s) { return odbconly(s, "YanlisSifre-8P"); },
     prefix + "Login failed for user 'kasa'.", "kasa"},
    // Windows sign-in needs a Kerberos ticket outside Windows; without one FreeTDS
    // gives up before it sends a login, and says only that it could not connect.
    {"WindowsSignInOnLinux", [](Settings s) { return set(s, "sql_baglanti_sekli", "0"); }, "sql_baglanti_sekli=1", ""},
};

class SqlServerPeerRefuses : public SqlServerPeer, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SqlServerPeerRefuses, WithTheServersReasonExitTwoAndNoPassword) {
    const RefusedCase& c = GetParam();
    startpeer();
    Settings settings = c.change(serversettings());
    std::string path = settingsfile(settings);

    Seen seen = runboth(path, path, Order::oneafteranother);

    expectreport(seen, 2, "Veritabanına bağlanılamadı: ");
    expectreport(seen, 2, c.reason);
    expectnothingchanged(seen);
    expectnosecret(seen, {password, "YanlisSifre-8P"});
    EXPECT_TRUE(peer->batches().empty());
    if (c.logged.empty()) {
        EXPECT_TRUE(peer->events("login").empty() && peer->events("loginfailed").empty());
    } else {
        EXPECT_EQ(peer->events("loginfailed").size(), 2u);  // one per front end
        for (const auto& event : peer->events("loginfailed")) EXPECT_EQ(event.text, c.logged);
    }
    EXPECT_EQ(dumpdb(shop), shopbefore);
    EXPECT_EQ(dumpdb(other), otherbefore);
}

INSTANTIATE_TEST_SUITE_P(Peer, SqlServerPeerRefuses, ::testing::ValuesIn(refusedcases), hizlikdv::testing::RowName());

TEST_F(SqlServerPeer, OdbcSettingReplacesTheStringThatTheKeysWouldGive) {
    startpeer();
    // The server keys name a database that the peer does not have.
    Settings settings = set(odbconly(serversettings(), password), "sqldata", "yok");

    Printed printed = apply(settings);

    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.lines.back(), "İŞLEMİNİZ YAPILDI");
    EXPECT_EQ(peer->batches(), stepbatches());
    EXPECT_EQ(dumpdb(shop), afterchange(shopbefore));
    EXPECT_EQ(printed.text.find(password), std::string::npos);
}

// A statement that the server refuses fails alone: the others run and keep their changes.
struct StepCase {
    std::string name;
    std::vector<std::string> deny;
    bool withgrub;
    std::vector<std::string> lines;
    std::array<bool, 4> ran;
    std::array<bool, 4> sent;   // the statements that reached the server
    std::array<bool, 4> keyed;  // the steps whose keys were read first
};

void PrintTo(const StepCase& row, std::ostream* out) { *out << row.name; }

const std::string someleft = "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı";

const StepCase stepcases[] = {
    {"ThirdStepDenied",
     {rates::statement(2)},
     true,
     {"grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır",
      "urunler 8 -> 10: hata: " + prefix +
          "The UPDATE permission was denied on the object 'urunler', database 'dukkan', schema 'dbo'.",
      "urunler 18 -> 20: 2 satır", someleft},
     {true, true, false, true},
     {true, true, true, true},
     {true, true, true, true}},
    // The read of the keys is refused first: the statements are never sent.
    {"TableDenied",
     {"urunler"},
     true,
     {"grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır",
      "urunler 8 -> 10: hata: " + prefix +
          "The SELECT permission was denied on the object 'urunler', database 'dukkan', schema 'dbo'.",
      "urunler 18 -> 20: hata: " + prefix +
          "The SELECT permission was denied on the object 'urunler', database 'dukkan', schema 'dbo'.",
      someleft},
     {true, true, false, false},
     {true, true, false, false},
     {true, true, true, true}},
    {"NoTableGrub",
     {},
     false,
     {"grub 8 -> 10: hata: " + prefix + "Invalid object name 'grub'.",
      "grub 18 -> 20: hata: " + prefix + "Invalid object name 'grub'.", "urunler 8 -> 10: 1 satır",
      "urunler 18 -> 20: 2 satır", someleft},
     {false, false, true, true},
     {true, true, true, true},
     {false, false, true, true}},
};

class SqlServerPeerStep : public SqlServerPeer, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SqlServerPeerStep, FailsAloneAndTheOthersRun) {
    const StepCase& c = GetParam();
    if (!c.withgrub) {
        sqliteexec(shop, "DROP TABLE grub");
        shopbefore = dumpdb(shop);
    }
    startpeer(c.deny);

    Printed printed = apply(serversettings());

    EXPECT_EQ(printed.status, 1);
    EXPECT_EQ(withoutkept(printed.lines), c.lines);
    EXPECT_EQ(peer->batches(), stepbatches(c.sent, rates::stepcount, c.keyed));
    // Each step had a transaction of its own: the failed ones were rolled back.
    EXPECT_EQ(peer->transactions(), transactionsofsteps(c.ran));
    EXPECT_EQ(dumpdb(shop), afterchange(shopbefore, c.ran));
    EXPECT_EQ(dumpdb(other), otherbefore);
}

INSTANTIATE_TEST_SUITE_P(Peer, SqlServerPeerStep, ::testing::ValuesIn(stepcases), hizlikdv::testing::RowName());

// The third statement never gets an answer: after the command timeout of 5 s the
// driver cancels it (ATTENTION), the step fails, and the fourth still runs.
TEST_F(SqlServerPeer, StalledStatementIsCancelledAfterTheCommandTimeout) {
    startpeer({}, {rates::statement(2)});

    Printed printed = apply(serversettings());

    EXPECT_EQ(printed.status, 1);
    printed.lines = withoutkept(printed.lines);
    ASSERT_EQ(printed.lines.size(), 5u);
    EXPECT_EQ(printed.lines[2],
              "urunler 8 -> 10: hata: " + prefix + "Timeout expired " + prefix + "Operation was cancelled");
    EXPECT_EQ(printed.lines[3], "urunler 18 -> 20: 2 satır");
    EXPECT_GE(printed.seconds, 4.5);
    EXPECT_LT(printed.seconds, 30);
    std::vector<PeerEvent> seen = peer->events();
    std::vector<std::string> order;
    for (const auto& event : seen)
        if (event.kind == "batch" || event.kind == "attention") order.push_back(event.kind + ": " + event.text);
    std::vector<std::string> expected;
    for (const auto& text : stepbatches()) {
        expected.push_back("batch: " + text);
        if (text == fourstatements()[2]) expected.push_back("attention: ");
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(dumpdb(shop), afterchange(shopbefore, {true, true, false, true}));
}

// The line drops while the third step's COMMIT is on its way: the server may
// have made it (after) or not (before), and the program cannot tell which. The
// step gets its own word, the fourth does not run on a connection whose state
// is unknown, and the status asks for a look with --check.
struct LostCommitCase {
    std::string name;
    bool applied;                 // the peer committed before it dropped the line
    std::array<bool, 4> changed;  // the steps whose change the database holds
};

void PrintTo(const LostCommitCase& row, std::ostream* out) { *out << row.name; }

const LostCommitCase lostcommitcases[] = {
    {"DroppedAfterTheCommit", true, {true, true, true, false}},
    {"DroppedBeforeTheCommit", false, {true, true, false, false}},
};

class SqlServerPeerLostCommit : public SqlServerPeer, public ::testing::WithParamInterface<LostCommitCase> {};

TEST_P(SqlServerPeerLostCommit, IsAStepWhoseOutcomeIsUnknown) {
    const LostCommitCase& c = GetParam();
    startpeer({}, {}, 3, c.applied);

    Printed printed = apply(serversettings());

    EXPECT_EQ(printed.status, 5);
    // The journal stays: the step whose commit may have been made can be taken back.
    const std::vector<std::filesystem::path> journals = journalsbeside(dir.file("PELTA.dll"));
    ASSERT_EQ(journals.size(), 1u);
    const std::u8string journal = journals[0].u8string();
    EXPECT_NE(printed.text.find("günlük: " + std::string(journal.begin(), journal.end()) + " "), std::string::npos)
        << printed.text;
    printed.lines = withoutkept(printed.lines);
    ASSERT_EQ(printed.lines.size(), 5u) << printed.text;
    EXPECT_EQ(printed.lines[0], "grub 8 -> 10: 1 satır");
    EXPECT_EQ(printed.lines[1], "grub 18 -> 20: 1 satır");
    EXPECT_EQ(printed.lines[2].rfind("urunler 8 -> 10: sonucu bilinmiyor: " + prefix, 0), 0u) << printed.lines[2];
    EXPECT_EQ(printed.lines[3],
              "urunler 18 -> 20: hata: Çalıştırılmadı: bağlantı koptu ya da işlemin durumu "
              "bilinemedi; bağlantı kapatıldı");
    EXPECT_EQ(printed.lines[4],
              "hata: urunler 8 -> 10 adımının sonucu bilinmiyor: bağlantı, değişiklik onaylanırken "
              "koptu; veritabanında ne olduğuna --check ile bakın");
    // Only the first three statements reached the server, and the line went on the third commit.
    EXPECT_EQ(peer->batches(), stepbatches({true, true, true, true}, 3));
    EXPECT_EQ(peer->events("drop"), (std::vector<PeerEvent>{{1, "drop", c.applied ? "after" : "before"}}));
    EXPECT_EQ(dumpdb(shop), afterchange(shopbefore, c.changed));

    // What --check then shows is what the database holds.
    Printed check = headlessrun({"--check", "--settings", settingsfile(serversettings())});
    EXPECT_EQ(check.status, 0) << check.text;
    EXPECT_EQ(dumpdb(shop), afterchange(shopbefore, c.changed));
}

INSTANTIATE_TEST_SUITE_P(Peer, SqlServerPeerLostCommit, ::testing::ValuesIn(lostcommitcases),
                         hizlikdv::testing::RowName());

TEST_F(SqlServerPeer, CheckReadsThroughThePeerAndChangesNothing) {
    startpeer();

    Printed printed = headlessrun({"--check", "--settings", settingsfile(serversettings())});

    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.lines, (std::vector<std::string>{
                                 "grub 8 -> 10: 1 satır değişecek",
                                 "grub 18 -> 20: 1 satır değişecek",
                                 "grub kdv değerleri: NULL 1, metin ' 8' 1, metin '10' 1, metin '18' 1 (-> 20), "
                                 "metin '8' 1 (-> 10)",
                                 "grub eşleşmeyecek 8/18 benzeri değerler: metin ' 8' 1",
                                 "grub eşleşmeyecek kayıt: id=4 ad='grub3' kdv=metin ' 8'",
                                 "urunler 8 -> 10: 1 satır değişecek",
                                 "urunler 18 -> 20: 2 satır değişecek",
                                 "urunler kdv değerleri: metin '08' 1, metin '18' 2 (-> 20), metin '20' 1, "
                                 "metin '8' 1 (-> 10)",
                                 "urunler eşleşmeyecek 8/18 benzeri değerler: metin '08' 1",
                                 "urunler eşleşmeyecek kayıt: id=4 ad='urunler3' kdv=metin '08'",
                                 "Hiçbir kayıt değiştirilmedi (yalnızca kontrol).",
                             }));
    std::vector<std::string> batches = peer->batches();
    EXPECT_FALSE(batches.empty());
    for (const auto& text : batches) EXPECT_EQ(text.rfind("SELECT ", 0), 0u) << text;
    EXPECT_EQ(dumpdb(shop), shopbefore);
    EXPECT_EQ(dumpdb(other), otherbefore);
}

// ---- the peer's transactions, as FreeTDS drives them with autocommit off ----

// A FreeTDS connection of the test's own on the raw ODBC API, whose autocommit
// the test switches: the program's access layer always commits each statement.
class RawSession {
public:
    explicit RawSession(const std::string& odbc) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string text = odbc;
        check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT),
              "connect");
    }
    ~RawSession() {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    RawSession(const RawSession&) = delete;
    RawSession& operator=(const RawSession&) = delete;

    void autocommit(bool on) {
        check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
              "autocommit");
    }
    void execute(const std::string& sql) {
        SQLHSTMT statement = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &statement);
        std::string text = sql;
        SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        if (rc != SQL_NO_DATA) check(rc, sql);
    }
    void end(bool commit) { check(SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK), "end"); }

private:
    static void check(SQLRETURN rc, const std::string& what) {
        if (!SQL_SUCCEEDED(rc)) throw std::runtime_error("ODBC failed: " + what);
    }
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
};

TEST_F(SqlServerPeer, HonoursTransactionRequestsAndImplicitTransactions) {
    startpeer();
    Deadline deadline(60);
    {
        RawSession session("Driver={FreeTDS};Server=127.0.0.1;Port=" + std::to_string(peer->port()) +
                           ";Database=dukkan;UID=kasa;PWD=" + password + ";TDS_Version=7.4");
        session.autocommit(false);
        session.execute(rates::statement(0));
        session.end(false);
        EXPECT_EQ(dumpdb(shop), shopbefore) << "rolled back";
        session.execute(rates::statement(1));
        session.end(true);
        EXPECT_EQ(dumpdb(shop), afterchange(shopbefore, {false, true, false, false})) << "committed";
        session.autocommit(true);
        session.execute("SET IMPLICIT_TRANSACTIONS ON");
        session.execute(rates::statement(2));
        session.execute("IF @@TRANCOUNT > 0 ROLLBACK");
        session.execute(rates::statement(3));
        session.execute("IF @@TRANCOUNT > 0 COMMIT");
    }
    EXPECT_EQ(dumpdb(shop), afterchange(shopbefore, {false, true, false, true}));
    EXPECT_EQ(peer->transactions(),
              (std::vector<std::string>{"begin request", "rollback request", "begin request", "commit request",
                                        "begin request", "rollback request", "implicit ON", "begin implicit",
                                        "rollback sql", "begin implicit", "commit sql"}));
}

}  // namespace
}  // namespace hizlikdv::testing
