#include "database/adodb.h"

#include "database/catalogue.h"
#include "database/connstring.h"
#include "database/driverfallback.h"
#include "database/drivertext.h"
#include "database/lockretry.h"
#include "database/odbc.h"
#include "database/secrets.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/failure.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace hizlikdv::database {

namespace {

// The cursor and lock types that the connection module does not name.
constexpr int adopenkeyset = 1;
constexpr int adopenstatic = 3;
constexpr int adlockpessimistic = 2;
constexpr int adlockbatchoptimistic = 4;

using ascii::sameletters;
using odbc::Column;
using odbc::number;
using odbc::Secret;
using odbc::Session;
using odbc::Statement;
using odbc::WideText;
using odbc::wipe;

// ---- read-only connections ----

// The SQLite and PostgreSQL drivers take SQL_MODE_READ_ONLY without acting on it:
// the engines themselves are asked. An engine that refuses leaves the session as
// it is; the caller sends reads only in any case.
void readonlysession(const Session& session) {
    ignorefailure([&] {
        std::string engine = dbmsname(session);
        const char* sql = sameletters(engine, "SQLite")       ? "PRAGMA query_only = 1"
                          : sameletters(engine, "PostgreSQL") ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
                                                              : nullptr;
        if (sql) odbc::run(session.statement(defaultcommandtimeout), sql);
    });
}

// The SQLite driver takes the bytes of an SQL_C_CHAR text as UTF-8 and keeps
// them whole; other drivers take the wide form. A driver that cannot name its
// engine gets the wide form.
odbc::TextForm textformof(const Session& session) {
    odbc::TextForm form = odbc::TextForm::utf16;
    ignorefailure([&] {
        if (sameletters(dbmsname(session), "SQLite")) form = odbc::TextForm::utf8;
    });
    return form;
}

// ---- recordset columns ----

bool isnumeric(SQLSMALLINT type) {
    switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return true;
    default: return false;
    }
}

// Integers and decimals, which the engine keeps exactly and a double may not.
bool isexact(SQLSMALLINT type) {
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return true;
    default: return false;
    }
}

// Digits with an optional sign and fraction, nothing else: the form in which
// drivers write an exact number.
bool plaindigits(const std::string& text) {
    std::size_t i = text.rfind('-', 0) == 0 ? 1 : 0, digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (ascii::isdigit(text[i]))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

// One field of a row: its value and, for an exact number, the driver's digits.
struct Field {
    Value value;
    std::optional<std::string> digits;
};

Field readfield(const Statement& statement, SQLUSMALLINT index, SQLSMALLINT type) {
    auto text = odbc::readtext(statement, index);
    if (!text) return {};
    std::string utf8 = platform::fromutf16(*text);
    if (isnumeric(type)) {
        // A SQLite column declared numeric may still hold a text: it stays a text.
        std::optional<double> number;
        ignorefailure([&] { number = readnumber(utf8); });
        if (number && isexact(type) && plaindigits(utf8)) return {*number, std::move(utf8)};
        if (number) return {*number, std::nullopt};
    }
    return {std::move(utf8), std::nullopt};
}

SQLULEN odbccursor(int cursortype) {
    switch (cursortype) {
    case adopenkeyset: return SQL_CURSOR_KEYSET_DRIVEN;
    case adopendynamic: return SQL_CURSOR_DYNAMIC;
    case adopenstatic: return SQL_CURSOR_STATIC;
    default: return SQL_CURSOR_FORWARD_ONLY;
    }
}

SQLULEN odbcconcurrency(int locktype) {
    switch (locktype) {
    case adlockpessimistic: return SQL_CONCUR_LOCK;
    case adlockoptimistic:
    case adlockbatchoptimistic: return SQL_CONCUR_VALUES;
    default: return SQL_CONCUR_READ_ONLY;
    }
}

// Drivers answer with the nearest cursor they have (01S02) or refuse outright;
// reading forward works either way, so the answers are not checked.
void askcursor(const Statement& statement, int location, int cursortype, int locktype) {
    bool client = location == aduseclient;
    SQLSetStmtAttrW(statement.get(), SQL_ATTR_CURSOR_TYPE,
                    number(client ? SQL_CURSOR_FORWARD_ONLY : odbccursor(cursortype)), 0);
    SQLSetStmtAttrW(statement.get(), SQL_ATTR_CONCURRENCY,
                    number(client ? SQL_CONCUR_READ_ONLY : odbcconcurrency(locktype)), 0);
}

Failure closedfailure(const char* what) {
    return Failure(failurenumber::notopen, std::string(what) + " kapalıyken bu işlem yapılamaz");
}

}  // namespace

// ---- Connection ----

struct Connection::Impl {
    std::string connectionstring;
    std::string jetpassword;
    std::string sqlserverdriver;
    int cursorlocation = aduseserver;
    int commandtimeout = defaultcommandtimeout;
    int connectiontimeout = defaultlogintimeout;
    bool readonly = false;
    std::optional<Session> session;
    odbc::TextForm textform = odbc::TextForm::utf16;  // how the open session's driver takes bound texts
    std::vector<Recordset::Impl*> recordsets;
    // The statement that execute runs, for cancel on another thread: set and
    // cleared under the lock, so that the handle is never freed while cancel uses it.
    std::mutex runninglock;
    SQLHANDLE running = nullptr;
    std::atomic<bool> cancelled{false};  // cancel reached the statement that runs
    std::atomic<bool> lockwait{false};   // the statement that runs waits for another program's lock

    ~Impl();
    void run(const Statement& statement, const std::string& sql);
    void commit(const Session& open);
    void closerecordsets() noexcept;
    const Session& opensession() const {
        if (!session) throw closedfailure("Bağlantı");
        return *session;
    }
};

struct Recordset::Impl {
    Connection::Impl* connection = nullptr;
    std::optional<Statement> statement;
    std::vector<Column> columns;
    std::vector<Value> row;
    std::vector<std::optional<std::string>> digits;  // of row, by column
    bool eof = true;

    ~Impl() { release(); }
    void release() noexcept;
    void fetch();
    const Statement& openstatement() const {
        if (!statement) throw closedfailure("Kayıt kümesi");
        return *statement;
    }
    std::size_t column(int index) const {
        openstatement();
        if (index < 0 || static_cast<std::size_t>(index) >= columns.size())
            throw Failure(failurenumber::itemnotfound, "Alan bulunamadı: " + std::to_string(index));
        return static_cast<std::size_t>(index);
    }
    const std::vector<Value>& currentrow() const {
        openstatement();
        if (eof) throw Failure(failurenumber::nocurrentrecord, "Geçerli kayıt yok: kayıtların sonuna gelindi");
        return row;
    }
};

Connection::Impl::~Impl() { closerecordsets(); }

void Connection::Impl::closerecordsets() noexcept {
    auto open = std::exchange(recordsets, {});
    for (auto* recordset : open) {
        recordset->connection = nullptr;
        recordset->release();
    }
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {}
Connection::~Connection() noexcept = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

Connection::Impl& Connection::impl() const { return *impl_; }

void Connection::connectionstring(const std::string& text) {
    if (impl_->session) throw Failure(failurenumber::alreadyopen, "Bağlantı açıkken bağlantı dizesi değiştirilemez");
    wipe(impl_->connectionstring);
    impl_->connectionstring = text;
}

std::string Connection::connectionstring() const { return impl_->connectionstring; }

void Connection::property(const std::string& name, const std::string& value) {
    if (sameletters(name, jetpasswordproperty)) {
        wipe(impl_->jetpassword);
        impl_->jetpassword = value;
    } else if (sameletters(name, sqlserverdriverproperty)) {
        impl_->sqlserverdriver = value;
    } else {
        throw Failure(failurenumber::itemnotfound, "Sağlayıcı özelliği bulunamadı: " + name);
    }
}

void Connection::cursorlocation(int location) {
    if (location != aduseserver && location != aduseclient)
        throw Failure(failurenumber::argumentoutofrange, "Geçersiz imleç yeri: " + std::to_string(location));
    impl_->cursorlocation = location;
}

int Connection::cursorlocation() const { return impl_->cursorlocation; }

void Connection::commandtimeout(int seconds) {
    if (seconds < 0)
        throw Failure(failurenumber::argumentoutofrange, "Geçersiz komut zaman aşımı: " + std::to_string(seconds));
    impl_->commandtimeout = seconds;
}

int Connection::commandtimeout() const { return impl_->commandtimeout; }

void Connection::connectiontimeout(int seconds) {
    if (seconds < 0)
        throw Failure(failurenumber::argumentoutofrange, "Geçersiz bağlantı zaman aşımı: " + std::to_string(seconds));
    impl_->connectiontimeout = seconds;
}

int Connection::connectiontimeout() const { return impl_->connectiontimeout; }

void Connection::readonly(bool on) { impl_->readonly = on; }

bool Connection::readonly() const { return impl_->readonly; }

void Connection::open() {
    Impl& self = *impl_;
    if (self.session) throw Failure(failurenumber::alreadyopen, "Bağlantı zaten açık");
    try {
        TranslateOptions options{self.jetpassword, self.sqlserverdriver, installedsqlitedriver(), self.readonly};
        Secret<std::string> odbc{translate(self.connectionstring, options)};
        wipe(options.jetpassword);
        connectwithfallback(self.session, odbc.text, self.connectiontimeout, self.readonly);
        if (self.readonly) readonlysession(*self.session);
        self.textform = textformof(*self.session);
    } catch (const Failure& failure) {
        auto secrets = passwordsin(self.connectionstring);
        secrets.push_back(self.jetpassword);
        throw withoutsecrets(failure, secrets);
    }
    std::string shown = withoutpasswords(self.connectionstring);
    wipe(self.connectionstring);
    self.connectionstring = std::move(shown);
}

// Runs sql where cancel can reach it, waiting for a database that another
// program holds locked until the command timeout.
void Connection::Impl::run(const Statement& statement, const std::string& sql) {
    {
        std::lock_guard lock(runninglock);
        running = statement.get();
        cancelled = false;
    }
    struct Finished {
        Impl& impl;
        ~Finished() {
            std::lock_guard lock(impl.runninglock);
            impl.running = nullptr;
            impl.lockwait = false;
        }
    } finished{*this};
    runwaitingforlock(statement, sql, {commandtimeout, cancelled, lockwait});
}

// Commits, waiting for a program that reads (and so holds its lock) until the
// command timeout, as a statement waits for one that writes.
void Connection::Impl::commit(const Session& open) {
    struct Finished {
        std::atomic<bool>& lockwait;
        ~Finished() { lockwait = false; }
    } finished{lockwait};
    commitwaitingforlock(open, {commandtimeout, cancelled, lockwait});
}

long Connection::execute(const std::string& sql) { return execute(sql, {}); }

long Connection::execute(const std::string& sql, const std::vector<Parameter>& parameters) {
    Statement statement = impl_->opensession().statement(impl_->commandtimeout);
    odbc::Bindings bound(statement, parameters, impl_->textform);
    impl_->run(statement, sql);
    SQLLEN rows = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(statement.get(), &rows))) rows = -1;
    return static_cast<long>(rows);
}

namespace {

void autocommit(const Session& session, bool on) {
    session.check(SQLSetConnectAttrW(session.handle(), SQL_ATTR_AUTOCOMMIT,
                                     number(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER));
}

// Whether the driver finds the connection gone (SQL_ATTR_CONNECTION_DEAD); no
// where it cannot tell.
bool connectiondead(const Session& session) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(
               SQLGetConnectAttrW(session.handle(), SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
           dead == SQL_CD_TRUE;
}

// An end of a transaction that failed on a line that is gone says so by its
// SQLSTATE, 08S01, whatever the driver's record gave: FreeTDS reports a server
// that hung up during the commit as a mere 01000 "Unexpected EOF".
Failure endfailure(const Session& session, const Failure& failure) {
    if (failure.sqlstate().rfind("08", 0) == 0 || !connectiondead(session)) return failure;
    return Failure(failure.number(), failure.description(), "08S01");
}

// Ends the transaction, then turns autocommit back on. Not after a failed end:
// switching autocommit on commits what is still open, and a rollback that failed
// must not turn into a commit.
void endtransaction(const Session& session, SQLSMALLINT how) {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, session.handle(), how);
    if (!SQL_SUCCEEDED(rc)) throw endfailure(session, odbc::failure(SQL_HANDLE_DBC, session.handle(), rc));
    autocommit(session, true);
}

bool rolledback(const Session& session) {
    return SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, session.handle(), SQL_ROLLBACK));
}

// Whether the engine has ended the transaction by itself, asked after the
// driver's rollback failed. The driver's own answers do not tell: SQLite's
// keeps SQL_ATTR_AUTOCOMMIT off and believes its transaction open. SQLite is
// asked with BEGIN, which succeeds only when no transaction is open, and then
// leaves an empty one where the driver believes one to be; a refused BEGIN
// means that the engine still holds the transaction. Either way the driver's
// next rollback ends it. Other engines cannot be asked so safely: nothing.
std::optional<bool> endedbyengine(const Session& session) {
    std::optional<bool> ended;
    ignorefailure([&] {
        if (!sameletters(dbmsname(session), "SQLite")) return;
        Statement statement = session.statement(defaultcommandtimeout);
        WideText text = odbc::wide("BEGIN");
        ended = SQL_SUCCEEDED(SQLExecDirectW(statement.get(), text.data(), SQL_NTS));
    });
    return ended;
}

}  // namespace

void Connection::begintrans() { autocommit(impl_->opensession(), false); }

void Connection::committrans() {
    const Session& session = impl_->opensession();
    try {
        impl_->commit(session);
    } catch (const Failure& failure) {
        throw endfailure(session, failure);
    }
    autocommit(session, true);
}

void Connection::rollbacktrans() { endtransaction(impl_->opensession(), SQL_ROLLBACK); }

Connection::TransactionEnd Connection::settletrans() noexcept {
    if (!impl_ || !impl_->session) return TransactionEnd::unknown;
    const Session& session = *impl_->session;
    std::optional<bool> ended;
    bool settled = rolledback(session);
    if (!settled) {
        ended = endedbyengine(session);
        settled = ended && rolledback(session);
    }
    // Autocommit goes back on only with no transaction open: it would commit one.
    settled = settled && SQL_SUCCEEDED(SQLSetConnectAttrW(session.handle(), SQL_ATTR_AUTOCOMMIT,
                                                          number(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER));
    if (settled) return ended.value_or(false) ? TransactionEnd::endedbyengine : TransactionEnd::rolledback;
    impl_->closerecordsets();
    impl_->session.reset();
    return TransactionEnd::unknown;
}

bool Connection::isview(const std::string& name) {
    return database::isview(impl_->opensession(), impl_->commandtimeout, name);
}

void Connection::cancel() noexcept {
    if (!impl_) return;
    std::lock_guard lock(impl_->runninglock);
    // Set between two statements too, so that a commit waiting for a lock ends.
    impl_->cancelled = true;
    if (impl_->running) SQLCancel(impl_->running);
}

bool Connection::waitingforlock() const noexcept { return impl_ && impl_->lockwait; }

void Connection::close() {
    if (!impl_->session) throw closedfailure("Bağlantı");
    impl_->closerecordsets();
    impl_->session.reset();
}

bool Connection::isopen() const noexcept { return impl_ && impl_->session.has_value(); }

std::string Connection::dbmsname() const { return database::dbmsname(impl_->opensession()); }

std::vector<std::string> Connection::primarykey(const std::string& table) const {
    return database::primarykey(impl_->opensession(), impl_->commandtimeout, table);
}

std::vector<std::string> Connection::rowidentifier(const std::string& table) const {
    const Session& session = impl_->opensession();
    int timeout = impl_->commandtimeout;
    // The SQLite driver's catalogue cannot be taken: it gives a unique index
    // whose columns may hold NULL as a primary key, and _ROWID_ as the best row
    // identifier of a view and of a table whose columns hide the rowid. The
    // engine is asked itself, and its rowid serves where there is no key:
    // every table has one but a table WITHOUT ROWID, and that one has a key.
    if (sameletters(database::dbmsname(session), "SQLite")) {
        if (auto key = sqliteprimarykey(session, timeout, table); !key.empty()) return key;
        if (auto rowid = sqliterowid(session, timeout, table)) return {*rowid};
        return {};
    }
    if (auto key = database::primarykey(session, timeout, table); !key.empty()) return key;
    return bestrowidentifier(session, timeout, table);
}

// ---- Recordset ----

void Recordset::Impl::release() noexcept {
    if (connection) std::erase(connection->recordsets, this);
    connection = nullptr;
    statement.reset();
    columns.clear();
    row.clear();
    digits.clear();
    eof = true;
}

void Recordset::Impl::fetch() {
    const Statement& rows = openstatement();
    SQLRETURN rc = SQLFetch(rows.get());
    row.clear();
    digits.clear();
    eof = rc == SQL_NO_DATA;
    if (eof) return;
    rows.check(rc);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Field field = readfield(rows, static_cast<SQLUSMALLINT>(i + 1), columns[i].type);
        row.push_back(std::move(field.value));
        digits.push_back(std::move(field.digits));
    }
}

Recordset::Recordset() : impl_(std::make_unique<Impl>()) {}
Recordset::~Recordset() noexcept = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

// options is taken as adCmdUnspecified: the source is SQL text.
void Recordset::open(const std::string& source, Connection& connection, int cursortype, int locktype, int) {
    openrows(source, connection, cursortype, locktype, {});
}

void Recordset::open(const std::string& source, Connection& connection, const std::vector<Parameter>& parameters) {
    openrows(source, connection, adopenforwardonly, adlockreadonly, parameters);
}

void Recordset::openrows(const std::string& source, Connection& connection, int cursortype, int locktype,
                         const std::vector<Parameter>& parameters) {
    if (isopen()) throw Failure(failurenumber::alreadyopen, "Kayıt kümesi zaten açık");
    Connection::Impl& owner = connection.impl();
    Statement statement = owner.opensession().statement(owner.commandtimeout);
    askcursor(statement, owner.cursorlocation, cursortype, locktype);
    {
        // The values are read when the statement runs; the rows need them no more.
        odbc::Bindings bound(statement, parameters, owner.textform);
        owner.run(statement, source);
    }
    SQLSMALLINT count = 0;
    statement.check(SQLNumResultCols(statement.get(), &count));
    if (count <= 0) return;
    std::vector<Column> columns;
    for (SQLSMALLINT i = 1; i <= count; ++i) columns.push_back(odbc::describe(statement, static_cast<SQLUSMALLINT>(i)));

    impl_->statement.emplace(std::move(statement));
    impl_->columns = std::move(columns);
    impl_->connection = &owner;
    owner.recordsets.push_back(impl_.get());
    try {
        impl_->fetch();
    } catch (...) {
        impl_->release();
        throw;
    }
}

void Recordset::close() {
    impl_->openstatement();
    impl_->release();
}

bool Recordset::isopen() const noexcept { return impl_ && impl_->statement.has_value(); }

bool Recordset::eof() const {
    impl_->openstatement();
    return impl_->eof;
}

void Recordset::movenext() {
    impl_->currentrow();
    impl_->fetch();
}

int Recordset::fieldcount() const {
    impl_->openstatement();
    return static_cast<int>(impl_->columns.size());
}

std::string Recordset::fieldname(int index) const { return impl_->columns[impl_->column(index)].name; }

Recordset::FieldKind Recordset::fieldkind(int index) const {
    SQLSMALLINT type = impl_->columns[impl_->column(index)].type;
    if (isnumeric(type)) return FieldKind::number;
    bool binary = type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
    return binary ? FieldKind::binary : FieldKind::text;
}

std::optional<std::string> Recordset::fielddigits(int index) const {
    std::size_t column = impl_->column(index);
    impl_->currentrow();
    return impl_->digits[column];
}

Value Recordset::field(int index) const {
    std::size_t column = impl_->column(index);
    return impl_->currentrow()[column];
}

Value Recordset::field(const std::string& name) const {
    impl_->openstatement();
    for (std::size_t i = 0; i < impl_->columns.size(); ++i)
        if (sameletters(impl_->columns[i].name, name)) return impl_->currentrow()[i];
    throw Failure(failurenumber::itemnotfound, "Alan bulunamadı: " + name);
}

std::string bitness() { return sizeof(void*) == 4 ? "32 bit" : "64 bit"; }

std::string drivernotinstalled(const std::string& driver) { return bitness() + " '" + driver + "' kurulu değil"; }

}  // namespace hizlikdv::database
