// The words of the window's menus, dialogs and boxes, in one place, so that both
// front ends say the same. UTF-8.
#pragma once

namespace hizlikdv::texts {

// The context menu (and, on Windows, the system menu), in this order.
inline constexpr const char* menusettings = "Bağlantı ayarları…";
inline constexpr const char* menupreview = "Önizleme (değiştirmeden kontrol)…";
inline constexpr const char* menuguide = "Kullanım kılavuzu";
inline constexpr const char* menuabout = "Hakkında";

// The progress window.
inline constexpr const char* stopbutton = "Durdur";
inline constexpr const char* connecting = "Bağlanılıyor…";
inline constexpr const char* lockwait = "Veritabanı kilitli, başka bir program kullanıyor olabilir; bekleniyor…";
// Under the progress once Durdur (or KAPAT answered Yes) has asked the run to stop.
inline constexpr const char* stopping = "Durduruluyor; çalışan adım geri alınıyor…";
// After the steps, while the rows that they left are counted.
inline constexpr const char* counting = "Değiştirilmeden kalan kayıtlar sayılıyor…";
// KAPAT while a change runs (yes/no, question icon).
inline constexpr const char* closequestion = "İşlem sürüyor. Durdurup kapatılsın mı?";

// The connection-settings dialog.
inline constexpr const char* settingstitle = "Bağlantı ayarları";
inline constexpr const char* enginefile = "Veritabanı dosyası";
inline constexpr const char* engineserver = "SQL Server";
inline constexpr const char* pathlabel = "Dosya:";
inline constexpr const char* browsebutton = "Gözat…";
inline constexpr const char* jetpasswordlabel = "Access parolası:";
inline constexpr const char* serverlabel = "Sunucu:";
inline constexpr const char* portlabel = "Port:";
inline constexpr const char* databaselabel = "Veritabanı:";
inline constexpr const char* signinwindows = "Windows oturumu";
inline constexpr const char* signinlogin = "Kullanıcı adı ve parola";
inline constexpr const char* userlabel = "Kullanıcı adı:";
inline constexpr const char* passwordlabel = "Parola:";
inline constexpr const char* driverlabel = "ODBC sürücüsü:";
inline constexpr const char* trybutton = "Bağlantıyı sına";
// Its answer when the connection opened: then the database, what it holds, and
// what the change would do there or what it lacks for it.
inline constexpr const char* connectedto = "Bağlantı kuruldu: ";
// Asked by Kaydet when the database lacks a table or column that the change needs.
inline constexpr const char* savelackingquestion = "Bu ayarlar yine de kaydedilsin mi?";
// Above the fields when the dialog opens after a failed connection.
inline constexpr const char* failedreason = "Veritabanına bağlanılamadı:";
inline constexpr const char* savebutton = "Kaydet";
inline constexpr const char* cancelbutton = "İptal";
// The browse dialog's filters: name, then patterns separated by ';'. The first,
// every kind of database file at once, is made of the kinds after it
// (app::databasefilters).
inline constexpr const char* filterdatabases = "Veritabanı dosyaları";
inline constexpr const char* filteraccess = "Access veritabanı";
inline constexpr const char* filteraccesspatterns = "*.mdb;*.accdb";
inline constexpr const char* filtersqlite = "SQLite veritabanı";
inline constexpr const char* filtersqlitepatterns = "*.db;*.sqlite;*.sqlite3;*.db3";
inline constexpr const char* filterall = "Tüm dosyalar";
inline constexpr const char* filterallpatterns = "*";
// Offered when the settings file was saved as UTF-8.
inline constexpr const char* resavequestion = "Ayar dosyası Windows-1254 olarak yeniden kaydedilsin mi?";
// Then the settings file that was written.
inline constexpr const char* saved = "Ayarlar kaydedildi: ";

// The settings file is missing: the error box adds this question (yes/no);
// Yes opens the dialog with empty values.
inline constexpr const char* createquestion = "Ayar dosyası şimdi oluşturulsun mu?";

// Which database: in the end box, the preview and the progress window, then
// the sentence for the sample database that comes with the program.
inline constexpr const char* databaseline = "Veritabanı: ";
inline constexpr const char* sampledatabase =
    "Bu, programla gelen örnek dükkânın veritabanı (denemek için). Kendi veritabanınızı sağ tıklayıp "
    "\"Bağlantı ayarları…\" ile seçin.";
// The tooltip of sikistir: the database that a press changes, or that none is set.
inline constexpr const char* buttontip = "Değiştirilecek veritabanı: ";
inline constexpr const char* buttontipnone = "Veritabanı seçilmedi: sağ tıklayıp \"Bağlantı ayarları…\" ile seçin.";

// The end box of a change, under the system's text and the steps' counts.
inline constexpr const char* nothingleft = "Değiştirilecek kayıt kalmamıştı; oranlar zaten güncel.";

// The preview window.
inline constexpr const char* previewtitle = "Önizleme (değiştirmeden kontrol)";
inline constexpr const char* previewsave = "Kaydet…";
inline constexpr const char* previewcopy = "Kopyala";
inline constexpr const char* previewclose = "Kapat";
inline constexpr const char* previewprint = "Yazdır…";
inline constexpr const char* previewsearch = "Ara:";
// Its tabs: the rows that change, those that stay although they look like 8 or
// 18, and the report that "Kaydet…" writes.
inline constexpr const char* changestab = "Değişecek kayıtlar";
inline constexpr const char* nearmissestab = "Değişmeyecek kayıtlar";
inline constexpr const char* detailstab = "Ayrıntılar";
inline constexpr const char* reportfilter = "Metin dosyası";
inline constexpr const char* reportfilterpatterns = "*.txt";
inline constexpr const char* reportfilename = "kdv-onizleme.txt";

// Taking a change back: the menu's entry, its question and its end box's title.
inline constexpr const char* undotitle = "Geri al";
inline constexpr const char* menuundo = "Geri al (son değişikliği)…";
inline constexpr const char* undoquestion =
    "Son değişiklik geri alınsın mı? Değiştirdiği kayıtlar eski oranlarına döner; o günden beri elle "
    "değiştirilmiş kayıtlara dokunulmaz.";
inline constexpr const char* undomadeat = "Değişikliğin zamanı: ";
inline constexpr const char* undorows = "Geri alınacak kayıt: ";
inline constexpr const char* undoing = "Değişiklik geri alınıyor…";
// The copy of the database file before the change could not be made.
inline constexpr const char* nobackuptitle = "Yedek alınamadı";
inline constexpr const char* nobackupquestion =
    "Değişiklik, veritabanının yedeği olmadan yapılsın mı? Değişiklik yine de günlüğünden \"Geri al\" ile geri "
    "alınabilir.";

// The list box that the settings module fills and saves.
inline constexpr const char* listoverflow = "Taşma: listede ";  // then the count and listoverflowend
inline constexpr const char* listoverflowend = " öğe var";
inline constexpr const char* listfull = "Taşma: liste dolu";
inline constexpr const char* badlistindex = "Geçersiz liste sırası: ";  // then the index
inline constexpr const char* listcountfailed = "Liste öğeleri sayılamadı";
inline constexpr const char* listaddnomemory = "Listeye öğe eklenemedi: bellek yetersiz";
inline constexpr const char* listaddfailed = "Listeye öğe eklenemedi";

// When a window of the program itself cannot be made (the box that ends the program).
inline constexpr const char* windowclassfailed = "Pencere sınıfı kaydedilemedi";
inline constexpr const char* windowfailed = "Pencere oluşturulamadı";
inline constexpr const char* buttonfailed = "Düğme oluşturulamadı";
inline constexpr const char* previewfailed = "Önizleme açılamadı";
inline constexpr const char* printfailed = "Yazdırılamadı";
inline constexpr const char* progressfailed = "İlerleme penceresi açılamadı";
inline constexpr const char* settingsfailed = "Bağlantı ayarları açılamadı";

// The guide: missing, or there but nothing on the computer opens an HTML file;
// then its path, to open by hand.
inline constexpr const char* guidemissing = "Kullanım kılavuzu bulunamadı: ";
inline constexpr const char* guidenotopened =
    "Kullanım kılavuzu açılamadı: bu bilgisayarda HTML dosyalarını açacak bir program (web tarayıcısı) "
    "bulunamadı. Kılavuz yerinde; bir web tarayıcısıyla kendiniz açın:\n";

}  // namespace hizlikdv::texts
