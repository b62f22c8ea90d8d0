// The program's exit statuses, each in one place: the code returns them, and
// the usage text and the guide explain them in the words below.
#pragma once

#include <array>

namespace hizlikdv {

enum ExitStatus : int {
    exitdone = 0,            // all went through (--check: all was read)
    exitstepfailed = 1,      // a step failed (--check: a table could not be read)
    exitnotconnected = 2,    // the settings, the connection, the journal or the backup failed; nothing changed
    exitinterrupted = 3,     // --apply was interrupted: the running step was rolled back
    exitreportlost = 4,      // the report could not be written
    exitoutcomeunknown = 5,  // the line was lost during a step's commit: it may or may not have been made
    usageerror = 64,         // wrong arguments
};

struct ExitStatusText {
    ExitStatus status;
    const char* meaning;  // as the usage text gives it
};

inline constexpr std::array<ExitStatusText, 7> exitstatustexts{{
    {exitdone, "tamam"},
    {exitstepfailed, "bir adım yapılamadı (--check: bir tablo okunamadı)"},
    {exitnotconnected, "ayar, bağlantı, günlük ya da yedek hatası; hiçbir şey değiştirilmedi"},
    {exitinterrupted, "--apply kesildi (Ctrl+C, SIGTERM, SIGHUP, konsolun kapanması); çalışan adım geri alındı"},
    {exitreportlost, "rapor yazılamadı (standart çıktı kapalı ya da dolu); veritabanı değişmiş olabilir"},
    {exitoutcomeunknown,
     "bir adımın sonucu bilinmiyor (bağlantı, değişiklik onaylanırken koptu); veritabanına --check ile bakın"},
    {usageerror, "kullanım hatası"},
}};

}  // namespace hizlikdv
