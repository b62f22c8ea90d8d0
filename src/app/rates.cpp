/*
 * Derives each step's statement and names from the rates and tables arrays. Step i picks its table
 * by i divided by the number of rates, and its rate by the remainder. Each name builder goes
 * through step, so an index past the last throws. The statements are built once, on first use,
 * into a static array.
 */
#include "app/rates.h"

#include <stdexcept>

namespace hizlikdv::rates {

namespace {

// The statements' own layout: the table's name padded to the longest one's
// width plus a blank, so that the four lines align as they were first written.
constexpr std::size_t namewidth = 8;

std::string padded(const char* name) {
    std::string text = name;
    // Short names are padded to eight characters, and a name of eight or more gets a single blank.
    // For example, "grub" gains four blanks and "urunler" gains one.
    text.append(text.size() < namewidth ? namewidth - text.size() : 1, ' ');
    return text;
}

std::string makestatement(const Step& s) {
    return "UPDATE  " + padded(s.table) + "SET     kdv =  '" + s.to + "'  where kdv = '" + s.from + "'";
}

std::array<std::string, stepcount> makestatements() {
    std::array<std::string, stepcount> made;
    for (std::size_t i = 0; i < stepcount; ++i) made[i] = makestatement(step(i));
    return made;
}

}  // namespace

Step step(std::size_t i) {
    if (i >= stepcount) throw std::out_of_range("rates::step");
    // With two rates, i = 3 gives table 1 ("urunler") and rate 1, so "18" becomes "20"; i = 2
    // gives "urunler" with "8" becoming "10".
    const Table& table = tables[i / rates.size()];
    const Rate& rate = rates[i % rates.size()];
    return {table.name, rate.from, rate.to};
}

const std::string& statement(std::size_t i) {
    static const std::array<std::string, stepcount> made = makestatements();
    return made.at(i);
}

std::string stepname(std::size_t i) {
    const Step s = step(i);
    return std::string(s.table) + " " + s.from + " -> " + s.to;
}

std::string stepheading(std::size_t i) {
    const Step s = step(i);
    return tablecaption(s.table) + ": %" + s.from + " → %" + s.to;
}

std::string undoheading(std::size_t i) {
    const Step s = step(i);
    return tablecaption(s.table) + ": %" + s.to + " → %" + s.from;
}

std::string steptitle(std::size_t i) {
    const Step s = step(i);
    return "Adım " + std::to_string(i + 1) + "/" + std::to_string(stepcount) + ": " + s.table + " %" + s.from + " → %" +
           s.to;
}

std::string tablecaption(const std::string& table) {
    for (const Table& t : tables)
        if (table == t.name) return std::string(t.owner) + " (" + t.name + ")";
    return table;
}

}  // namespace hizlikdv::rates
