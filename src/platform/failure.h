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

// Failure numbers of our own making, one name per number, in the numbering that
// the database and file routines have always reported (driver failures carry
// the driver's native code instead). One row per number, in order.
namespace failurenumber {
inline constexpr long badcall = 5;   // invalid procedure call or argument
inline constexpr long overflow = 6;  // a number too large for where it goes
inline constexpr long outofmemory = 7;
inline constexpr long typemismatch = 13;  // a text that does not read as a number
inline constexpr long badfilename = 52;
inline constexpr long filenotfound = 53;
inline constexpr long fileinuse = 55;  // the file is already open
inline constexpr long deviceio = 57;
inline constexpr long diskfull = 61;
inline constexpr long toomanyfiles = 67;
inline constexpr long accesserror = 75;   // no right, read-only, or a folder
inline constexpr long pathnotfound = 76;  // a folder on the way is missing
inline constexpr long badindex = 381;     // a list entry that is not there
inline constexpr long argumentoutofrange = 3001;
inline constexpr long nocurrentrecord = 3021;  // before the first or past the last row
inline constexpr long itemnotfound = 3265;     // no field or property of that name
inline constexpr long notopen = 3704;          // operation on a closed connection or recordset
inline constexpr long alreadyopen = 3705;      // operation not allowed on an open object
inline constexpr long badconnectionstring = 3706;
inline constexpr long changedmeanwhile = 3197;  // another program changed the rows between two reads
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
