#include "database/access.h"

#include "database/connstring.h"
#include "database/drivertext.h"
#include "platform/codepage.h"
#include "platform/failure.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace hizlikdv::database {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC functions must take UTF-16");

// ADO's numbers for the failures that are the access layer's own.
constexpr long argumentoutofrange = 3001;
constexpr long nocurrentrecord = 3021;
constexpr long itemnotfound = 3265;

// The cursor and lock types that the connection module does not name.
constexpr int adopenkeyset = 1;
constexpr int adopenstatic = 3;
constexpr int adlockpessimistic = 2;
constexpr int adlockbatchoptimistic = 4;

using WideText = std::vector<SQLWCHAR>;

// Overwrites a text that held a password before its memory goes back to the heap.
template <class Text>
void wipe(Text& text) noexcept {
    using Unit = std::remove_pointer_t<decltype(text.data())>;
    volatile Unit* unit = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) unit[i] = Unit{};
}

// A text that may hold a password: wiped however the scope ends.
template <class Text>
struct Secret {
    Text text;
    ~Secret() { wipe(text); }
};

// UTF-8 to the driver's UTF-16, with the terminating zero.
WideText wide(std::string_view utf8) {
    Secret<std::u16string> utf16{platform::toutf16(utf8)};
    WideText text(utf16.text.begin(), utf16.text.end());
    text.push_back(0);
    return text;
}

std::string narrow(const SQLWCHAR* text, std::size_t length) {
    return platform::fromutf16(std::u16string(text, text + length));
}

SQLINTEGER widelength(const WideText& text) {
    if (text.size() - 1 > static_cast<std::size_t>(INT_MAX))
        throw Failure(argumentoutofrange, "Komut metni çok uzun");
    return static_cast<SQLINTEGER>(text.size() - 1);
}

bool sameletters(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// ---- driver failures ----

struct Diagnostic {
    std::string state;
    long native = 0;
    std::string text;
};

// The message of one diagnostic record, asked again with the room that the driver
// said it needs when the first answer was cut short.
std::optional<Diagnostic> diagnostic(SQLSMALLINT kind, SQLHANDLE handle, SQLSMALLINT record) {
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    WideText message(SQL_MAX_MESSAGE_LENGTH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SQLRETURN rc = SQLGetDiagRecW(kind, handle, record, state, &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
        if (!SQL_SUCCEEDED(rc)) return std::nullopt;
        if (length < static_cast<SQLSMALLINT>(message.size())) break;
        message.resize(static_cast<std::size_t>(length) + 1);
    }
    length = std::clamp<SQLSMALLINT>(length, 0, static_cast<SQLSMALLINT>(message.size() - 1));
    return Diagnostic{narrow(state, SQL_SQLSTATE_SIZE), native, narrow(message.data(), length)};
}

// Every record that the driver left on the handle, in one failure: the messages
// one to a line, the native code and SQLSTATE of the first error among them (the
// driver manager may put warnings, class 01, before it).
Failure odbcfailure(SQLSMALLINT kind, SQLHANDLE handle, SQLRETURN rc) {
    std::vector<Diagnostic> records;
    for (SQLSMALLINT record = 1; handle != nullptr; ++record) {
        auto next = diagnostic(kind, handle, record);
        if (!next) break;
        records.push_back(std::move(*next));
    }
    if (records.empty()) return Failure(rc, "ODBC sürücüsü açıklamasız bir hata bildirdi");
    std::string text;
    for (const auto& record : records) text += (text.empty() ? "" : "\n") + record.text;
    auto error = std::find_if(records.begin(), records.end(),
                              [](const Diagnostic& record) { return record.state.rfind("01", 0) != 0; });
    const Diagnostic& first = error != records.end() ? *error : records.front();
    return Failure(first.native, text, first.state);
}

// ---- handles ----

// One ODBC handle of one kind, freed with the object. A constructor that fails
// holds nothing.
template <SQLSMALLINT Kind, SQLSMALLINT ParentKind>
class Handle {
public:
    explicit Handle(SQLHANDLE parent) {
        SQLRETURN rc = SQLAllocHandle(Kind, parent, &handle_);
        if (!SQL_SUCCEEDED(rc)) {
            handle_ = nullptr;
            if (parent == SQL_NULL_HANDLE) throw Failure(rc, "ODBC sürücü yöneticisi başlatılamadı");
            throw odbcfailure(ParentKind, parent, rc);
        }
    }
    ~Handle() noexcept {
        if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(Kind, handle_);
    }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const noexcept { return handle_; }
    void check(SQLRETURN rc) const {
        if (!SQL_SUCCEEDED(rc)) throw odbcfailure(Kind, handle_, rc);
    }

private:
    SQLHANDLE handle_ = nullptr;
};

using Environment = Handle<SQL_HANDLE_ENV, SQL_HANDLE_ENV>;
using DatabaseHandle = Handle<SQL_HANDLE_DBC, SQL_HANDLE_ENV>;
using Statement = Handle<SQL_HANDLE_STMT, SQL_HANDLE_DBC>;

Environment odbc3environment() {
    Environment environment(SQL_NULL_HANDLE);
    environment.check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                                    reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    return environment;
}

#ifdef _WIN32
// The names of the installed ODBC drivers, as far as the driver manager lists them.
std::vector<std::string> installeddrivers(const Environment& environment) {
    constexpr SQLSMALLINT room = 256;
    std::vector<std::string> names;
    SQLWCHAR name[room];
    SQLWCHAR attributes[room];
    SQLSMALLINT namelength = 0, attributeslength = 0;
    // A name cut short by the room (SQL_SUCCESS_WITH_INFO) is none of those looked for.
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLRETURN rc = SQLDriversW(environment.get(), direction, name, room, &namelength, attributes, room,
                                   &attributeslength);
        if (!SQL_SUCCEEDED(rc)) return names;
        namelength = std::clamp<SQLSMALLINT>(namelength, 0, room - 1);
        names.push_back(narrow(name, static_cast<std::size_t>(namelength)));
    }
}

// The SQLite driver by the name under which it is installed: the Windows name
// when it is there, else the Linux name (the host's driver under Wine), else the
// Windows name all the same, so that the failure to load it names the driver
// that the user should install. Asked on every open: a driver installed while the
// program runs is found.
std::string installedsqlitedriver() {
    bool unixname = false;
    for (const auto& name : installeddrivers(odbc3environment())) {
        if (sameletters(name, windowssqlitedriver)) return windowssqlitedriver;
        unixname = unixname || sameletters(name, unixsqlitedriver);
    }
    return unixname ? unixsqlitedriver : windowssqlitedriver;
}
#else
// unixODBC installs the driver under the one name that translate uses.
std::string installedsqlitedriver() { return {}; }
#endif

SQLPOINTER number(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

// unixODBC chooses how it narrows texts for the connection when the handle is made.
DatabaseHandle utf8connection(const Environment& environment) {
    Utf8DriverText utf8;
    return DatabaseHandle(environment.get());
}

// A connected database handle; disconnected when it goes. A constructor that fails
// leaves nothing connected or allocated.
class Session {
public:
    Session(const std::string& odbc, int logintimeout, bool readonly)
        : environment_(odbc3environment()), database_(utf8connection(environment_)) {
        // A driver without a login timeout is still worth trying: the answer is not checked.
        SQLSetConnectAttrW(database_.get(), SQL_ATTR_LOGIN_TIMEOUT, number(static_cast<SQLULEN>(logintimeout)), 0);
        // Most drivers take the access mode as a hint only; see readonlysession.
        if (readonly) SQLSetConnectAttrW(database_.get(), SQL_ATTR_ACCESS_MODE, number(SQL_MODE_READ_ONLY), 0);
        Secret<WideText> text{wide(odbc)};
        if (text.text.size() - 1 > SHRT_MAX)
            throw Failure(failurenumber::badconnectionstring, "Bağlantı dizesi çok uzun");
        SQLSMALLINT written = 0;
        database_.check(SQLDriverConnectW(database_.get(), nullptr, text.text.data(),
                                          static_cast<SQLSMALLINT>(text.text.size() - 1), nullptr, 0, &written,
                                          SQL_DRIVER_NOPROMPT));
    }
    ~Session() noexcept { SQLDisconnect(database_.get()); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SQLHDBC handle() const noexcept { return database_.get(); }

    Statement statement(int timeout) const {
        Statement statement(database_.get());
        // Drivers that cannot time a statement still run it.
        SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT, number(static_cast<SQLULEN>(timeout)), 0);
        return statement;
    }

private:
    Environment environment_;
    DatabaseHandle database_;
};

void run(const Statement& statement, const std::string& sql) {
    WideText text = wide(sql);
    SQLRETURN rc = SQLExecDirectW(statement.get(), text.data(), widelength(text));
    if (rc != SQL_NO_DATA) statement.check(rc);  // no data: a searched change that met no rows
}

// ---- read-only connections ----

std::string dbmsname(const Session& session) {
    SQLWCHAR name[128] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfoW(session.handle(), SQL_DBMS_NAME, name, sizeof name, &length);
    if (!SQL_SUCCEEDED(rc)) throw odbcfailure(SQL_HANDLE_DBC, session.handle(), rc);
    auto bytes = static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0));
    std::size_t units = std::min(bytes / sizeof(SQLWCHAR), std::size(name) - 1);
    return narrow(name, units);
}

// The SQLite and PostgreSQL drivers take SQL_MODE_READ_ONLY without acting on it:
// the engines themselves are asked. An engine that refuses leaves the session as
// it is; the caller sends reads only in any case.
void readonlysession(const Session& session) {
    ignorefailure([&] {
        std::string engine = dbmsname(session);
        const char* sql = sameletters(engine, "SQLite")       ? "PRAGMA query_only = 1"
                          : sameletters(engine, "PostgreSQL") ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
                                                              : nullptr;
        if (sql) run(session.statement(defaultcommandtimeout), sql);
    });
}

// ---- passwords kept out of failure texts ----

std::vector<std::string> passwordsin(const std::string& connectionstring) {
    std::vector<std::string> passwords;
    auto gather = [&](auto parse) {
        try {
            for (const auto& keyword : parse(connectionstring))
                if (sameletters(keyword.name, "Password") || sameletters(keyword.name, "Pwd") ||
                    sameletters(keyword.name, jetpasswordproperty))
                    passwords.push_back(keyword.value);
        } catch (const Failure&) {
        }
    };
    gather(parseoledb);
    gather(parseodbc);
    return passwords;
}

// Drivers do not echo passwords, but a failure text reaches the user: this makes
// sure. Passwords shorter than three characters would only blot out ordinary words.
Failure withoutsecrets(const Failure& failure, const std::vector<std::string>& secrets) {
    std::string text = failure.description();
    for (const auto& secret : secrets) {
        if (secret.size() < 3) continue;
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return Failure(failure.number(), text, failure.sqlstate());
}

// ---- recordset columns ----

struct Column {
    std::string name;
    SQLSMALLINT type = SQL_UNKNOWN_TYPE;
};

Column describe(const Statement& statement, SQLUSMALLINT index) {
    WideText name(64);
    SQLSMALLINT length = 0, type = SQL_UNKNOWN_TYPE, digits = 0, nullable = 0;
    SQLULEN size = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        statement.check(SQLDescribeColW(statement.get(), index, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                        &length, &type, &size, &digits, &nullable));
        if (length < static_cast<SQLSMALLINT>(name.size())) break;
        name.resize(static_cast<std::size_t>(length) + 1);
    }
    length = std::clamp<SQLSMALLINT>(length, 0, static_cast<SQLSMALLINT>(name.size() - 1));
    // unixODBC gives the byte count of a narrow driver's name, more than the
    // characters of a non-ASCII one: the name ends at its terminating zero.
    length = static_cast<SQLSMALLINT>(std::find(name.begin(), name.begin() + length, 0) - name.begin());
    return {narrow(name.data(), static_cast<std::size_t>(length)), type};
}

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
    case SQL_NUMERIC:
        return true;
    default:
        return false;
    }
}

// The column's text, read in parts as long as the driver has more; nothing for NULL.
std::optional<std::u16string> readtext(const Statement& statement, SQLUSMALLINT index) {
    std::u16string text;
    WideText part(256);
    for (;;) {
        SQLLEN indicator = 0;
        auto room = static_cast<SQLLEN>(part.size() * sizeof(SQLWCHAR));
        SQLRETURN rc = SQLGetData(statement.get(), index, SQL_C_WCHAR, part.data(), room, &indicator);
        if (rc == SQL_NO_DATA) return text;
        statement.check(rc);
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        bool whole = indicator != SQL_NO_TOTAL && indicator + static_cast<SQLLEN>(sizeof(SQLWCHAR)) <= room;
        std::size_t units = whole ? static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) : part.size() - 1;
        text.append(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(units));
        if (whole) return text;
        if (indicator != SQL_NO_TOTAL) part.resize(static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) - units + 1);
    }
}

Value readfield(const Statement& statement, SQLUSMALLINT index, SQLSMALLINT type) {
    auto text = readtext(statement, index);
    if (!text) return {};
    std::string utf8 = platform::fromutf16(*text);
    if (isnumeric(type)) {
        // A SQLite column declared numeric may still hold a text: it stays a text.
        std::optional<double> number;
        ignorefailure([&] { number = readnumber(utf8); });
        if (number) return *number;
    }
    return utf8;
}

SQLULEN odbccursor(int cursortype) {
    switch (cursortype) {
    case adopenkeyset:
        return SQL_CURSOR_KEYSET_DRIVEN;
    case adopendynamic:
        return SQL_CURSOR_DYNAMIC;
    case adopenstatic:
        return SQL_CURSOR_STATIC;
    default:
        return SQL_CURSOR_FORWARD_ONLY;
    }
}

SQLULEN odbcconcurrency(int locktype) {
    switch (locktype) {
    case adlockpessimistic:
        return SQL_CONCUR_LOCK;
    case adlockoptimistic:
    case adlockbatchoptimistic:
        return SQL_CONCUR_VALUES;
    default:
        return SQL_CONCUR_READ_ONLY;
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
    std::vector<Recordset::Impl*> recordsets;

    ~Impl();
    void connect(std::string& odbc);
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
            throw Failure(itemnotfound, "Alan bulunamadı: " + std::to_string(index));
        return static_cast<std::size_t>(index);
    }
    const std::vector<Value>& currentrow() const {
        openstatement();
        if (eof) throw Failure(nocurrentrecord, "Geçerli kayıt yok: kayıtların sonuna gelindi");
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

// The driver manager could not load the driver: Windows says IM002, unixODBC only
// warns (01000) that it cannot open the library.
bool drivermissing(const Failure& failure) {
    return failure.sqlstate() == "IM002" || failure.sqlstate().rfind("01", 0) == 0;
}

// The Access driver that comes with 32-bit Windows is the older one: when the newer
// one is not installed, the older one gets its turn. When neither is, the failure
// names the newer one.
void Connection::Impl::connect(std::string& odbc) {
    std::string newer = std::string("Driver={") + accessdriver + "}";
    try {
        session.emplace(odbc, connectiontimeout, readonly);
    } catch (const Failure& failure) {
        if (!drivermissing(failure) || odbc.compare(0, newer.size(), newer) != 0) throw;
        odbc.replace(0, newer.size(), std::string("Driver={") + olderaccessdriver + "}");
        try {
            session.emplace(odbc, connectiontimeout, readonly);
        } catch (const Failure& older) {
            if (drivermissing(older)) throw failure;
            throw;
        }
    }
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {}
Connection::~Connection() noexcept = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

Connection::Impl& Connection::impl() const { return *impl_; }

void Connection::connectionstring(const std::string& text) {
    if (impl_->session)
        throw Failure(failurenumber::alreadyopen, "Bağlantı açıkken bağlantı dizesi değiştirilemez");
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
        throw Failure(itemnotfound, "Sağlayıcı özelliği bulunamadı: " + name);
    }
}

void Connection::cursorlocation(int location) {
    if (location != aduseserver && location != aduseclient)
        throw Failure(argumentoutofrange, "Geçersiz imleç yeri: " + std::to_string(location));
    impl_->cursorlocation = location;
}

int Connection::cursorlocation() const { return impl_->cursorlocation; }

void Connection::commandtimeout(int seconds) {
    if (seconds < 0)
        throw Failure(argumentoutofrange, "Geçersiz komut zaman aşımı: " + std::to_string(seconds));
    impl_->commandtimeout = seconds;
}

int Connection::commandtimeout() const { return impl_->commandtimeout; }

void Connection::connectiontimeout(int seconds) {
    if (seconds < 0)
        throw Failure(argumentoutofrange, "Geçersiz bağlantı zaman aşımı: " + std::to_string(seconds));
    impl_->connectiontimeout = seconds;
}

int Connection::connectiontimeout() const { return impl_->connectiontimeout; }

void Connection::readonly(bool on) { impl_->readonly = on; }

bool Connection::readonly() const { return impl_->readonly; }

void Connection::open() {
    Impl& self = *impl_;
    if (self.session) throw Failure(failurenumber::alreadyopen, "Bağlantı zaten açık");
    try {
        TranslateOptions options{self.jetpassword, self.sqlserverdriver, self.commandtimeout,
                                 installedsqlitedriver(), self.readonly};
        Secret<std::string> odbc{translate(self.connectionstring, options)};
        wipe(options.jetpassword);
        self.connect(odbc.text);
        if (self.readonly) readonlysession(*self.session);
    } catch (const Failure& failure) {
        auto secrets = passwordsin(self.connectionstring);
        secrets.push_back(self.jetpassword);
        throw withoutsecrets(failure, secrets);
    }
    std::string shown = withoutpasswords(self.connectionstring);
    wipe(self.connectionstring);
    self.connectionstring = std::move(shown);
}

long Connection::execute(const std::string& sql) {
    Statement statement = impl_->opensession().statement(impl_->commandtimeout);
    run(statement, sql);
    SQLLEN rows = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(statement.get(), &rows))) rows = -1;
    return static_cast<long>(rows);
}

void Connection::close() {
    if (!impl_->session) throw closedfailure("Bağlantı");
    impl_->closerecordsets();
    impl_->session.reset();
}

bool Connection::isopen() const noexcept { return impl_ && impl_->session.has_value(); }

std::string Connection::dbmsname() const { return database::dbmsname(impl_->opensession()); }

std::vector<std::string> Connection::primarykey(const std::string& table) const {
    Statement statement = impl_->opensession().statement(impl_->commandtimeout);
    WideText name = wide(table);
    if (name.size() - 1 > SHRT_MAX) return {};
    SQLRETURN rc = SQLPrimaryKeysW(statement.get(), nullptr, 0, nullptr, 0, name.data(),
                                   static_cast<SQLSMALLINT>(name.size() - 1));
    if (!SQL_SUCCEEDED(rc)) return {};  // a driver without the catalogue function
    // COLUMN_NAME is the fourth column of the answer, KEY_SEQ the fifth.
    std::vector<std::pair<long, std::string>> columns;
    for (rc = SQLFetch(statement.get()); SQL_SUCCEEDED(rc); rc = SQLFetch(statement.get())) {
        auto column = readtext(statement, 4);
        auto sequence = readtext(statement, 5);
        if (!column) continue;
        std::optional<double> position;
        if (sequence) ignorefailure([&] { position = readnumber(platform::fromutf16(*sequence)); });
        columns.emplace_back(position ? static_cast<long>(*position) : 0, platform::fromutf16(*column));
    }
    if (rc != SQL_NO_DATA) statement.check(rc);
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& column : columns) names.push_back(std::move(column.second));
    return names;
}

// ---- Recordset ----

void Recordset::Impl::release() noexcept {
    if (connection) std::erase(connection->recordsets, this);
    connection = nullptr;
    statement.reset();
    columns.clear();
    row.clear();
    eof = true;
}

void Recordset::Impl::fetch() {
    const Statement& rows = openstatement();
    SQLRETURN rc = SQLFetch(rows.get());
    row.clear();
    eof = rc == SQL_NO_DATA;
    if (eof) return;
    rows.check(rc);
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.push_back(readfield(rows, static_cast<SQLUSMALLINT>(i + 1), columns[i].type));
}

Recordset::Recordset() : impl_(std::make_unique<Impl>()) {}
Recordset::~Recordset() noexcept = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

// options is taken as adCmdUnspecified: the source is SQL text.
void Recordset::open(const std::string& source, Connection& connection, int cursortype, int locktype, int) {
    if (isopen()) throw Failure(failurenumber::alreadyopen, "Kayıt kümesi zaten açık");
    Connection::Impl& owner = connection.impl();
    Statement statement = owner.opensession().statement(owner.commandtimeout);
    askcursor(statement, owner.cursorlocation, cursortype, locktype);
    run(statement, source);
    SQLSMALLINT count = 0;
    statement.check(SQLNumResultCols(statement.get(), &count));
    if (count <= 0) return;
    std::vector<Column> columns;
    for (SQLSMALLINT i = 1; i <= count; ++i) columns.push_back(describe(statement, static_cast<SQLUSMALLINT>(i)));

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

Value Recordset::field(int index) const {
    std::size_t column = impl_->column(index);
    return impl_->currentrow()[column];
}

Value Recordset::field(const std::string& name) const {
    impl_->openstatement();
    for (std::size_t i = 0; i < impl_->columns.size(); ++i)
        if (sameletters(impl_->columns[i].name, name)) return impl_->currentrow()[i];
    throw Failure(itemnotfound, "Alan bulunamadı: " + name);
}

}  // namespace hizlikdv::database
