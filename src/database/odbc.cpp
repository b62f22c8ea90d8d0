/*
 * Wraps the ODBC wide-character API: UTF-8 text goes in as zero-terminated UTF-16 and comes back
 * out, diagnostic records become one Failure, and connections, statements, parameter bindings,
 * column descriptions and long text columns are handled here. Session builds an ODBC 3
 * environment, allocates its connection handle under Utf8DriverText so that unixODBC picks UTF-8
 * narrowing, then connects under a second one. Bindings keeps the buffers the driver reads when
 * the statement executes, so it must live until execution ends; its destructor resets the
 * statement's parameters.
 */
#include "database/odbc.h"

#include "database/drivertext.h"
#include "platform/codepage.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace hizlikdv::database::odbc {

namespace {

// One diagnostic record: its SQLSTATE, the driver's native error number and the message.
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
    // The first try uses SQL_MAX_MESSAGE_LENGTH units; a reported length that fills the buffer
    // means the text was cut, so the buffer grows to length plus one for the terminator and the
    // second answer is taken as it comes.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SQLRETURN rc = SQLGetDiagRecW(kind, handle, record, state, &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
        // A record number past the last one fails here, and the nullopt ends failure's loop.
        if (!SQL_SUCCEEDED(rc)) return std::nullopt;
        if (length < static_cast<SQLSMALLINT>(message.size())) break;
        message.resize(static_cast<std::size_t>(length) + 1);
    }
    // Keeps the length inside the buffer even when the second answer still reports more, or a
    // negative value.
    length = std::clamp<SQLSMALLINT>(length, 0, static_cast<SQLSMALLINT>(message.size() - 1));
    return Diagnostic{narrow(state, SQL_SQLSTATE_SIZE), native,
                      narrow(message.data(), static_cast<std::size_t>(length))};
}

// The size without the terminating zero: wide("abc") holds 4 units and gives 3.
SQLINTEGER widelength(const WideText& text) {
    if (text.size() - 1 > static_cast<std::size_t>(INT_MAX))
        throw Failure(failurenumber::argumentoutofrange, "Komut metni çok uzun");
    return static_cast<SQLINTEGER>(text.size() - 1);
}

// unixODBC chooses how it narrows texts for the connection when the handle is made.
DatabaseHandle utf8connection(const Environment& environment) {
    // The object lives only while the handle is allocated, which is when unixODBC fixes the
    // conversion; its end restores the thread's previous setting.
    Utf8DriverText utf8;
    return DatabaseHandle(environment.get());
}

}  // namespace

WideText wide(std::string_view utf8) {
    Secret<std::u16string> utf16{platform::toutf16(utf8)};
    WideText text(utf16.text.begin(), utf16.text.end());
    // The terminator that the ODBC calls need; callers pass size() - 1 as the length.
    text.push_back(0);
    return text;
}

std::string narrow(const SQLWCHAR* text, std::size_t length) {
    return platform::fromutf16(std::u16string(text, text + length));
}

// The driver manager may put warnings (class 01) before the error.
Failure failure(SQLSMALLINT kind, SQLHANDLE handle, SQLRETURN rc) {
    std::vector<Diagnostic> records;
    // Records are numbered from 1; a null handle yields none.
    for (SQLSMALLINT record = 1; handle != nullptr; ++record) {
        auto next = diagnostic(kind, handle, record);
        if (!next) break;
        records.push_back(std::move(*next));
    }
    // Without any record the return code itself becomes the failure's number.
    if (records.empty()) return Failure(rc, "ODBC sürücüsü açıklamasız bir hata bildirdi");
    std::string text;
    // Every record, warnings included, goes into the text in order, one per line.
    for (const auto& record : records) text += (text.empty() ? "" : "\n") + record.text;
    // Number and state come from the first record outside class 01, or from the first record when
    // all are warnings: records 01000 then IM002 give state IM002.
    auto error = std::find_if(records.begin(), records.end(),
                              [](const Diagnostic& record) { return record.state.rfind("01", 0) != 0; });
    const Diagnostic& first = error != records.end() ? *error : records.front();
    return Failure(first.native, text, first.state);
}

Environment odbc3environment() {
    // The ODBC version must be set before any connection handle is allocated from the environment.
    Environment environment(SQL_NULL_HANDLE);
    environment.check(
        SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    return environment;
}

std::vector<std::string> installeddrivers(const Environment& environment) {
    constexpr SQLSMALLINT room = 256;
    std::vector<std::string> names;
    SQLWCHAR name[room];
    SQLWCHAR attributes[room];
    SQLSMALLINT namelength = 0, attributeslength = 0;
    // A name cut short by the room (SQL_SUCCESS_WITH_INFO) is none of those looked for.
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLRETURN rc =
            SQLDriversW(environment.get(), direction, name, room, &namelength, attributes, room, &attributeslength);
        // SQL_NO_DATA after the last driver, or any failure, ends the list with what was gathered.
        if (!SQL_SUCCEEDED(rc)) return names;
        // A truncated name reports its full length, so the count is clamped to what the buffer
        // holds.
        namelength = std::clamp<SQLSMALLINT>(namelength, 0, room - 1);
        names.push_back(narrow(name, static_cast<std::size_t>(namelength)));
    }
}

Session::Session(const std::string& connectionstring, int logintimeout, bool readonly)
    : environment_(odbc3environment()), database_(utf8connection(environment_)) {
    // Keyword matching and a driver's own setlocale call happen inside SQLDriverConnectW, which
    // this object covers until the constructor returns.
    Utf8DriverText keywords;
    // A driver without a login timeout is still worth trying: the answer is not checked.
    SQLSetConnectAttrW(database_.get(), SQL_ATTR_LOGIN_TIMEOUT, number(static_cast<SQLULEN>(logintimeout)), 0);
    // Most drivers take the access mode as a hint only: the access layer also asks
    // the engine itself.
    if (readonly) SQLSetConnectAttrW(database_.get(), SQL_ATTR_ACCESS_MODE, number(SQL_MODE_READ_ONLY), 0);
    Secret<WideText> text{wide(connectionstring)};
    // SQLDriverConnectW takes the length as SQLSMALLINT; a longer string is refused before the
    // cast would wrap.
    if (text.text.size() - 1 > SHRT_MAX) throw Failure(failurenumber::badconnectionstring, "Bağlantı dizesi çok uzun");
    SQLSMALLINT written = 0;
    // With no window and SQL_DRIVER_NOPROMPT the driver never shows a dialog; the completed string
    // is not asked for.
    database_.check(SQLDriverConnectW(database_.get(), nullptr, text.text.data(),
                                      static_cast<SQLSMALLINT>(text.text.size() - 1), nullptr, 0, &written,
                                      SQL_DRIVER_NOPROMPT));
}

Session::~Session() noexcept { SQLDisconnect(database_.get()); }

Statement Session::statement(int timeout) const {
    // The statement handle is allocated on this session's connection.
    Statement statement(database_.get());
    // Drivers that cannot time a statement still run it.
    SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT, number(static_cast<SQLULEN>(timeout)), 0);
    return statement;
}

void run(const Statement& statement, const std::string& sql) {
    WideText text = wide(sql);
    SQLRETURN rc = SQLExecDirectW(statement.get(), text.data(), widelength(text));
    // SQL_NO_DATA is not an error for ODBC 3, so it skips the check.
    if (rc != SQL_NO_DATA) statement.check(rc);  // no data: a searched change that met no rows
}

Bindings::Bindings(const Statement& statement, const std::vector<Parameter>& parameters, TextForm form)
    : statement_(statement.get()), slots_(parameters.size()) {
    // Parameters are numbered from 1 as SQLUSMALLINT, so at most USHRT_MAX fit.
    if (parameters.size() > USHRT_MAX)
        throw Failure(failurenumber::argumentoutofrange,
                      "Bir komutta en çok " + std::to_string(USHRT_MAX) + " parametre olabilir");
    try {
        for (std::size_t i = 0; i < parameters.size(); ++i)
            bind(static_cast<SQLUSMALLINT>(i + 1), parameters[i], slots_[i], form);
    } catch (...) {
        // Parameters bound before the failing one point into slots_, which is destroyed with this
        // object; they are unbound before the exception leaves.
        SQLFreeStmt(statement_, SQL_RESET_PARAMS);
        throw;
    }
}

Bindings::~Bindings() noexcept {
    // With no parameters nothing was bound, so there is nothing to reset.
    if (!slots_.empty()) SQLFreeStmt(statement_, SQL_RESET_PARAMS);
}

namespace {

// A column size that drivers accept for a value of length units: some refuse 0.
SQLULEN columnsize(std::size_t units) { return std::max<SQLULEN>(units, 1); }

// SQL Server's longest NVARCHAR(n) and VARBINARY(n): FreeTDS declares a
// longer value's parameter with that size, which the server refuses, unless
// it is bound as a long type (NVARCHAR(MAX), VARBINARY(MAX)).
constexpr std::size_t longestwide = 4000, longestbinary = 8000;

SQLLEN bytelength(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(std::numeric_limits<SQLLEN>::max()))
        throw Failure(failurenumber::argumentoutofrange, "Parametre değeri çok uzun");
    return static_cast<SQLLEN>(bytes);
}

}  // namespace

void Bindings::bind(SQLUSMALLINT number, const Parameter& parameter, Slot& slot, TextForm form) const {
    SQLSMALLINT ctype = SQL_C_CHAR, sqltype = SQL_VARCHAR;
    SQLULEN size = 1;
    // A NULL is bound as a VARCHAR of size 1 over slot.integer, with indicator SQL_NULL_DATA.
    SQLPOINTER buffer = &slot.integer;  // some drivers want a buffer even for NULL
    SQLLEN room = 0;
    if (std::holds_alternative<std::monostate>(parameter)) {
        slot.indicator = SQL_NULL_DATA;
    } else if (auto integer = std::get_if<std::int64_t>(&parameter)) {
        slot.integer = *integer;
        // 19 digits hold every std::int64_t value.
        ctype = SQL_C_SBIGINT, sqltype = SQL_BIGINT, size = 19;
    } else if (auto real = std::get_if<double>(&parameter)) {
        slot.real = *real;
        // 15 is the number of decimal digits a double keeps.
        ctype = SQL_C_DOUBLE, sqltype = SQL_DOUBLE, size = 15, buffer = &slot.real;
    } else if (auto text = std::get_if<std::string>(&parameter); text && form == TextForm::utf8) {
        slot.bytes = *text;
        ctype = SQL_C_CHAR, sqltype = SQL_VARCHAR, size = columnsize(slot.bytes.size());
        buffer = slot.bytes.data();
        // Buffer length and indicator are the byte count: "çay" is 4 UTF-8 bytes, so both are 4.
        room = slot.indicator = bytelength(slot.bytes.size());
    } else if (text) {
        slot.text = platform::toutf16(*text);
        ctype = SQL_C_WCHAR, size = columnsize(slot.text.size());
        // At 4000 units the value stays NVARCHAR(n); at 4001 it is bound as a long type.
        sqltype = slot.text.size() > longestwide ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        buffer = slot.text.data();
        // The byte count of the UTF-16 text: 3 units give 6 bytes.
        room = slot.indicator = bytelength(slot.text.size() * sizeof(char16_t));
    } else {
        slot.bytes = std::get<Binary>(parameter).bytes;
        ctype = SQL_C_BINARY, size = columnsize(slot.bytes.size());
        sqltype = slot.bytes.size() > longestbinary ? SQL_LONGVARBINARY : SQL_VARBINARY;
        buffer = slot.bytes.data();
        room = slot.indicator = bytelength(slot.bytes.size());
    }
    SQLRETURN rc =
        SQLBindParameter(statement_, number, SQL_PARAM_INPUT, ctype, sqltype, size, 0, buffer, room, &slot.indicator);
    // A failed bind raises the statement's diagnostics; the constructor then resets the
    // parameters.
    if (!SQL_SUCCEEDED(rc)) throw failure(SQL_HANDLE_STMT, statement_, rc);
}

Column describe(const Statement& statement, SQLUSMALLINT index) {
    WideText name(64);
    SQLSMALLINT length = 0, type = SQL_UNKNOWN_TYPE, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // Same two-try growth as for diagnostics, starting from 64 units for the column name.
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

std::optional<std::u16string> readtext(const Statement& statement, SQLUSMALLINT index) {
    std::u16string text;
    WideText part(256);
    for (;;) {
        SQLLEN indicator = 0;
        // SQLGetData takes the buffer size in bytes.
        auto room = static_cast<SQLLEN>(part.size() * sizeof(SQLWCHAR));
        SQLRETURN rc = SQLGetData(statement.get(), index, SQL_C_WCHAR, part.data(), room, &indicator);
        // SQL_NO_DATA comes once the whole value was delivered by earlier calls.
        if (rc == SQL_NO_DATA) return text;
        statement.check(rc);
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        // Whole when the remaining length is known and fits with its terminator. With 256 units
        // (512 bytes) and 600 bytes left, 255 units are taken, the last slot holding the
        // terminator, and the buffer becomes 300 - 255 + 1 = 46 units for the rest.
        bool whole = indicator != SQL_NO_TOTAL && indicator + static_cast<SQLLEN>(sizeof(SQLWCHAR)) <= room;
        std::size_t units = whole ? static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) : part.size() - 1;
        text.append(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(units));
        if (whole) return text;
        // With SQL_NO_TOTAL the size stays, and the loop reads piece by piece until a call reports
        // a length that fits.
        if (indicator != SQL_NO_TOTAL) part.resize(static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) - units + 1);
    }
}

}  // namespace hizlikdv::database::odbc
