#include "database/connectionsettings.h"

#include "database/connstring.h"
#include "database/drivertext.h"
#include "platform/filekind.h"
#include "platform/profile.h"
#include "platform/value.h"

#include <filesystem>
#include <fstream>

namespace hizlikdv::database {

namespace {

const char* const section = "ayar";

// One settings value; the path is built anew for every read.
std::string readkey(const ayarmodul::SettingsLocation& location, const char* key) {
    std::string sectiontext = section, keytext = key, file = location.build();
    return ayarmodul::readini(sectiontext, keytext, file);
}

std::optional<double> number(const std::string& text) {
    try {
        return readnumber(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// A settings file must be an ordinary file of a sane size: a device or a FIFO
// would block the reading or feed it without end, and no settings file is large.
std::optional<Failure> unreadablefile(const std::string& file) {
    platform::FileFacts facts = platform::lookat(file);
    if (facts.kind == platform::FileKind::special)
        return Failure(failurenumber::accesserror,
                       "Ayar dosyası bir dosya değil (aygıt, FIFO, soket ya da sistem dosyası): " + file);
    if (facts.kind == platform::FileKind::regular && facts.size > platform::profilesizelimit)
        return Failure(failurenumber::outofmemory, "Ayar dosyası çok büyük: " + file + " (" +
                                                       std::to_string(facts.size) + " bayt; en çok " +
                                                       std::to_string(platform::profilesizelimit) + " bayt okunur)");
    return std::nullopt;
}

// Why veritabani did not read as a number, in words the shop's operator can act on.
Failure enginefailure(const std::string& file, const std::string& value) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(file, error)) return Failure(failurenumber::filenotfound, "Ayar dosyası bulunamadı: " + file);
    if (fs::is_directory(file, error) || !std::ifstream(file))
        return Failure(failurenumber::filenotfound, "Ayar dosyası okunamadı: " + file);
    if (value.empty()) return Failure(failurenumber::typemismatch, "Ayar dosyasında veritabani değeri yok: " + file);
    return Failure(failurenumber::typemismatch, "veritabani ayarı bir sayı değil: '" + value + "' (" + file + ")");
}

void openjet(Connection& connection, const ConnectionSettings& s) {
    std::string password = s.jetpassword.empty() ? defaultjetpassword : s.jetpassword;
    connection.connectionstring(connectionstring(s));
    connection.property(jetpasswordproperty, password);
    connection.open();
}

void openserver(Connection& connection, const ConnectionSettings& s, const std::function<void()>& pause) {
    connection.cursorlocation(aduseclient);
    connection.commandtimeout(servercommandtimeout);
    std::string text = connectionstring(s);
    if (pause) pause();
    connection.connectionstring(text);
    if (!s.driver.empty()) connection.property(sqlserverdriverproperty, s.driver);
    if (pause) pause();
    if (pause) pause();
    try {
        connection.open();
    } catch (const Failure& failure) {
        bool integrated = s.odbc.empty() && s.windowssignin;
        if (!integrated || *windowssigninadvice == '\0') throw;
        throw Failure(failure.number(), failure.description() + "\n" + windowssigninadvice, failure.sqlstate());
    }
}

}  // namespace

ConnectionSettings readsettings(const ayarmodul::SettingsLocation& location) {
    ConnectionSettings s;
    std::string file = location.build();
    s.noengine = unreadablefile(file);
    if (s.noengine) return s;
    std::string engine = readkey(location, "veritabani");
    auto enginenumber = number(engine);
    if (!enginenumber) s.noengine = enginefailure(file, engine);
    s.databasefile = !enginenumber || *enginenumber == 1.0;
    s.path = readkey(location, "ip");
    s.jetpassword = readkey(location, "jetsifre");
    s.server = readkey(location, "sqladi");
    s.database = readkey(location, "sqldata");
    s.user = readkey(location, "sqlkullanici");
    s.password = readkey(location, "sqlsifre");
    s.port = readkey(location, "port");
    std::string signin = readkey(location, "sql_baglanti_sekli");
    auto signinnumber = number(signin);
    if (!signinnumber)
        s.nosignin = Failure(failurenumber::typemismatch, "sql_baglanti_sekli ayarı bir sayı değil: '" + signin + "'");
    s.windowssignin = signinnumber == 0.0;
    s.driver = readkey(location, "sqlsurucu");
    s.odbc = readkey(location, "odbc");
    return s;
}

std::string connectionstring(const ConnectionSettings& s) {
    if (s.noengine) throw *s.noengine;
    if (!s.odbc.empty()) return s.odbc;
    if (s.databasefile) return jetstring(s.path, s.jetpassword.empty() ? defaultjetpassword : s.jetpassword);
    // A whole ODBC string makes the sign-in mode of no account.
    if (s.nosignin) throw *s.nosignin;
    return sqlserverstring(s.windowssignin, s.database, s.server, s.port, s.user, s.password);
}

std::string jetstring(const std::string& ip, const std::string& password) {
    return "Provider = Microsoft.jet.oledb.4.0; Data Source = " + oledbquote(ip) +
           ";Persist Security Info=False;Jet OLEDB:Database Password=" + oledbquote(password);
}

std::string sqlserverstring(bool integrated, const std::string& sqldata, const std::string& sqladi,
                            const std::string& port, const std::string& sqlkullanici, const std::string& sqlsifre) {
    // Server and port make one value, so they are quoted together.
    std::string tail = ";Initial Catalog=" + oledbquote(sqldata) + ";Data Source=" + oledbquote(sqladi + "," + port);
    if (integrated) return "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False" + tail;
    return "Provider=SQLOLEDB.1;Password=" + oledbquote(sqlsifre) +
           ";Persist Security Info=True;User ID=" + oledbquote(sqlkullanici) + tail;
}

void open(Connection& connection, const ConnectionSettings& settings, const std::function<void()>& pause) {
    if (settings.databasefile)
        openjet(connection, settings);
    else
        openserver(connection, settings, pause);
}

}  // namespace hizlikdv::database
