// Module connection: the program's one shared database connection and recordset,
// and how the connection is opened from the settings file.
#pragma once

#include "database/adodb.h"
#include "database/connectionsettings.h"
#include "platform/failure.h"
#include "platform/numberformat.h"
#include "platform/uiservices.h"
#include "platform/value.h"
#include "settings/ayarmodul.h"

#include <optional>

namespace hizlikdv::connection {

// A module reference to an access-layer object: the first use of an empty
// reference creates a new, unopened object; release() lets the object go without
// closing it first.
template <class T>
class Reference {
public:
    T& operator*() { return get(); }
    T* operator->() { return &get(); }
    T& get() {
        if (!object_) object_ = std::make_unique<T>();
        return *object_;
    }
    void release() noexcept { object_.reset(); }
    bool empty() const noexcept { return !object_; }
    // Looks at the object without creating one.
    const T* peek() const noexcept { return object_.get(); }

private:
    std::unique_ptr<T> object_;
};

// The module's state, empty when the program starts.
extern Reference<database::Connection> conn;
extern Reference<database::Recordset> rs;
extern Value datedelim;     // "#" once Jet was chosen, "'" once SQL Server was
extern Value sqlconnected;  // 1 once a SQL Server connection has opened

// The Jet database password taken when the setting jetsifre is empty.
using database::defaultjetpassword;

// Opens conn from settings as database::open does for their engine (a database
// file with veritabani 1, SQL Server with any other number; the setting odbc, when
// not empty, replaces the connection string of either). The database file path
// starts from a fresh conn; the server path works on the conn that it finds and
// processes pending window events at five points (before, during and after the
// opening). Handles its own failures: with a database file it asks the user
// whether to go on and ends the program on No; with SQL Server it returns
// without a word. In both cases the failure that it handled comes back, for a
// caller that wants to tell the user; nothing comes back when the connection
// opened. Raises settings.noengine, when it is set, before anything else: no
// event processed, no state touched. With readonly, conn is opened as
// Connection::readonly describes.
std::optional<Failure> opendatabase(platform::UiServices& ui, const database::ConnectionSettings& settings,
                                    bool readonly = false);
// The same with the settings read from location (database::readsettings).
std::optional<Failure> opendatabase(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings,
                                    bool readonly = false);

// Closes rs, releases it, closes conn and releases it: four steps, each run
// whatever the ones before it did, every failure ignored. Afterwards both
// references are empty. May be called at any time, any number of times.
void closedatabase();

// Opens rs on source over conn with a dynamic cursor and optimistic locking (the
// driver gives the nearest that it has). Every failure is dropped: a closed conn
// (an empty one gets a new, unopened object), a source that the database rejects,
// an rs still open from before. Success shows only in rs->isopen().
void openrecords(std::string source);

// value read as a number (a number, or a text that reads as one in the user's
// locale; an empty value counts as 0) and formatted by the user's number
// settings: their fractional digits, rounded half away from zero, their
// leading-zero rule, a minus sign in front, the digits always grouped. A text
// that is no number raises Failure(typemismatch) to the caller.
std::string formatnumber(Value value);
// The same by the number settings given.
std::string formatnumber(Value value, const platform::NumberFormat& format);

}  // namespace hizlikdv::connection
