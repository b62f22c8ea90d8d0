// The SQLite test databases on Windows, where no SQLite library is linked: they
// are made and read through the SQLite ODBC driver, straight through the ODBC
// API rather than through the access layer under test. Under Wine, odbc32 hands
// the calls to the host's unixODBC, so the same driver serves both builds.
#include "support/sqlitefile.h"

#include "platform/codepage.h"

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace hizlikdv::testing {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

template <SQLSMALLINT Type>
struct HandleFree {
    void operator()(SQLHANDLE handle) const noexcept { SQLFreeHandle(Type, handle); }
};
template <SQLSMALLINT Type>
using Handle = std::unique_ptr<void, HandleFree<Type>>;

std::u16string wide(std::string_view utf8) { return platform::toutf16(utf8); }

SQLWCHAR* sqltext(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

std::string diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRecW(type, handle, 1, state, &native, nullptr, 0, &length);
    std::u16string message(static_cast<std::size_t>(length) + 1, u'\0');
    SQLGetDiagRecW(type, handle, 1, state, &native, reinterpret_cast<SQLWCHAR*>(message.data()),
                   static_cast<SQLSMALLINT>(message.size()), &length);
    message.resize(static_cast<std::size_t>(length));
    return platform::fromutf16(message);
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (!SQL_SUCCEEDED(rc)) throw std::runtime_error(std::string("sqlite ") + what + ": " + diagnostic(type, handle));
}

// The name under which the SQLite3 driver is registered: its own installer's name
// on Windows, the host's name under Wine without an alias for it.
std::u16string sqlitedriver(SQLHENV env) {
    std::u16string found;
    SQLWCHAR name[256];
    SQLSMALLINT namelength = 0, attributeslength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(env, direction, name, 256, &namelength, nullptr, 0, &attributeslength))) {
        direction = SQL_FETCH_NEXT;
        std::u16string driver(reinterpret_cast<const char16_t*>(name));
        if (driver == u"SQLite3 ODBC Driver") return driver;
        if (driver == u"SQLite3") found = driver;
    }
    if (found.empty()) throw std::runtime_error("no SQLite3 ODBC driver is registered");
    return found;
}

class Database {
public:
    explicit Database(const std::string& path) {
        SQLHANDLE raw = SQL_NULL_HANDLE;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &raw)))
            throw std::runtime_error("sqlite: no ODBC environment");
        env_.reset(raw);
        SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        check(SQLAllocHandle(SQL_HANDLE_DBC, env_.get(), &raw), SQL_HANDLE_ENV, env_.get(), "connection");
        dbc_.reset(raw);
        // The path is not the last value: under Wine the host's driver manager can
        // read past the end of a trailing one.
        std::u16string connection =
            u"Driver={" + sqlitedriver(env_.get()) + u"};Database=" + wide(path) + u";Timeout=10000";
        check(SQLDriverConnectW(dbc_.get(), nullptr, sqltext(connection), SQL_NTS, nullptr, 0, nullptr,
                                SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc_.get(), ("open " + path).c_str());
        connected_ = true;
    }
    ~Database() {
        if (connected_) SQLDisconnect(dbc_.get());
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Handle<SQL_HANDLE_STMT> run(const std::string& sql) {
        SQLHANDLE raw = SQL_NULL_HANDLE;
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &raw), SQL_HANDLE_DBC, dbc_.get(), "statement");
        Handle<SQL_HANDLE_STMT> statement(raw);
        std::u16string text = wide(sql);
        SQLRETURN rc = SQLExecDirectW(statement.get(), sqltext(text), SQL_NTS);
        if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, statement.get(), "exec");
        return statement;
    }

    // Each row's columns joined by '|', NULL as "".
    std::vector<std::string> query(const std::string& sql) {
        Handle<SQL_HANDLE_STMT> statement = run(sql);
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement.get(), &columns);
        std::vector<std::string> rows;
        while (SQL_SUCCEEDED(SQLFetch(statement.get()))) {
            std::string row;
            for (SQLUSMALLINT column = 1; column <= columns; ++column) {
                if (column > 1) row += '|';
                row += text(statement.get(), column);
            }
            rows.push_back(row);
        }
        return rows;
    }

private:
    static std::string text(SQLHSTMT statement, SQLUSMALLINT column) {
        std::u16string value;
        char16_t chunk[256];
        SQLLEN indicator = 0;
        for (;;) {
            SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA || indicator == SQL_NULL_DATA) break;
            check(rc, SQL_HANDLE_STMT, statement, "read");
            const std::size_t room = sizeof chunk / sizeof chunk[0] - 1;
            const std::size_t got = indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) / 2 > room
                                        ? room
                                        : static_cast<std::size_t>(indicator) / 2;
            value.append(chunk, got);
            if (rc == SQL_SUCCESS) break;
        }
        return platform::fromutf16(value);
    }

    Handle<SQL_HANDLE_ENV> env_;
    Handle<SQL_HANDLE_DBC> dbc_;
    bool connected_ = false;
};

// The SQLite driver reads its Database value up to the first ';' and knows no
// quoting, so a file whose name holds one is worked on under another name beside
// it, and gets its own name back afterwards.
class Reachable {
public:
    explicit Reachable(const std::string& path) : path_(path), alias_(path) {
        const std::size_t slash = path.find_last_of("/\\");
        const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
        if (path.find(';', name) == std::string::npos) return;
        if (path.find(';') < name) throw std::runtime_error("sqlite: no folder with ';' in its name: " + path);
        alias_.insert(name, "sqlite-");
        for (std::size_t at = alias_.find(';', name); at != std::string::npos; at = alias_.find(';', at))
            alias_[at] = '_';
        if (GetFileAttributesW(widepath(path_).c_str()) != INVALID_FILE_ATTRIBUTES) move(path_, alias_);
    }
    ~Reachable() noexcept(false) {
        if (alias_ != path_ && !std::uncaught_exceptions()) move(alias_, path_);
    }
    Reachable(const Reachable&) = delete;
    Reachable& operator=(const Reachable&) = delete;

    const std::string& path() const { return alias_; }

    static std::wstring widepath(const std::string& utf8) {
        const std::u16string text = platform::toutf16(utf8);
        return std::wstring(text.begin(), text.end());
    }
private:
    static void move(const std::string& from, const std::string& to) {
        if (!MoveFileExW(widepath(from).c_str(), widepath(to).c_str(), MOVEFILE_REPLACE_EXISTING))
            throw std::runtime_error("sqlite: cannot rename " + from + " to " + to);
    }

    std::string path_;
    std::string alias_;
};

}  // namespace

void sqliteexec(const std::string& path, const std::string& sql) {
    Reachable file(path);
    {
        Database db(file.path());
        db.run(sql);
    }
}

std::vector<std::string> kdvcolumn(const std::string& path, const std::string& table) {
    Reachable file(path);
    Database db(file.path());
    return db.query("SELECT typeof(kdv) || ':' || ifnull(kdv, '') FROM " + table + " ORDER BY id");
}

std::string dumpdb(const std::string& path) {
    Reachable file(path);
    Database db(file.path());
    std::string dump;
    for (const auto& name : db.query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        dump += "[" + name + "]\n";
        for (const auto& row : db.query("SELECT * FROM \"" + name + "\" ORDER BY rowid")) dump += row + "\n";
    }
    return dump;
}

SqliteLock::SqliteLock(const std::string& path) {
    auto database = std::make_shared<Database>(path);
    database->run("BEGIN EXCLUSIVE");
    held_ = database;
}

// No process can be killed by the test itself here, so the state a killed one leaves
// is taken as a copy: while the writer still has the file open, its three files are
// copied aside; the writer's close then folds the -wal into the file and removes
// it, and the copies take the files' places.
void killedwriter(const std::string& path, const std::string& sql) {
    const std::vector<std::string> suffixes = {"", "-wal", "-shm"};
    {
        Database writer(path);
        writer.run("PRAGMA wal_autocheckpoint = 0");
        writer.run(sql);
        for (const auto& suffix : suffixes)
            if (!CopyFileW(Reachable::widepath(path + suffix).c_str(),
                           Reachable::widepath(path + ".killed" + suffix).c_str(), FALSE))
                throw std::runtime_error("sqlite killed writer: cannot copy " + path + suffix);
    }
    for (const auto& suffix : suffixes)
        if (!MoveFileExW(Reachable::widepath(path + ".killed" + suffix).c_str(),
                         Reachable::widepath(path + suffix).c_str(), MOVEFILE_REPLACE_EXISTING))
            throw std::runtime_error("sqlite killed writer: cannot restore " + path + suffix);
}

}  // namespace hizlikdv::testing
