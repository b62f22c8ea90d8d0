// What the driver tells about the database itself: the engine's name and the
// catalogue's views and primary keys.
#pragma once

#include "database/odbc.h"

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

}  // namespace hizlikdv::database
