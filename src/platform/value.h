// The general value: empty, a number or a text, converted when used. Settings
// values are held in it and compared with numbers.
#pragma once

#include "platform/failure.h"

#include <string>
#include <variant>

namespace hizlikdv {

class Value {
public:
    Value() = default;
    Value(double number) : data_(number) {}
    Value(int number) : data_(static_cast<double>(number)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(const char* text) : data_(std::string(text)) {}

    bool empty() const noexcept { return std::holds_alternative<std::monostate>(data_); }
    bool isnumber() const noexcept { return std::holds_alternative<double>(data_); }
    bool istext() const noexcept { return std::holds_alternative<std::string>(data_); }

    // The value read as a number. An empty value, or a text that does not read as
    // a number, raises Failure(typemismatch). Blanks around the digits are allowed;
    // the decimal separator is the full stop.
    double number() const;

    // The value as text: a number in its shortest form ("1", "0.5"), empty as "".
    std::string text() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, double, std::string> data_;
};

// Reads a text as a number by the rules of Value::number().
double readnumber(const std::string& text);

// The failure of a text that does not read as a number, text quoted in it.
Failure notanumber(const std::string& text);

}  // namespace hizlikdv
