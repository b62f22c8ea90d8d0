// ODBC as the access layer uses it: handles that free themselves, the driver's
// diagnostics gathered into one Failure, texts in the driver's UTF-16, and a
// connected session. The wide functions are used on every platform.
#pragma once

#include "database/parameter.h"
#include "platform/failure.h"

#ifdef _WIN32
#include <windows.h>  // the ODBC headers of Windows need its types first
#endif
#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace hizlikdv::database::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC functions must take UTF-16");

using WideText = std::vector<SQLWCHAR>;

// Overwrites a text that held a password before its memory goes back to the heap.
template <class Text>
void wipe(Text& text) noexcept {
    using Unit = std::remove_pointer_t<decltype(text.data())>;
    volatile Unit* unit = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) unit[i] = Unit{};
}

// A text that may hold a password: wiped however the scope ends. It is taken
// over by copying and wiping the source, since a moved-from string may keep the
// characters in its own buffer; it cannot be copied or moved on, so that the
// password lives in this one place.
template <class Text>
class Secret {
public:
    explicit Secret(Text&& source) : text(source) { wipe(source); }
    ~Secret() { wipe(text); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    Text text;
};

// UTF-8 to the driver's UTF-16, with the terminating zero.
WideText wide(std::string_view utf8);
std::string narrow(const SQLWCHAR* text, std::size_t length);

// Every record that the driver left on the handle, in one failure: the messages
// one to a line, the native code and SQLSTATE of the first error among them.
Failure failure(SQLSMALLINT kind, SQLHANDLE handle, SQLRETURN rc);

// A number handed to SQLSetConnectAttr and SQLSetStmtAttr in place of a pointer.
inline SQLPOINTER number(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(value); }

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
            throw failure(ParentKind, parent, rc);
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
        if (!SQL_SUCCEEDED(rc)) throw failure(Kind, handle_, rc);
    }

private:
    SQLHANDLE handle_ = nullptr;
};

using Environment = Handle<SQL_HANDLE_ENV, SQL_HANDLE_ENV>;
using DatabaseHandle = Handle<SQL_HANDLE_DBC, SQL_HANDLE_ENV>;
using Statement = Handle<SQL_HANDLE_STMT, SQL_HANDLE_DBC>;

// An environment for ODBC 3 behaviour.
Environment odbc3environment();

// The names of the installed ODBC drivers, as far as the driver manager lists them.
std::vector<std::string> installeddrivers(const Environment& environment);

// A connected database handle; disconnected when it goes. A constructor that fails
// leaves nothing connected or allocated.
class Session {
public:
    // Connects by the ODBC connection string, never prompting; logintimeout in
    // seconds. Read only: the driver's read-only access mode is asked for.
    Session(const std::string& connectionstring, int logintimeout, bool readonly = false);
    ~Session() noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A new statement whose runs are bounded by timeout seconds (0: no limit).
    Statement statement(int timeout) const;

    // The connection's own handle, for its attributes and transactions.
    SQLHANDLE handle() const noexcept { return database_.get(); }
    void check(SQLRETURN rc) const { database_.check(rc); }

private:
    Environment environment_;
    DatabaseHandle database_;
};

// Runs sql on the statement; a searched change that met no rows is no failure.
void run(const Statement& statement, const std::string& sql);

// How a driver takes a bound text whole, with every character and any NUL.
enum class TextForm {
    utf16,  // SQL_C_WCHAR: what the wide ODBC functions mean, for most drivers
    // SQL_C_CHAR holding UTF-8: the SQLite driver cuts an SQL_C_WCHAR value at
    // its first NUL, but hands these bytes to the engine as they are.
    utf8,
};

// Parameters bound to a statement's markers, in order, for as long as the object
// lives: it holds the buffers that the driver reads when the statement runs,
// and unbinds them when it goes. Texts go in the given form with their length,
// so that a NUL inside one travels too; integers as SQL_BIGINT, binary values as
// SQL_VARBINARY. Raises Failure when the driver refuses a binding or there are
// more than an ODBC statement can number (65535).
class Bindings {
public:
    Bindings(const Statement& statement, const std::vector<Parameter>& parameters, TextForm form);
    ~Bindings() noexcept;
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;

private:
    // One marker's value in the form that the driver reads, and its length.
    struct Slot {
        std::int64_t integer = 0;
        double real = 0;
        std::u16string text;
        std::string bytes;
        SQLLEN indicator = 0;
    };
    void bind(SQLUSMALLINT number, const Parameter& parameter, Slot& slot, TextForm form) const;

    SQLHANDLE statement_;
    // Sized once: the driver keeps the addresses of the slots' buffers.
    std::vector<Slot> slots_;
};

// One column of a statement's result: its name and SQL type.
struct Column {
    std::string name;
    SQLSMALLINT type = SQL_UNKNOWN_TYPE;
};

// The column at index (from 1).
Column describe(const Statement& statement, SQLUSMALLINT index);

// The column's text in the current row, read in parts as long as the driver has
// more; nothing for NULL.
std::optional<std::u16string> readtext(const Statement& statement, SQLUSMALLINT index);

}  // namespace hizlikdv::database::odbc
