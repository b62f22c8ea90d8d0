#include "database/connection.h"

#include <utility>

namespace hizlikdv::connection {

Reference<database::Connection> conn;
Reference<database::Recordset> rs;
Value datedelim;
Value sqlconnected;

namespace {

const char* const jetquestion =
    "Merkez Bilgisayara Bağlanılamıyor.Merkez Bilgisayarın açık oluğunu kontrol edin. "
    "Bağlantı ayarları açılsınmı  ? ";
const char* const jettitle = "MERKEZ BİLGİSAYARA YADA VERİTABANINA BAĞLANILAMIYOR.MERKEZ BİLGİSAYARI KONTROL EDİN";

void openjet(const database::ConnectionSettings& settings, bool readonly) {
    datedelim = "#";
    conn.release();
    conn->readonly(readonly);
    database::open(*conn, settings);
}

// Pending window events are processed at five points, so that the window stays
// alive while a slow server answers: before the connection is set up, three
// times while it is, and once it has opened.
void opensqlserver(platform::UiServices& ui, const database::ConnectionSettings& settings, bool readonly) {
    datedelim = "'";
    ui.doevents();
    conn->readonly(readonly);
    database::open(*conn, settings, [&] { ui.doevents(); });
    ui.doevents();
    sqlconnected = 1;
}

// The failure handler: asks the Jet question, or returns without a word for SQL
// Server.
std::optional<Failure> handle(platform::UiServices& ui, const database::ConnectionSettings& settings,
                              const Failure& failure) {
    if (!settings.databasefile) return failure;
    ui.connectionfailed(failure.description());
    int answer = ui.messagebox(jetquestion, platform::style::yesno + platform::style::question, jettitle);
    if (answer == platform::answer::no) ui.endprogram();
    return failure;
}

}  // namespace

void closedatabase() {
    ignorefailure([] { rs->close(); });
    ignorefailure([] { rs.release(); });
    ignorefailure([] { conn->close(); });
    ignorefailure([] { conn.release(); });
}

void openrecords(std::string source) {
    ignorefailure([&] {
        rs->open(source, *conn, database::adopendynamic, database::adlockoptimistic, database::adcmdunspecified);
    });
}

std::string formatnumber(Value value, const platform::NumberFormat& format) {
    double number = 0;  // an empty value counts as 0
    if (value.isnumber())
        number = value.number();
    else if (value.istext())
        number = platform::readlocalnumber(value.text(), format);
    return platform::formatlocalnumber(number, format);
}

std::string formatnumber(Value value) { return formatnumber(std::move(value), platform::usernumberformat()); }

std::optional<Failure> opendatabase(platform::UiServices& ui, const database::ConnectionSettings& settings,
                                    bool readonly) {
    // Settings that name no engine have no handler to go to: the caller hears why.
    if (settings.noengine) throw *settings.noengine;
    try {
        if (settings.databasefile)
            openjet(settings, readonly);
        else
            opensqlserver(ui, settings, readonly);
        return std::nullopt;
    } catch (const Failure& failure) {
        return handle(ui, settings, failure);
    }
}

std::optional<Failure> opendatabase(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings,
                                    bool readonly) {
    return opendatabase(ui, database::readsettings(settings), readonly);
}

}  // namespace hizlikdv::connection
