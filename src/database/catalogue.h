// What the driver tells about the database itself: the engine's name and the
// catalogue's views and primary keys.
#pragma once

#include "database/odbc.h"

#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::database {

// The engine as the driver names it ("SQLite", "PostgreSQL", "Microsoft SQL
// Server", "ACCESS"). Raises Failure when the driver refuses the question.
std::string dbmsname(const odbc::Session& session);

// True when the driver's catalogue lists name as a view; the question is bounded
// by timeout seconds. Raises Failure when the driver refuses it.
bool isview(const odbc::Session& session, int timeout, const std::string& name);

// The columns of table's primary key in key order; empty when the table has none
// or the driver has no such catalogue function. Raises Failure when reading the
// driver's answer fails.
std::vector<std::string> primarykey(const odbc::Session& session, int timeout, const std::string& table);

// The driver's best row identifier of table (SQLSpecialColumns, SQL_BEST_ROWID)
// that stays valid for the session: the columns in the driver's order; empty
// when it names none or has no such catalogue function. Raises Failure when
// reading the driver's answer fails.
std::vector<std::string> bestrowidentifier(const odbc::Session& session, int timeout, const std::string& table);

// The columns of a SQLite table's primary key in key order, as the engine
// itself tells them (PRAGMA table_info): the SQLite driver's catalogue gives a
// unique index as the key of a table without one, and a key's columns in the
// table's order. Empty for a table without a key, a view and a name that is no
// table. Raises Failure when the engine refuses the question.
std::vector<std::string> sqliteprimarykey(const odbc::Session& session, int timeout, const std::string& table);

// The name under which a SQLite table shows its rowid: rowid, _rowid_ or oid,
// the first that no column of the table takes. Nothing for a view, a table
// WITHOUT ROWID and a table whose columns take all three names. Raises Failure
// when the table cannot be read (no such table, a lock held too long).
std::optional<std::string> sqliterowid(const odbc::Session& session, int timeout, const std::string& table);

}  // namespace hizlikdv::database
