/*
 * Builds and reads the shop fixtures of the fault tests. makeshop writes a SQLite shop, and
 * afterchange derives the expected dump from an earlier one, with only the marked steps applied.
 * snapshot records a folder so a test can compare it before and after a run. sqliteshell runs SQL
 * through the sqlite3 shell, and randombytes gives a repeatable byte string.
 */
#include "faults/shop.h"

#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace hizlikdv::testing {

namespace {

std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> result;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, '|');) result.push_back(field);
    // getline drops a final empty field, so "1|a|" would give only "1" and "a"; the empty field is
    // added back so joined rebuilds the row unchanged.
    if (!row.empty() && row.back() == '|') result.push_back("");
    return result;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string row;
    for (std::size_t i = 0; i < parts.size(); ++i) row += (i ? "|" : "") + parts[i];
    return row;
}

}  // namespace

void makeshop(const std::string& path) {
    makeshopdb(path, {"'8'", "'18'", "'10'", "' 8'", "NULL"}, {"'8'", "'18'", "'18'", "'08'", "'20'"});
}

std::string afterchange(const std::string& dump, std::array<bool, 4> ran) {
    std::istringstream in(dump);
    std::string result, table;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            table = line;
        } else {
            // id|ad|kdv|fiyat
            std::vector<std::string> row = fields(line);
            // grub owns steps 0 and 1 and urunler steps 2 and 3; any other section gets 4, which
            // leaves its rows untouched.
            std::size_t first = table == "[grub]" ? 0 : table == "[urunler]" ? 2 : 4;
            if (first < 4 && row.size() > 2) {
                // Only exact "8" and "18" change, so " 8", "08" and NULL stay. With ran {1,1,0,1},
                // an urunler row with kdv "18" checks ran[3] and becomes "20".
                if (row[2] == "8" && ran[first])
                    row[2] = "10";
                else if (row[2] == "18" && ran[first + 1])
                    row[2] = "20";
                line = joined(row);
            }
        }
        result += line + "\n";
    }
    return result;
}

void sqliteshell(const std::string& path, const std::string& sql) {
    std::string script = path + ".sql";
    writefile(script, sql);
    // -bail stops at the first failing statement, so a failure gives a nonzero status.
    std::string command = std::string("'") + HIZLIKDV_SQLITE3 + "' -bail '" + path + "' < '" + script + "'";
    int status = std::system(command.c_str());
    // The script is removed before any throw, so a failure leaves no file behind.
    std::filesystem::remove(script);
    if (status != 0) throw std::runtime_error("sqlite3: " + sql);
}

std::string randombytes(std::size_t count) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 generator(1254);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::map<std::string, std::string> snapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    // std::map keeps the paths sorted, so two snapshots compare equal only when the same entries
    // have the same contents.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string path = entry.path().generic_string();
        // A FIFO, a device or what a link points to is never read: that could wait
        // for ever, or change while it is read.
        if (entry.is_symlink())
            entries[path] = "<link to " + fs::read_symlink(entry.path()).generic_string() + ">";
        else if (entry.is_directory())
            entries[path] = "<folder>";
        else
            entries[path] = entry.is_regular_file() ? readfile(path) : "<special>";
    }
    return entries;
}

}  // namespace hizlikdv::testing
