// The database access layer: Connection and Recordset in the shape that the
// connection module uses, over ODBC (wide functions on every platform). Every
// operation either succeeds or raises a Failure that carries the driver's native
// code, its SQLSTATE and its text; no failure text holds the connection string.
#pragma once

#include "database/connstring.h"
#include "database/parameter.h"
#include "platform/value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::database {

inline constexpr int aduseserver = 2;
inline constexpr int aduseclient = 3;
inline constexpr int adopenforwardonly = 0;
inline constexpr int adopendynamic = 2;
inline constexpr int adlockreadonly = 1;
inline constexpr int adlockoptimistic = 3;
inline constexpr int adcmdunspecified = -1;

inline constexpr int defaultlogintimeout = 15;    // seconds
inline constexpr int defaultcommandtimeout = 30;  // seconds

// Provider property names that the connection understands.
inline constexpr const char* jetpasswordproperty = jetpasswordkeyword;
inline constexpr const char* sqlserverdriverproperty = "SQL Server Driver";

// "32 bit" or "64 bit": the program's own, which is the only kind of ODBC driver
// that it can load.
std::string bitness();
// A driver that the driver manager could not find or load, as the user is told:
// "64 bit 'SQLite3' kurulu değil".
std::string drivernotinstalled(const std::string& driver);

class Connection {
public:
    Connection();
    ~Connection() noexcept;
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The OLE DB connection string. Once the connection is open it reads without
    // its passwords. Writing it on an open connection raises Failure(alreadyopen).
    void connectionstring(const std::string& text);
    std::string connectionstring() const;

    // A provider property by name: jetpasswordproperty or sqlserverdriverproperty.
    // Any other name raises Failure.
    void property(const std::string& name, const std::string& value);

    // aduseserver (the default) or aduseclient; any other number raises Failure.
    // Client cursors read the rows forward and read-only from the driver, as
    // ADO's own client cursor engine reads them.
    void cursorlocation(int location);
    int cursorlocation() const;
    // Seconds that a statement may run (0: no limit); a negative number raises
    // Failure. With SQLite it also bounds the wait for a locked database.
    void commandtimeout(int seconds);
    int commandtimeout() const;
    // Seconds that open waits for the server (0: no limit); a negative number raises
    // Failure. The default is defaultlogintimeout.
    void connectiontimeout(int seconds);
    int connectiontimeout() const;
    // Asks the next open for a connection that cannot change the database: the
    // driver's read-only access mode, a SQLite file opened read-only where the
    // driver takes it as a URI (not on Windows), so that no byte of it or of its
    // -wal and -shm changes (a -wal without its -shm raises Failure), and the
    // engine's own read-only
    // setting where it has one (SQLite's query_only, PostgreSQL's read-only
    // transactions). Engines without one, such as SQL Server, stay writable:
    // the caller sends them reads only. Off by default.
    void readonly(bool on);
    bool readonly() const;

    // Opens with the connection string set before (see translate in connstring.h).
    // Raises Failure when the connection cannot be opened, or is open already; a
    // driver's failure carries its native code, SQLSTATE and every message it gave.
    void open();

    // Runs one statement on the open connection, bounded by the command timeout;
    // returns the number of rows it changed (-1 where the driver cannot tell).
    long execute(const std::string& sql);
    // The same for a statement with ? markers, each bound to the parameter of
    // its place (see parameter.h): the values never enter the SQL text. Raises
    // Failure as execute does, and when the driver refuses a value or finds a
    // marker without one.
    long execute(const std::string& sql, const std::vector<Parameter>& parameters);

    // Transactions as ADO has them: begintrans turns the driver's autocommit off,
    // so that what runs next stays undone until committrans makes it last or
    // rollbacktrans undoes it; either turns autocommit back on. Each raises Failure
    // on a closed connection or when the driver refuses; a commit or rollback
    // that fails on a connection that the driver then finds gone carries the
    // SQLSTATE 08S01 (communication link failure). A commit waits for a
    // database that another program holds locked, as execute does.
    void begintrans();
    void committrans();
    void rollbacktrans();

    // How settletrans found the connection's transaction.
    enum class TransactionEnd {
        rolledback,     // it was open: now rolled back
        endedbyengine,  // the engine had rolled it back by itself; the driver still had it open
        unknown,        // neither could be told: the connection is closed
    };
    // After a failure inside a transaction: rolls back what the engine still
    // holds and turns autocommit back on, so that the next begintrans begins a
    // transaction of its own again. SQLite rolls a whole transaction back by
    // itself after a trigger's RAISE(ROLLBACK), a full disk and some I/O
    // errors; its driver, unaware, then refuses every rollback and commit and
    // lets each later statement commit alone. Where the state cannot be told (a
    // lost line; a rollback refused by an engine that cannot be asked), the
    // connection is closed, so that nothing more runs on it and the engine
    // undoes what it may still hold when the session ends. Raises nothing; a
    // closed connection gives unknown.
    TransactionEnd settletrans() noexcept;

    // True when the driver's catalogue lists name as a view. Raises Failure on a
    // closed connection or when the driver refuses the question.
    bool isview(const std::string& name);

    // Asks the driver to stop the statement that execute or a recordset's open
    // runs on another thread, and ends its wait, or a commit's, for a locked
    // database; that call then fails. The one call that may come from another
    // thread; raises nothing.
    void cancel() noexcept;
    // True while that statement or commit waits for a database locked by another
    // program (found when a try has met the lock). May be asked from another thread.
    bool waitingforlock() const noexcept;

    // Closes an open connection and the recordsets open on it; on a closed one
    // raises Failure(notopen). Letting an open connection go closes it too.
    void close();
    bool isopen() const noexcept;

    // The engine as the driver names it ("SQLite", "PostgreSQL", "Microsoft SQL
    // Server", "ACCESS"); raises Failure(notopen) on a closed connection.
    std::string dbmsname() const;
    // The columns of table's primary key in key order, from the driver's
    // catalogue; empty when the table has none or the driver cannot tell. Raises
    // Failure(notopen) on a closed connection.
    std::vector<std::string> primarykey(const std::string& table) const;
    // The columns that tell each row of table apart for as long as the session
    // lasts: its primary key; else, in SQLite, its rowid (under whichever of
    // rowid, _rowid_ and oid no column of the table takes); else the driver's
    // best row identifier (SQLSpecialColumns, scope session, columns without
    // NULL: never one that an UPDATE moves, such as PostgreSQL's ctid). Empty
    // when the table has none of these, as a view has none. Raises
    // Failure(notopen) on a closed connection, and Failure when the driver
    // refuses a question (in SQLite: a table that is not there).
    std::vector<std::string> rowidentifier(const std::string& table) const;

    struct Impl;

private:
    friend class Recordset;  // opens its rows on the connection's session
    Impl& impl() const;

    std::unique_ptr<Impl> impl_;
};

class Recordset {
public:
    Recordset();
    ~Recordset() noexcept;
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens the rows of source (SQL text, whatever the options) over an open
    // connection. The cursor and lock types are asked of the driver, which may give
    // the nearest that it has; reading forward works with any of them. Raises
    // Failure when the connection is not open, the recordset is open already, or
    // the database rejects the source. A statement that gives no rows runs and
    // leaves the recordset closed.
    void open(const std::string& source, Connection& connection, int cursortype = adopenforwardonly,
              int locktype = adlockreadonly, int options = adcmdunspecified);
    // A SELECT with ? markers, each bound to the parameter of its place (see
    // Connection::execute), read forward. Raises Failure as the open above does.
    void open(const std::string& source, Connection& connection, const std::vector<Parameter>& parameters);
    // Raises Failure(notopen) on a closed recordset.
    void close();
    bool isopen() const noexcept;

    // Reading forward: eof() is true past the last row; field values of the
    // current row are empty for NULL, numbers for numeric columns, texts else.
    // Indexes count from 0 and names are matched without regard to ASCII case. On a
    // closed recordset these raise Failure(notopen); movenext and field past the
    // last row, an index out of range and an unknown name raise Failure too.
    bool eof() const;
    void movenext();
    int fieldcount() const;
    std::string fieldname(int index) const;
    Value field(int index) const;
    Value field(const std::string& name) const;
    // What the driver says a column holds; dates and other types count as text.
    enum class FieldKind { text, number, binary };
    FieldKind fieldkind(int index) const;
    // The number of an exact-number column (integers of any width, DECIMAL,
    // NUMERIC) in the driver's own digits ("9007199254740993", "18.50"), which
    // the double of field() rounds beyond 2^53 and beyond 15 digits. Nothing for
    // NULL, for a value that is no plain number (a text in a SQLite column), and
    // for every other column. Raises Failure as field does.
    std::optional<std::string> fielddigits(int index) const;

    struct Impl;

private:
    void openrows(const std::string& source, Connection& connection, int cursortype, int locktype,
                  const std::vector<Parameter>& parameters);

    std::unique_ptr<Impl> impl_;
};

}  // namespace hizlikdv::database
