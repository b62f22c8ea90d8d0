#include "database/connectionsettings.h"

#include "database/connstring.h"
#include "database/drivertext.h"
#include "platform/filekind.h"
#include "platform/fspath.h"
#include "platform/profile.h"
#include "platform/value.h"

#include <filesystem>
#include <fstream>

namespace hizlikdv::database {

namespace {

const char* const section = "ayar";

// Reads the keys, each with the path built anew, and remembers the first whose
// value readini gave cut: a cut path names another file, a cut password or
// string is another one.
class KeyReader {
public:
    explicit KeyReader(const ayarmodul::SettingsLocation& location) : location_(location) {}

    std::string operator()(const char* key) {
        std::string sectiontext = section, keytext = key, file = location_.build();
        std::string value = ayarmodul::readini(sectiontext, keytext, file);
        if (!cut_ && ayarmodul::cutbyreadini(section, key, location_.build())) cut_ = key;
        return value;
    }

    // Why the settings cannot be used as read, naming the key and the limit.
    std::optional<Failure> cut(const std::string& file) const {
        if (!cut_) return std::nullopt;
        return Failure(failurenumber::badcall,
                       std::string("Ayar dosyasındaki ") + cut_ + " değeri çok uzun: en çok " +
                           std::to_string(ayarmodul::readinilimit) +
                           " karakter okunabilir, daha uzunu kesilir ve başka bir şeyi gösterir. Değeri kısaltın (" +
                           file + ")");
    }

private:
    const ayarmodul::SettingsLocation& location_;
    const char* cut_ = nullptr;
};

// The odbc value as the driver manager would take it, checked first: its messages
// may quote what it could not read, a password swallowed by a brace included.
std::optional<Failure> odbcfailure(const std::string& odbc, const std::string& file) {
    if (odbc.empty()) return std::nullopt;
    try {
        checkgiven(odbc);
    } catch (const Failure& failure) {
        // The text names a position only, never the value.
        return Failure(failure.number(),
                       "odbc ayarı: " + failure.description() + (file.empty() ? "" : " (" + file + ")"));
    }
    return std::nullopt;
}

std::optional<double> number(const std::string& text) {
    try {
        return readnumber(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

}  // namespace

// A device or a FIFO would block the reading or feed it without end, and no
// settings file is large.
std::optional<Failure> settingsfileproblem(const std::string& file) {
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

namespace {

// Why veritabani did not read as a number, in words the shop's operator can act on.
Failure enginefailure(const std::string& file, const std::string& value) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The path is UTF-8: on Windows a narrow path would be read in the ANSI code page.
    const fs::path path = platform::fspath(file);
    if (!fs::exists(path, error)) return Failure(failurenumber::filenotfound, "Ayar dosyası bulunamadı: " + file);
    if (fs::is_directory(path, error) || !std::ifstream(path))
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
    s.noengine = settingsfileproblem(file);
    if (s.noengine) return s;
    KeyReader readkey(location);
    std::string engine = readkey("veritabani");
    auto enginenumber = number(engine);
    s.databasefile = !enginenumber || *enginenumber == 1.0;
    s.path = readkey("ip");
    s.jetpassword = readkey("jetsifre");
    s.server = readkey("sqladi");
    s.database = readkey("sqldata");
    s.user = readkey("sqlkullanici");
    s.password = readkey("sqlsifre");
    s.port = readkey("port");
    std::string signin = readkey("sql_baglanti_sekli");
    auto signinnumber = number(signin);
    if (!signinnumber)
        s.nosignin = Failure(failurenumber::typemismatch, "sql_baglanti_sekli ayarı bir sayı değil: '" + signin + "'");
    s.windowssignin = signinnumber == 0.0;
    s.driver = readkey("sqlsurucu");
    s.odbc = readkey("odbc");
    // Off only when asked for plainly: a value that is no number keeps the journal.
    s.journal = number(readkey("gunluk")) != 0.0;
    // Only a plain 0 turns the backup off: a value that was mistyped keeps it.
    s.backup = number(readkey("yedek")) != 0.0;
    s.noengine = readkey.cut(file);
    if (!s.noengine && !enginenumber) s.noengine = enginefailure(file, engine);
    if (!s.noengine) s.noengine = odbcfailure(s.odbc, file);
    return s;
}

std::string connectionstring(const ConnectionSettings& s) {
    if (s.noengine) throw *s.noengine;
    if (!s.odbc.empty()) {
        // Settings made in code (the dialog's trial) have not been through readsettings.
        if (auto failure = odbcfailure(s.odbc, "")) throw *failure;
        return s.odbc;
    }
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
