// The shop database of the fault tests, what the change makes of it, and a look
// at a folder to show that nothing in it changed.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>

namespace hizlikdv::testing {

// A SQLite shop database: rates 8 and 18 to change in both tables, beside rates
// that stay (10, 20, " 8", "08", NULL).
void makeshop(const std::string& path);

// The dump (dumpdb) of a shop after the steps marked in ran, made from its dump
// before: "8" -> "10" and "18" -> "20" in grub (steps 1, 2) and urunler (3, 4).
std::string afterchange(const std::string& dump, std::array<bool, 4> ran = {true, true, true, true});

// Runs sql on the database file with the sqlite3 shell, as the shop's owner
// would; throws std::runtime_error when the shell fails.
void sqliteshell(const std::string& path, const std::string& sql);

// Bytes that look random, the same on every run.
std::string randombytes(std::size_t count);

// Every file below folder with its bytes, every folder as "<folder>", a link as
// "<link to TARGET>", anything else (a FIFO, a socket) as "<special>".
std::map<std::string, std::string> snapshot(const std::string& folder);

}  // namespace hizlikdv::testing
