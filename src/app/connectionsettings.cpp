#include "app/connectionsettings.h"

#include "app/databasename.h"
#include "app/filewrite.h"
#include "app/rates.h"
#include "app/texts.h"
#include "app/vatchange.h"
#include "database/adodb.h"
#include "database/odbc.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/filekind.h"
#include "platform/value.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace hizlikdv::app {

namespace {

const char* const section = "ayar";

std::string readkey(const std::string& file, const char* key) {
    std::string sectiontext = section, keytext = key, filetext = file;
    return ayarmodul::readini(sectiontext, keytext, filetext);
}

// A number as the connection module reads it; nothing for a text that is none.
std::optional<double> number(const std::string& text) {
    try {
        return readnumber(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// The value that each key of the dialog gets, in the order of the file's keys.
// A number that already means the same is kept as it is written.
std::vector<std::pair<const char*, std::string>> keyvalues(const std::string& file, const ConnectionSettings& s) {
    std::string engine = readkey(file, "veritabani");
    auto enginenumber = number(engine);
    if (s.databasefile && enginenumber != 1.0) engine = "1";
    if (!s.databasefile && (!enginenumber || *enginenumber == 1.0)) engine = "2";
    std::string signin = readkey(file, "sql_baglanti_sekli");
    auto signinnumber = number(signin);
    if (s.windowssignin && signinnumber != 0.0) signin = "0";
    // A file engine with no sign-in mode written gets none.
    bool untouched = s.databasefile && signin.empty();
    if (!s.windowssignin && !untouched && (!signinnumber || *signinnumber == 0.0)) signin = "1";
    return {{"veritabani", engine},   {"ip", s.path},          {"jetsifre", s.jetpassword},    {"sqladi", s.server},
            {"port", s.port},         {"sqldata", s.database}, {"sql_baglanti_sekli", signin}, {"sqlkullanici", s.user},
            {"sqlsifre", s.password}, {"sqlsurucu", s.driver}};
}

bool digitsonly(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), ascii::isdigit);
}

// A value that the settings file cannot hold as it is: a line break would end it,
// the profile routines read no more than 254 characters and drop outer blanks and
// a pair of enclosing quotes, and a letter outside Windows-1254 comes back as '?'.
std::optional<std::string> unstorable(const char* label, const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos) return std::string(label) + " satır sonu içeremez.";
    if (platform::toansi(value).size() > 254) return std::string(label) + " en çok 254 karakter olabilir.";
    if (!value.empty() && (ascii::isblank(value.front()) || ascii::isblank(value.back())))
        return std::string(label) + " boşlukla başlayamaz ya da bitemez.";
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return std::string(label) + " tırnak içinde yazılamaz.";
    if (platform::fromansi(platform::toansi(value)) != value)
        return std::string(label) + " Türkçe Windows karakterleri (Windows-1254) dışında bir harf içeriyor.";
    return std::nullopt;
}

void checkfile(const ConnectionSettings& s, std::vector<std::string>& problems) {
    if (s.path.empty()) {
        problems.push_back("Veritabanı dosyası seçilmedi.");
        return;
    }
    switch (platform::lookat(s.path).kind) {
    case platform::FileKind::regular: break;
    case platform::FileKind::missing: problems.push_back("Veritabanı dosyası bulunamadı: " + s.path); break;
    case platform::FileKind::folder: problems.push_back("Veritabanı dosyası bir klasör: " + s.path); break;
    case platform::FileKind::special: problems.push_back("Veritabanı dosyası bir dosya değil: " + s.path); break;
    }
}

void checkserver(const ConnectionSettings& s, std::vector<std::string>& problems) {
    if (s.server.empty()) problems.push_back("Sunucu adı boş.");
    if (!s.port.empty() &&
        (!digitsonly(s.port) || s.port.size() > 5 || std::stol(s.port) < 1 || std::stol(s.port) > 65535))
        problems.push_back("Port 1 ile 65535 arasında bir sayı olmalı: " + s.port);
    if (s.database.empty()) problems.push_back("Veritabanı adı boş.");
    if (!s.windowssignin && s.user.empty()) problems.push_back("Kullanıcı adı boş.");
}

}  // namespace

ConnectionSettings loadsettings(const ayarmodul::SettingsLocation& location) {
    return database::readsettings(location);
}

std::vector<std::string> validate(const ConnectionSettings& s) {
    std::vector<std::string> problems;
    if (s.databasefile)
        checkfile(s, problems);
    else
        checkserver(s, problems);
    const std::pair<const char*, const std::string*> values[] = {
        {"Dosya yolu", &s.path}, {"Access parolası", &s.jetpassword}, {"Sunucu adı", &s.server},
        {"Port", &s.port},       {"Veritabanı adı", &s.database},     {"Kullanıcı adı", &s.user},
        {"Parola", &s.password}, {"ODBC sürücüsü", &s.driver}};
    for (const auto& [label, value] : values)
        if (auto problem = unstorable(label, *value)) problems.push_back(*problem);
    return problems;
}

std::string odbcnote(const ConnectionSettings& s) {
    if (s.odbc.empty()) return {};
    return "Ayar dosyasında bir odbc değeri var: program bağlanırken buradaki değerlerin yerine onu kullanır. "
           "Bu değerlerin geçerli olması için odbc satırını ayar dosyasından silin.";
}

namespace {

// A value that the file holds longer than readini gives back, and that the
// dialog, which shows it cut, would save cut: that would make it name another
// file or be another password without a word. A value that the user changed
// replaces it.
void refusecut(const std::string& file, const char* key, const std::string& value) {
    if (!ayarmodul::cutbyreadini(section, key, file) || readkey(file, key) != value) return;
    throw writefailure(file, "Ayar dosyası",
                       std::string("Dosyadaki ") + key + " değeri " + std::to_string(ayarmodul::readinilimit) +
                           " karakterden uzun; burada kesik görünüyor. Değeri düzeltip yeniden kaydedin.");
}

// Writes the keys into the new file through writeini, and reads each back.
void writekeys(const std::string& file, const std::string& fresh, const ConnectionSettings& s) {
    for (auto& [key, value] : keyvalues(file, s)) {
        refusecut(file, key, value);
        // A key that already holds the value is left as it is written: no empty
        // key is added for an engine that is not in use.
        if (readkey(fresh, key) == value) continue;
        std::string sectiontext = section, keytext = key, filetext = fresh, valuetext = value;
        ayarmodul::writeini(sectiontext, keytext, valuetext, filetext);
        if (readkey(fresh, key) != valuetext)
            throw writefailure(file, "Ayar dosyası", "yazılan değer geri okunamadı (" + std::string(key) + ").");
    }
}

}  // namespace

void savesettings(const ayarmodul::SettingsLocation& location, const ConnectionSettings& s) {
    const std::string file = location.build();
    const char* const what = "Ayar dosyası";
    if (std::optional<Failure> problem = database::settingsfileproblem(file))
        throw leftasitwas(writefailure(file, what, problem->description()), file, what);
    // The user's own settings folder is made on the first save.
    if (std::error_code error = location.makefolder()) throw writefailure(file, what, writereason(error));
    try {
        keepbackup(file, what);
    } catch (const Failure& failure) {
        throw leftasitwas(failure, file, what);
    }
    rewrite(file, what, [&](const std::string& fresh) { writekeys(file, fresh, s); });
}

namespace {

long count(database::Connection& connection, const std::string& sql) {
    database::Recordset records;
    records.open(sql, connection);
    return static_cast<long>(records.field(0).number());
}

// What the change needs of the database, looked at with the statements' own
// names and comparisons: a table that cannot be counted, or whose kdv cannot be
// compared, is named with the driver's reason.
Trial lookat(database::Connection& connection, const std::string& name) {
    std::string found, problems;
    long changing = 0;
    for (std::size_t t = 0; t < rates::tables.size(); ++t) {
        const rates::Table& table = rates::tables[t];
        const std::string caption = rates::tablecaption(table.name);
        long rows = 0;
        if (auto failure =
                ignorefailure([&] { rows = count(connection, std::string("SELECT COUNT(*) FROM ") + table.name); })) {
            problems +=
                "\n- " + caption + " tablosu bulunamadı ya da okunamadı: " + vatchange::oneline(failure->description());
            continue;
        }
        found += (found.empty() ? "" : ", ") + grouped(rows) + " " + table.counted;
        auto failure = ignorefailure([&] {
            for (std::size_t r = 0; r < rates::rates.size(); ++r)
                changing += vatchange::matching(connection, t * rates::rates.size() + r);
        });
        if (failure)
            problems += "\n- " + caption + " tablosunun kdv sütunu bulunamadı ya da okunamadı: " +
                        vatchange::oneline(failure->description());
    }
    std::string text = texts::connectedto + name;
    if (!found.empty()) text += " — " + found;
    if (problems.empty()) {
        text += "; " + (changing > 0 ? grouped(changing) + " kayıt değişecek" : std::string("değişecek kayıt yok"));
        return {Trial::Verdict::ready, text};
    }
    text += "\n\nDeğişikliğin gerektirdiği yer bu veritabanında eksik:" + problems +
            "\n\nDoğru veritabanının seçildiğinden emin olun.";
    return {Trial::Verdict::lacking, text};
}

}  // namespace

Trial tryconnection(const ConnectionSettings& s) {
    database::Connection trial;
    try {
        database::open(trial, s);
    } catch (const Failure& failure) {
        return {Trial::Verdict::notconnected, "Bağlantı kurulamadı:\n" + failure.description()};
    }
    Trial result = lookat(trial, databasename(s));
    ignorefailure([&] { trial.close(); });
    return result;
}

std::vector<std::string> installeddrivers() {
    try {
        return database::odbc::installeddrivers(database::odbc::odbc3environment());
    } catch (const Failure&) {
        return {};
    }
}

std::string bitness() { return database::bitness(); }

}  // namespace hizlikdv::app
