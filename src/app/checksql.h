// The queries of --check, in each engine's own SQL. Every query compares kdv
// with '8' and '18' in the database, exactly as the four statements do; what
// differs between engines is only how a stored value is told apart from another
// (SQLite keeps a kind for each value, SQL Server compares texts without their
// trailing blanks) and how names are quoted.
#pragma once

#include "app/storedvalue.h"
#include "database/adodb.h"

#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::check {

enum class Engine { sqlite, postgresql, sqlserver, access, other };

// The engine by the name that its driver gives (Connection::dbmsname).
Engine engineof(const std::string& dbmsname);

// A table or column name as a name in the engine's SQL, whatever it holds.
std::string quotename(Engine engine, const std::string& name);

// One row for every value stored in table's kdv column: the number of rows that
// hold it (column 0), how many of them kdv = '8' finds (1) and how many
// kdv = '18' finds (2), whether they all hold the value shown (3: 1 or 0); the
// value itself from column 4 on (see storedof).
// SQLite sorts every row to group them, and sorts faster by the column alone:
// the quick form groups by the column's own comparison, which may put apart
// values together ('18' and '18 ' under COLLATE RTRIM, 8 and 8.0), and says so
// in column 3; the exact form, slower, never does.
std::string valuesquery(Engine engine, const std::string& table, bool exact = false);
inline constexpr int singlecolumn = 3;
inline constexpr int valuecolumn = 4;

// The given columns of the rows of table whose kdv neither kdv = '8' nor
// kdv = '18' finds and that could mean one of them (each holds an 8, or is one of
// witheight, the values that write their 8 with a digit of another script),
// ordered by those columns. Each column and then the value of kdv are read with
// storedof, from columnwidth(engine) columns each. With limit, no more than that
// many rows, where the engine's SQL can say so: a driver may read every row of
// a result before it gives the first (psqlODBC does), and SQLite scans no
// further than it must.
std::string rowsquery(Engine engine, const std::string& table, const std::vector<std::string>& columns,
                      const std::vector<Stored>& witheight = {}, std::optional<long> limit = std::nullopt);

// The given columns of the rows of table that kdv = '8' or kdv = '18' finds,
// the rows that the statements will change, read as rowsquery reads them and
// ordered by those columns; no more than limit rows where the engine's SQL can
// say so.
std::string changesquery(Engine engine, const std::string& table, const std::vector<std::string>& columns, long limit);

// The given columns (quoted) as rowsquery reads them, each from
// columnwidth(engine) result columns, comma-separated: storedof reads them back.
std::string exactcolumns(Engine engine, const std::vector<std::string>& columns);

// The number of result columns that one value takes in rowsquery.
inline int columnwidth(Engine engine) { return engine == Engine::sqlite ? 2 : 1; }

// Every column of table, no row.
std::string columnsquery(Engine engine, const std::string& table);

// The stored value that the queries above give from column first on. Raises
// Failure when the recordset is past its last row.
Stored storedof(Engine engine, const database::Recordset& records, int first);

// A value of any other column, read as the driver gives it; an exact number
// (an integer or decimal column) in the driver's own digits, never rounded.
Stored storedfield(const database::Recordset& records, int index);

}  // namespace hizlikdv::check
