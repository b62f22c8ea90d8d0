// The change itself, declared once: which tables, which rates, and in which
// order the steps run. The statements, the check's queries, the names of the
// steps in every report and the usage text are all made from these tables.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace hizlikdv::rates {

struct Rate {
    const char* from;  // the stored text that a step finds ...
    const char* to;    // ... and the text that it writes
};

// Each rate is changed in every table, in this order.
inline constexpr std::array<Rate, 2> rates{{{"8", "10"}, {"18", "20"}}};

struct Table {
    const char* name;     // as the database names it
    const char* owner;    // as the shop's owner knows it
    const char* counted;  // after a count: "12 ürün grubu"
};

inline constexpr std::array<Table, 2> tables{{{"grub", "Ürün grupları", "ürün grubu"}, {"urunler", "Ürünler", "ürün"}}};

// A step: one rate in one table.
struct Step {
    const char* table;
    const char* from;
    const char* to;
};

inline constexpr std::size_t stepcount = tables.size() * rates.size();

// Step i (from 0): the tables one after the other, each with every rate.
// Raises std::out_of_range past the last step.
Step step(std::size_t i);

// The UPDATE of step i, byte for byte as it has always been sent, runs of
// spaces included: "UPDATE  grub    SET     kdv =  '10'  where kdv = '8'".
const std::string& statement(std::size_t i);

// The names of step i, one for each reader:
std::string stepname(std::size_t i);     // the headless report: "grub 8 -> 10"
std::string stepheading(std::size_t i);  // the window's end box: "Ürün grupları (grub): %8 → %10"
std::string undoheading(std::size_t i);  // the window's undo, its way back: "Ürün grupları (grub): %10 → %8"
std::string steptitle(std::size_t i);    // the progress window: "Adım 3/4: urunler %8 → %10"

// A table as the end box and the preview name it: "Ürünler (urunler)"; a name
// that is not one of the tables stands as it is.
std::string tablecaption(const std::string& table);

}  // namespace hizlikdv::rates
