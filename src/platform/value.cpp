#include "platform/value.h"

#include "platform/ascii.h"
#include "platform/failure.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace hizlikdv {

Failure notanumber(const std::string& text) {
    return Failure(failurenumber::typemismatch, "Sayıya çevrilemeyen değer: '" + text + "'");
}

double readnumber(const std::string& text) {
    const std::string_view trimmed = ascii::trim(text);
    std::size_t first = static_cast<std::size_t>(trimmed.data() - text.data());
    const std::size_t last = first + trimmed.size();
    // from_chars takes no '+', so it is skipped here; a sign may then not follow it.
    bool plus = first < last && text[first] == '+';
    if (plus) ++first;
    // from_chars would also take "inf", "nan" and hexadecimal forms: allow only
    // digits, one sign, one full stop and an exponent.
    for (std::size_t i = first; i < last; ++i) {
        char c = text[i];
        bool sign = c == '-' || c == '+';
        bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || (sign && i == first && !plus) ||
                  (sign && i > first && (text[i - 1] == 'e' || text[i - 1] == 'E'));
        if (!ok) throw notanumber(text);
    }
    double number = 0;
    auto [end, error] = std::from_chars(text.data() + first, text.data() + last, number);
    if (first == last || error != std::errc() || end != text.data() + last || !std::isfinite(number))
        throw notanumber(text);
    return number;
}

double Value::number() const {
    if (auto* n = std::get_if<double>(&data_)) return *n;
    if (auto* t = std::get_if<std::string>(&data_)) return readnumber(*t);
    throw Failure(failurenumber::typemismatch, "Boş değer sayıya çevrilemez");
}

std::string Value::text() const {
    if (auto* t = std::get_if<std::string>(&data_)) return *t;
    if (auto* n = std::get_if<double>(&data_)) {
        char buffer[64];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *n);
        return error == std::errc() ? std::string(buffer, end) : std::string();
    }
    return {};
}

}  // namespace hizlikdv
