// The keys that name the rows a step changes, as the journal keeps them and the
// undo gives them back: which columns tell a table's rows apart, how their
// values are read exactly (a 64-bit integer whole, a text byte for byte) and
// how they are bound again. Knows no toolkit.
#pragma once

#include "app/checksql.h"
#include "app/journal.h"
#include "database/adodb.h"
#include "database/parameter.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hizlikdv::rowkeys {

// The columns that name a row of table (Connection::rowidentifier), or, when it
// has none or the driver cannot tell, why its change cannot be taken back.
journal::KeyColumns keycolumns(database::Connection& connection, const std::string& table);

// The key columns of the rows that step's statement finds, by the statement's
// own condition, so that the engine decides as it does for the UPDATE; keyof
// reads each row.
std::string keysquery(check::Engine engine, std::size_t step, const std::vector<std::string>& columns);

// The key of the current row of a recordset whose columns from first on were
// chosen with check::exactcolumns, one value per key column.
journal::Key keyof(check::Engine engine, const database::Recordset& records, std::size_t columns, int first = 0);

// A key value as the statement's parameter.
database::Parameter parameterof(const journal::KeyValue& value);

// A key value as a key column shows it in the undo's lines and its end box:
// "2", "'A-12'", "x'00ff'", "NULL" (check::shown).
std::string shown(const journal::KeyValue& value);

}  // namespace hizlikdv::rowkeys
