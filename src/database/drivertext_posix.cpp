#include "database/drivertext.h"

#include "database/connstring.h"

#include <locale.h>

#include <clocale>
#include <string_view>

namespace hizlikdv::database {

const char* const defaultsqlitedriver = unixsqlitedriver;
const char* const defaultsqlserverdriver = "FreeTDS";

// Outside Windows, Windows sign-in needs a Kerberos ticket; without one FreeTDS
// gives up before it sends a login and says only that it could not connect.
const char* const windowssigninadvice =
    "Windows ile oturum açma (sql_baglanti_sekli=0) bu bilgisayarda yapılamadı: Windows "
    "dışında bir Kerberos bileti ister. SQL Server kullanıcısıyla bağlanmak için "
    "sql_baglanti_sekli=1 yazın, sqlkullanici ve sqlsifre değerlerini doldurun.";

// The SQLite driver has no wide functions, so unixODBC narrows the connection
// string for it, and leaves too little room for UTF-8: a path with more than one
// byte beyond its characters (two Turkish letters) comes out in Latin-1 and names
// no file. The driver opens its database as a URI, so the path goes in
// percent-encoded: all ASCII, and a ';' in it no longer splits the string. The
// parameters are SQLite's own URI parameters.
std::string sqlitepath(const std::string& file, const std::string& parameters) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (char c : file) {
        auto byte = static_cast<unsigned char>(c);
        bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                     std::string_view("/-._~").find(c) != std::string_view::npos;
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0x0F];
        }
    }
    return parameters.empty() ? uri : uri + "?" + parameters;
}

// unixODBC installs the driver under the one name that translate uses.
std::string installedsqlitedriver() { return {}; }

// glibc has had C.UTF-8 built in since 2.35; without it, plain C still has the
// right case rules.
void crulesfordrivers() {
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C");
    std::setlocale(LC_NUMERIC, "C");
}

// Only the thread's own locale changes (uselocale), never the process's, and in
// it only the character type: the drivers' messages stay in the user's language.
namespace {

// Whether the process's character type and number format are C's, as
// crulesfordrivers leaves them.
bool crules() {
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    const std::string_view type = ctype ? ctype : "";
    return (type == "C.UTF-8" || type == "C") && numeric && std::string_view(numeric) == "C";
}

}  // namespace

Utf8DriverText::Utf8DriverText() noexcept : processrules_(crules()) {
    locale_t current = duplocale(uselocale(static_cast<locale_t>(0)));
    if (!current) return;
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", current);
    if (!utf8) {  // without it the thread keeps the process's setting
        freelocale(current);
        return;
    }
    utf8_ = utf8;
    previous_ = uselocale(utf8);
}

Utf8DriverText::~Utf8DriverText() noexcept {
    if (processrules_ && !crules()) crulesfordrivers();
    if (!utf8_) return;
    uselocale(static_cast<locale_t>(previous_));
    freelocale(static_cast<locale_t>(utf8_));
}

}  // namespace hizlikdv::database
