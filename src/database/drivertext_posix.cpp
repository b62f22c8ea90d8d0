#include "database/drivertext.h"

#include "database/connstring.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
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
// percent-encoded: all ASCII, and a ';' in it no longer splits the string. Read
// only, SQLite's own URI parameter opens it so.
std::string sqlitepath(const std::string& file, bool readonly) {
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
    return readonly ? uri + "?mode=ro" : uri;
}

// unixODBC installs the driver under the one name that translate uses.
std::string installedsqlitedriver() { return {}; }

namespace {

bool utf8already() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace

// Only the thread's own locale changes (uselocale), never the process's.
Utf8DriverText::Utf8DriverText() noexcept {
    if (utf8already()) return;
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!utf8) return;  // without it the driver manager keeps its ASCII
    utf8_ = utf8;
    previous_ = uselocale(utf8);
}

Utf8DriverText::~Utf8DriverText() noexcept {
    if (!utf8_) return;
    uselocale(static_cast<locale_t>(previous_));
    freelocale(static_cast<locale_t>(utf8_));
}

}  // namespace hizlikdv::database
