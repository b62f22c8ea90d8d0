/*
 * Reads, binds and shows the key values that name the rows a step changes. keycolumns finds a
 * table's key columns or the reason there are none, and keysquery selects them under the step's
 * own condition. keyof turns each fetched row into a journal key. parameterof and shown turn a
 * journal::KeyValue back into a bound parameter or a display text, each visiting every alternative
 * of the variant.
 */
#include "app/rowkeys.h"

#include "app/rates.h"
#include "app/storedvalue.h"

#include <charconv>

namespace hizlikdv::rowkeys {

namespace {

// A number as the engine wrote it: whole digits that fit 64 bits stay an
// integer; anything else (a fraction, a REAL written "8.0") is a double, read
// back from the shortest digits that give the same one.
journal::KeyValue numberof(const std::string& digits) {
    std::int64_t whole = 0;
    // The integer is tried first so that a whole number keeps its exact 64-bit value. "12" stays
    // an integer, while "8.0" or digits beyond 64 bits fail here and fall through to the double.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
    if (error == std::errc() && end == digits.data() + digits.size()) return whole;
    double real = 0;
    auto [realend, realerror] = std::from_chars(digits.data(), digits.data() + digits.size(), real);
    if (realerror == std::errc() && realend == digits.data() + digits.size()) return real;
    // Digits that neither form reads in full stop the key with a type-mismatch failure.
    throw Failure(failurenumber::typemismatch, "Okunamayan anahtar değeri: " + check::quoted(digits));
}

}  // namespace

journal::KeyColumns keycolumns(database::Connection& connection, const std::string& table) {
    journal::KeyColumns key;
    // A driver that cannot tell does not stop the change: its table is one
    // whose change cannot be taken back, and the journal says why.
    if (auto failure = ignorefailure([&] { key.columns = connection.rowidentifier(table); })) {
        key.columns.clear();
        key.nokey = "tablonun satırlarını ayırt eden sütunlar öğrenilemedi: " + failure->description();
    } else if (key.columns.empty())
        key.nokey =
            "tablonun birincil anahtarı da satırları ayırt eden başka bir sütunu da yok; bu tablodaki "
            "değişiklik geri alınamaz";
    return key;
}

std::string keysquery(check::Engine engine, std::size_t step, const std::vector<std::string>& columns) {
    const rates::Step s = rates::step(step);
    // The WHERE text is the UPDATE's own, so the engine picks the same rows: step 0 gives "SELECT
    // … FROM grub where kdv = '8'".
    return "SELECT " + check::exactcolumns(engine, columns) + " FROM " + s.table + " where kdv = '" + s.from + "'";
}

journal::Key keyof(check::Engine engine, const database::Recordset& records, std::size_t columns, int first) {
    journal::Key key;
    key.reserve(columns);
    // Each key column spans width recordset fields, so column i starts at first + i × width. With
    // width 2 and first 0, the third column starts at field 4.
    const int width = check::columnwidth(engine);
    for (std::size_t i = 0; i < columns; ++i) {
        check::Stored value = check::storedof(engine, records, first + static_cast<int>(i) * width);
        switch (value.kind) {
        case check::Stored::Kind::null: key.emplace_back(journal::Null{}); break;
        case check::Stored::Kind::number: key.push_back(numberof(value.bytes)); break;
        case check::Stored::Kind::text: key.emplace_back(journal::Text{std::move(value.bytes)}); break;
        case check::Stored::Kind::binary: key.emplace_back(journal::Binary{std::move(value.bytes)}); break;
        }
    }
    return key;
}

database::Parameter parameterof(const journal::KeyValue& value) {
    struct Visit {
        database::Parameter operator()(const journal::Null&) const { return {}; }
        database::Parameter operator()(std::int64_t number) const { return number; }
        database::Parameter operator()(double number) const { return number; }
        database::Parameter operator()(const journal::Text& text) const { return text.bytes; }
        database::Parameter operator()(const journal::Binary& binary) const { return database::Binary{binary.bytes}; }
    };
    return std::visit(Visit{}, value);
}

std::string shown(const journal::KeyValue& value) {
    struct Visit {
        check::Stored operator()(const journal::Null&) const { return {}; }
        check::Stored operator()(std::int64_t number) const {
            return {check::Stored::Kind::number, std::to_string(number)};
        }
        check::Stored operator()(double number) const {
            return {check::Stored::Kind::number, check::numberdigits(number, true)};
        }
        check::Stored operator()(const journal::Text& t) const { return {check::Stored::Kind::text, t.bytes}; }
        check::Stored operator()(const journal::Binary& b) const { return {check::Stored::Kind::binary, b.bytes}; }
    };
    return check::shown(std::visit(Visit{}, value));
}

}  // namespace hizlikdv::rowkeys
