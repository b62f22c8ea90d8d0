// A value bound to a statement's ? marker. The value travels to the driver
// beside the SQL, never inside it: no text can change what the statement says,
// and every value arrives exactly (64-bit integers whole, texts with any
// character, NUL included, binary values byte for byte).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace hizlikdv::database {

// Binary bytes, told apart from a UTF-8 text of the same bytes.
struct Binary {
    std::string bytes;
    bool operator==(const Binary&) const = default;
};

// NULL (std::monostate), a 64-bit integer, a double, a UTF-8 text or binary
// bytes. Parameter{std::int64_t{7}}, Parameter{std::string("8")},
// Parameter{Binary{"\0\1"}}, Parameter{} for NULL.
using Parameter = std::variant<std::monostate, std::int64_t, double, std::string, Binary>;

}  // namespace hizlikdv::database
