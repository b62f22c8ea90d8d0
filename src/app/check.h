// A look at the database before the change: what the four statements would
// change, every kdv value as it is stored, and the values that mean 8 or 18 but
// will not match, with the rows that hold them. It reads only, on a connection
// opened read-only where the driver allows it.
#pragma once

#include "app/exitstatus.h"
#include "app/storedvalue.h"
#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::database {
class Connection;
struct ConnectionSettings;
}  // namespace hizlikdv::database

namespace hizlikdv::check {

// One value of the kdv column: how many rows hold it, and how many of those the
// statements' own comparisons (kdv = '8', kdv = '18') find, as the database
// answers them.
struct KdvCount {
    Stored value;
    long rows = 0;
    long match8 = 0;
    long match18 = 0;
};

// A row that the check lists (one that holds a near miss, or one that the
// statements will change): its key columns and its name column (each as name
// and value), and its kdv.
struct ListedRow {
    std::vector<std::pair<std::string, Stored>> columns;
    Stored kdv;
};

inline constexpr std::size_t listedrows = 50;       // near-miss rows shown per table
inline constexpr std::size_t listedchanges = 1000;  // rows to change read per table, for the preview

struct TableCheck {
    std::string table;
    std::optional<long> would8;        // rows that "8" -> "10" would change
    std::optional<long> would18;       // rows that "18" -> "20" would change
    std::vector<KdvCount> values;      // every distinct stored kdv value, in listing order
    std::vector<KdvCount> nearmisses;  // mean 8 or 18, yet will not match
    std::vector<ListedRow> rows;       // the first listedrows rows that hold a near miss
    long morerows = 0;                 // near-miss rows beyond those
    std::string error;                 // why the table could not be read
    std::string rowserror;             // why its near-miss rows could not be read
    // The first listedchanges rows that the statements will change, by their key
    // columns as the near-miss rows are found; the preview lists them, the
    // report does not (its lines stay as scripts read them).
    std::vector<ListedRow> changes;
    long morechanges = 0;      // rows to change beyond those
    std::string changeserror;  // why they could not be read
};

struct Result {
    std::string cause;  // why the connection failed; empty when it opened
    std::vector<TableCheck> tables;

    ExitStatus exitstatus() const;  // read, a table could not be read, not connected
    std::vector<std::string> lines() const;
};

// Opens the database read-only as the change opens it, and reads.
Result run(platform::UiServices& ui, const database::ConnectionSettings& settings);
// The same with the settings read once from location.
Result run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings);

// The look at connection as it stands: run passes conn once it has opened it; a
// caller that opens a connection another way (an ODBC string passed through)
// passes that.
Result runtables(database::Connection& connection);

// The rows of both tables whose kdv means 8 or 18 yet neither statement finds:
// the near misses of runtables, counted alone (no row is read). The change's
// worker asks it after the steps, on their connection. Raises Failure when a
// table cannot be read.
long leftbehind(database::Connection& connection);

// The name column among a table's columns: ad, adi, urunadi and the like,
// without regard to case or Turkish letters; nothing when none is.
std::optional<std::string> namecolumn(const std::vector<std::string>& columns);

}  // namespace hizlikdv::check
