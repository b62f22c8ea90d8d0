// Real SQLite database files for the tests, made and read with the SQLite library
// itself, beside the ODBC driver that the program uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace hizlikdv::testing {

// Runs SQL on the file (created when missing); throws std::runtime_error on error.
void sqliteexec(const std::string& path, const std::string& sql);

// Makes a database with the tables grub and urunler (id, ad, kdv TEXT, fiyat)
// whose kdv values are the given SQL literals ("'8'", "8", "NULL", "' 8'").
// With withgrub false the file has no table grub.
void makeshopdb(const std::string& path, const std::vector<std::string>& grubkdv,
                const std::vector<std::string>& urunlerkdv, bool withgrub = true);

// The kdv column of a table in id order, each as typeof:value ("text:8", "null").
std::vector<std::string> kdvcolumn(const std::string& path, const std::string& table);

// Every row of every table as text, for comparing a database before and after.
std::string dumpdb(const std::string& path);

// Holds the database's write lock (BEGIN EXCLUSIVE) through a connection of its
// own, as another program would, until it goes; its transaction is rolled back.
// SQLite keeps the locks of one file in one process apart per connection, so the
// program's own driver, in the same process, waits for it as for another program.
class SqliteLock {
public:
    explicit SqliteLock(const std::string& path);

private:
    std::shared_ptr<void> held_;
};

// Leaves the file as a program writing in WAL mode leaves it when it is killed
// before it closes: the transaction of sql committed in the -wal alone, and the
// -shm holding the -wal's index. The file must be in WAL mode already.
void killedwriter(const std::string& path, const std::string& sql);

}  // namespace hizlikdv::testing
