#include "database/connection.h"

#include "database/connstring.h"
#include "platform/filekind.h"
#include "platform/profile.h"

#include <filesystem>
#include <fstream>
#include <utility>

namespace hizlikdv::connection {

Reference<database::Connection> conn;
Reference<database::Recordset> rs;
Value datedelim;
Value sqlconnected;

namespace {

const char* const section = "ayar";

const char* const jetquestion =
    "Merkez Bilgisayara Bağlanılamıyor.Merkez Bilgisayarın açık oluğunu kontrol edin. "
    "Bağlantı ayarları açılsınmı  ? ";
const char* const jettitle = "MERKEZ BİLGİSAYARA YADA VERİTABANINA BAĞLANILAMIYOR.MERKEZ BİLGİSAYARI KONTROL EDİN";

// One settings value; the path is built anew for every read.
std::string readsetting(const ayarmodul::SettingsLocation& settings, const char* key) {
    std::string sectiontext = section, keytext = key, file = settings.build();
    return ayarmodul::readini(sectiontext, keytext, file);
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

// A settings file must be an ordinary file of a sane size: a device or a FIFO
// would block the reading or feed it without end, and no settings file is large.
void checksettingsfile(const std::string& file) {
    platform::FileFacts facts = platform::lookat(file);
    if (facts.kind == platform::FileKind::special)
        throw Failure(failurenumber::accesserror,
                      "Ayar dosyası bir dosya değil (aygıt, FIFO, soket ya da sistem dosyası): " + file);
    if (facts.kind == platform::FileKind::regular && facts.size > platform::profilesizelimit)
        throw Failure(failurenumber::outofmemory, "Ayar dosyası çok büyük: " + file + " (" +
                                                      std::to_string(facts.size) + " bayt; en çok " +
                                                      std::to_string(platform::profilesizelimit) + " bayt okunur)");
}

// Reads veritabani as a number: 1 selects Jet, any other number SQL Server.
double engine(const ayarmodul::SettingsLocation& settings) {
    std::string sectiontext = section, keytext = "veritabani", file = settings.build();
    checksettingsfile(file);
    std::string value = ayarmodul::readini(sectiontext, keytext, file);
    try {
        return readnumber(value);
    } catch (const Failure&) {
        throw enginefailure(file, value);
    }
}

// sql_baglanti_sekli as a number: 0 for Windows sign-in, any other for a login.
double signinmode(const std::string& value) {
    try {
        return readnumber(value);
    } catch (const Failure&) {
        throw Failure(failurenumber::typemismatch, "sql_baglanti_sekli ayarı bir sayı değil: '" + value + "'");
    }
}

void openjet(const ayarmodul::SettingsLocation& settings, bool readonly) {
    datedelim = "#";
    std::string ip = readsetting(settings, "ip");
    // The database password was once built in; it is a setting now, with the old
    // value as its default.
    std::string password = readsetting(settings, "jetsifre");
    if (password.empty()) password = defaultjetpassword;
    std::string odbc = readsetting(settings, "odbc");
    conn.release();
    conn->readonly(readonly);
    conn->connectionstring(odbc.empty() ? jetstring(ip, password) : odbc);
    conn->property(database::jetpasswordproperty, password);
    conn->open();
}

#ifdef _WIN32
void openserver(bool) { conn->open(); }
#else
// Outside Windows, Windows sign-in needs a Kerberos ticket; without one FreeTDS
// gives up before it sends a login and says only that it could not connect.
void openserver(bool integrated) {
    try {
        conn->open();
    } catch (const Failure& failure) {
        if (!integrated) throw;
        throw Failure(failure.number(),
                      failure.description() +
                          "\nWindows ile oturum açma (sql_baglanti_sekli=0) bu bilgisayarda yapılamadı: Windows "
                          "dışında bir Kerberos bileti ister. SQL Server kullanıcısıyla bağlanmak için "
                          "sql_baglanti_sekli=1 yazın, sqlkullanici ve sqlsifre değerlerini doldurun.",
                      failure.sqlstate());
    }
}
#endif

// Pending window events are processed at five points, so that the window stays
// alive while a slow server answers.
void opensqlserver(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, bool readonly) {
    datedelim = "'";
    ui.doevents();
    std::string sqladi = readsetting(settings, "sqladi");
    std::string sqldata = readsetting(settings, "sqldata");
    std::string sqlkullanici = readsetting(settings, "sqlkullanici");
    std::string sqlsifre = readsetting(settings, "sqlsifre");
    std::string port = readsetting(settings, "port");
    std::string mode = readsetting(settings, "sql_baglanti_sekli");
    std::string driver = readsetting(settings, "sqlsurucu");
    std::string odbc = readsetting(settings, "odbc");
    conn->cursorlocation(database::aduseclient);
    conn->commandtimeout(5);
    conn->readonly(readonly);
    // A whole ODBC string makes the sign-in mode of no account.
    bool integrated = odbc.empty() && signinmode(mode) == 0;
    ui.doevents();
    conn->connectionstring(odbc.empty() ? sqlserverstring(integrated, sqldata, sqladi, port, sqlkullanici, sqlsifre)
                                        : odbc);
    if (!driver.empty()) conn->property(database::sqlserverdriverproperty, driver);
    ui.doevents();
    ui.doevents();
    openserver(integrated);
    ui.doevents();
    sqlconnected = 1;
}

// The failure handler: asks the Jet question, or returns without a word for SQL
// Server. A failure raised here (veritabani not a number) goes to the caller.
std::optional<Failure> handle(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings,
                              const Failure& failure) {
    if (engine(settings) != 1) return failure;
    ui.connectionfailed(failure.description());
    int answer = ui.messagebox(jetquestion, platform::style::yesno + platform::style::question, jettitle);
    if (answer == platform::answer::no) ui.endprogram();
    return failure;
}

}  // namespace

std::string jetstring(const std::string& ip, const std::string& password) {
    using database::oledbquote;
    return "Provider = Microsoft.jet.oledb.4.0; Data Source = " + oledbquote(ip) +
           ";Persist Security Info=False;Jet OLEDB:Database Password=" + oledbquote(password);
}

std::string sqlserverstring(bool integrated, const std::string& sqldata, const std::string& sqladi,
                            const std::string& port, const std::string& sqlkullanici, const std::string& sqlsifre) {
    using database::oledbquote;
    // Server and port make one value, so they are quoted together.
    std::string tail = ";Initial Catalog=" + oledbquote(sqldata) + ";Data Source=" + oledbquote(sqladi + "," + port);
    if (integrated) return "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False" + tail;
    return "Provider=SQLOLEDB.1;Password=" + oledbquote(sqlsifre) +
           ";Persist Security Info=True;User ID=" + oledbquote(sqlkullanici) + tail;
}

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

std::optional<Failure> opendatabase(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings,
                                    bool readonly) {
    try {
        if (engine(settings) == 1)
            openjet(settings, readonly);
        else
            opensqlserver(ui, settings, readonly);
        return std::nullopt;
    } catch (const Failure& failure) {
        return handle(ui, settings, failure);
    }
}

}  // namespace hizlikdv::connection
