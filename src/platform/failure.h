// A failure carries a number and a description, the way every operation of the
// modules reports what went wrong. Driver failures also keep the SQLSTATE.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace hizlikdv {

class Failure : public std::runtime_error {
public:
    Failure(long number, const std::string& description, std::string sqlstate = {})
        : std::runtime_error(description), number_(number), sqlstate_(std::move(sqlstate)) {}

    long number() const noexcept { return number_; }
    std::string description() const { return what(); }
    const std::string& sqlstate() const noexcept { return sqlstate_; }

private:
    long number_;
    std::string sqlstate_;
};

// Failure numbers of our own making (driver failures carry the driver's native code).
namespace failurenumber {
inline constexpr long typemismatch = 13;     // a text that does not read as a number
inline constexpr long filenotfound = 53;
inline constexpr long fileinuse = 55;        // file number 1 is already open
inline constexpr long pathnotfound = 76;
inline constexpr long notregularfile = 75;   // a device, FIFO, socket or system file where a file belongs
inline constexpr long filetoolarge = 7;      // a settings file past what is read of one
inline constexpr long notopen = 3704;        // operation on a closed connection or recordset
inline constexpr long alreadyopen = 3705;    // operation not allowed on an open object
inline constexpr long badconnectionstring = 3706;
}  // namespace failurenumber

// The "ignore it and go on" policy: runs one step and hands back the failure it
// raised, if any, instead of letting it travel on.
template <class Step>
std::optional<Failure> ignorefailure(Step&& step) {
    try {
        step();
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace hizlikdv
