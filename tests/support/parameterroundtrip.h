// One body for the bound-parameter tests of every engine: values of every
// kind written with UPDATE ... WHERE key = ? and read back with a SELECT ...
// WHERE key IN (?, ...), and a statement with hundreds of markers. Each engine
// gives its own column types.
#pragma once

#include "database/adodb.h"

#include <string>

namespace hizlikdv::testing {

struct ValueTable {
    // The types of the columns anahtar (a 64-bit integer key), sayi (a 64-bit
    // integer), ondalik (a double), metin (a text) and ikili (binary bytes).
    std::string key, integer, real, text, binary;
    // The bytes of the column metin in hexadecimal digits, in the engine's SQL.
    std::string textbytes;
    // Whether the engine's texts may hold NUL (PostgreSQL's cannot).
    bool textnul = true;
};

// Makes the table degerler on the open connection, writes one value of each
// kind into a row of its own and reads them all back, each by its key and by
// its value, through bound parameters only. Reports each difference as a
// failure of the calling test.
void parameterroundtrip(database::Connection& connection, const ValueTable& table);

// Makes the table sayilar of 1000 rows and changes 500 of them with one UPDATE
// that binds 500 keys in an IN list, then counts them with a SELECT of the same
// list. Reports each difference as a failure of the calling test.
void longinlist(database::Connection& connection, const ValueTable& table);

}  // namespace hizlikdv::testing
