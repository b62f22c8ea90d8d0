// The window's dialogs, driven offscreen by object name: the connection
// settings (saved, tried, checked), a settings file saved as UTF-8, the context
// menu and its entries, the preview, and Qt's buttons in Turkish.
#include "app/about.h"
#include "app/settingsencoding.h"
#include "app/texts.h"
#include "database/connection.h"
#include "label1.h"
#include "previewdialog.h"
#include "qtui.h"
#include "settings/ayarmodul.h"
#include "settingsdialog.h"
#include "support/loopback.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"
#include "turkish.h"
#include "windowtest.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace hizlikdv::qtwindow {
namespace {

using hizlikdv::testing::readfile;
using hizlikdv::testing::writefile;

// Turkish letters such as ş, ı and İ are several bytes in these literals and in the texts
// constants, so they are read as UTF-8. fromLatin1 would turn each such byte into a separate
// character, and the comparisons would fail.
QString qs(const char* text) { return QString::fromUtf8(text); }

// Runs act on the first visible top-level widget of type T named name, from the
// event loop of whatever modal dialog is running, within a deadline.
// The texts of a column of table, top to bottom.
QStringList column(const QTableWidget* table, std::size_t index) {
    // The list holds one entry per row, in the table's current display order.
    QStringList texts;
    // A null table gives an empty list rather than a crash, because the loop condition checks the
    // pointer before rowCount.
    for (int row = 0; table && row < table->rowCount(); ++row)
        texts << table->item(row, static_cast<int>(index))->text();
    return texts;
}

// The timer lets a test reach a dialog that a call such as QAction::trigger runs modally, before
// that call returns. The lambda fires from whichever event loop is running at the time, including
// the dialog's own exec loop.
template <class T>
void whenshown(const char* name, std::function<void(T&)> act) {
    // The clock is shared so that every copy of the by-value lambda reads the same start time. The
    // lambda outlives this function, so a local timer would not do.
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    // The timer has no parent. It deletes itself through deleteLater, either on a match or at the
    // deadline.
    auto timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [=] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The match can be the top-level widget itself or a descendant of it with that object
            // name.
            auto* found = qobject_cast<T*>(widget);
            if (!found) found = widget->findChild<T*>(QString::fromLatin1(name));
            // The cast path does not look at the name, so the name is checked again here.
            // isVisible makes act wait until the widget has been shown.
            if (found && found->objectName() == QLatin1String(name) && found->isVisible()) {
                // The timer is stopped before act runs. act may click buttons and spin nested
                // event loops, and it must not re-enter this lambda and act a second time.
                // deleteLater defers the deletion until control is back in an event loop.
                timer->deleteLater();
                timer->stop();
                act(*found);
                return;
            }
        }
        // After 30000 ms without a match the timer gives up and act never runs. The test then sees
        // its captured values unchanged and fails on them.
        if (since->elapsed() > 30000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    // Polls every 10 ms.
    timer->start(10);
}

// The settings file as the program's own writes it, with comments, a key of
// another kind and a second section, all of which a save must keep.
std::string commentedsettings(const std::string& db) {
    // Lines end in CRLF, and comment lines start with ';'. The comment holds non-ASCII letters,
    // and [baska] is a second section after [ayar], so a save that rewrites the whole file would
    // show up in the comparisons.
    return "; dükkânın ayarları\r\n[ayar]\r\nveritabani=1\r\n; yol\r\nip=" + db +
           "\r\njetsifre=\r\nsqladi=\r\nport=\r\nsqldata=\r\nsql_baglanti_sekli=1\r\nsqlkullanici=\r\nsqlsifre=\r\n"
           "sqlsurucu=\r\nodbc=\r\n[baska]\r\nanahtar=deger\r\n";
}

// Each test gets a fresh temporary folder, a shop database, a scripted UI that records every
// message box in shown, and a window on the settings file.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Builds the SQLite file at db before each test. The rates are given as quoted SQL text
    // literals.
    SettingsDialogTest() { hizlikdv::testing::makeshopdb(db, {"'8'"}, {"'18'"}); }

    // Searches all descendants by object name and returns null when none has that name.
    template <class T>
    static T* child(QWidget& dialog, const char* name) {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }
    static QLineEdit* field(QWidget& dialog, const char* name) { return child<QLineEdit>(dialog, name); }

    // Members are initialised in declaration order. dir comes first so that db and path can be
    // taken from it.
    hizlikdv::testing::TempDir dir;
    hizlikdv::testing::ScriptedUi ui;
    // db is the database file the settings point at, and path is the settings file itself.
    std::string db = dir.file("dukkan.db");
    std::string path = dir.file("PELTA.dll");
    // settings is bound to path only. The tests that need the file write it themselves.
    ayarmodul::NamedFile settings{path};
    // The window whose session the dialog tries its connection through.
    Label1 window{ui, settings};
};

TEST_F(SettingsDialogTest, ShowsTheFileWithPasswordsMasked) {
    hizlikdv::testing::writesettings(path, {{"veritabani", "1"}, {"ip", db}, {"jetsifre", "gizli"}});
    SettingsDialog dialog(ui, settings, &window.session(), {false, {}});
    EXPECT_EQ(dialog.windowTitle(), qs(texts::settingstitle));
    EXPECT_TRUE(child<QRadioButton>(dialog, "veritabanidosyasi")->isChecked());
    EXPECT_EQ(field(dialog, "ip")->text(), QString::fromStdString(db));
    EXPECT_EQ(field(dialog, "jetsifre")->text(), QStringLiteral("gizli"));
    EXPECT_EQ(field(dialog, "jetsifre")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field(dialog, "sqlsifre")->echoMode(), QLineEdit::Password);
    // These fields stay disabled while the database-file choice is checked.
    EXPECT_FALSE(child<QWidget>(dialog, "sunucualani")->isEnabled()) << "the server's fields wait for their engine";
    // Only checks that each control exists, by its object name.
    for (const char* name : {"sina", "kaydet", "iptal", "gozat", "sqlsurucu", "windowsoturumu", "kullanicisifre"})
        EXPECT_NE(child<QWidget>(dialog, name), nullptr) << name;
}

// Kaydet writes what writeini writes for the same keys: every comment, the other
// keys and sections and the order of the lines stay; the file before is kept.
TEST_F(SettingsDialogTest, KaydetWritesWhatWriteiniWritesAndKeepsTheFileBefore) {
    // Kept to compare with the .bak copy and to build the expected file from.
    const std::string before = commentedsettings(db);
    writefile(path, before);
    SettingsDialog dialog(ui, settings, &window.session(), {false, {}});
    child<QRadioButton>(dialog, "sqlserver")->setChecked(true);
    field(dialog, "sqladi")->setText(QStringLiteral("MERKEZ\\SQLEXPRESS"));
    field(dialog, "port")->setText(QStringLiteral("1433"));
    field(dialog, "sqldata")->setText(QStringLiteral("DÜKKAN"));
    child<QRadioButton>(dialog, "kullanicisifre")->setChecked(true);
    field(dialog, "sqlkullanici")->setText(QStringLiteral("kasa"));
    // The semicolon and the ş must survive the save unchanged, since the expected file receives
    // the same raw value through writeini.
    field(dialog, "sqlsifre")->setText(QStringLiteral("şifre;1"));
    child<QComboBox>(dialog, "sqlsurucu")->setCurrentText(QStringLiteral("FreeTDS"));
    QTest::mouseClick(child<QPushButton>(dialog, "kaydet"), Qt::LeftButton);

    // Exactly one box: the saved text followed by the connection text that settings.build() gives.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::saved + settings.build());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The backup is the file byte for byte as it was before the save.
    EXPECT_EQ(readfile(path + ".bak"), before);

    // The same keys through writeini onto the file as it was. The numbers that
    // stand for the engine and the sign-in are read back from the saved file.
    const std::string expected = dir.file("beklenen.dll");
    writefile(expected, before);
    // The numbers for the engine and the sign-in are taken from the saved file, so the comparison
    // holds the dialog to everything else.
    auto readback = [&](const char* key) {
        std::string section = "ayar", name = key, file = path;
        return ayarmodul::readini(section, name, file);
    };
    // These are the ten [ayar] keys of commentedsettings other than odbc. odbc is never written,
    // so Kaydet must leave that line as it was.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"veritabani", readback("veritabani")},
        {"ip", db},
        {"jetsifre", ""},
        {"sqladi", "MERKEZ\\SQLEXPRESS"},
        {"port", "1433"},
        {"sqldata", "DÜKKAN"},
        {"sql_baglanti_sekli", readback("sql_baglanti_sekli")},
        {"sqlkullanici", "kasa"},
        {"sqlsifre", "şifre;1"},
        {"sqlsurucu", "FreeTDS"}};
    // keys[0] is veritabani, which held 1 before. Choosing sqlserver must have changed it.
    EXPECT_NE(keys[0].second, "1") << "the engine is SQL Server now";
    for (auto [key, value] : keys) {
        std::string section = "ayar", file = expected;
        ayarmodul::writeini(section, key, value, file);
    }
    // The dialog's save and the writeini calls must give identical bytes: CRLF, the comments,
    // [baska] and the line order.
    EXPECT_EQ(readfile(path), readfile(expected));
    // This also catches the case where both writers drop comments in the same way.
    EXPECT_NE(readfile(path).find("; dükkânın ayarları\r\n"), std::string::npos) << "a comment was lost";
}

TEST_F(SettingsDialogTest, ASaveThatFailsSaysWhereAndKeepsTheDialogOpen) {
    // The settings file's folder is a file: nothing can be written there.
    writefile(dir.file("klasor"), "");
    // The parent of this path is a regular file, so the settings file cannot be created.
    ayarmodul::NamedFile nowhere(dir.file("klasor") + "/PELTA.dll");
    SettingsDialog dialog(ui, nowhere, &window.session(), {true, {}});
    // A valid database path lets the value checks pass, so the failure comes from the write alone.
    field(dialog, "ip")->setText(QString::fromStdString(db));
    QTest::mouseClick(child<QPushButton>(dialog, "kaydet"), Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].style, platform::style::critical);
    // The critical box names the folder that could not be written.
    EXPECT_NE(ui.shown[0].text.find("klasor"), std::string::npos) << ui.shown[0].text;
    // Not accepted: the dialog stays open for another try.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

struct InvalidRow {
    const char* name;
    bool databasefile;
    // An empty path means the test's own database. Otherwise it is a name inside dir that the test
    // never creates, or "." for the folder itself.
    const char* path;  // "" for the test's database
    // Empty for the file rows, where the port is not used.
    const char* port;
};
// gtest prints the row's name in test names and failure messages instead of a raw dump of its
// bytes.
void PrintTo(const InvalidRow& row, std::ostream* out) { *out << row.name; }

class SettingsInvalid : public SettingsDialogTest, public ::testing::WithParamInterface<InvalidRow> {};

TEST_P(SettingsInvalid, AreNamedAndNothingIsWritten) {
    const InvalidRow& row = GetParam();
    hizlikdv::testing::writesettings(path, {{"veritabani", "1"}, {"ip", db}});
    const std::string before = readfile(path);
    SettingsDialog dialog(ui, settings, &window.session(), {false, {}});
    child<QRadioButton>(dialog, row.databasefile ? "veritabanidosyasi" : "sqlserver")->setChecked(true);
    // *row.path is false only for an empty string. For example, FolderForFile gives dir.file("."),
    // which is a folder and not a file.
    field(dialog, "ip")->setText(*row.path ? QString::fromStdString(dir.file(row.path)) : QString::fromStdString(db));
    // Valid server fields ensure that, on the server rows, only the port is wrong.
    field(dialog, "sqladi")->setText(QStringLiteral("127.0.0.1"));
    field(dialog, "sqldata")->setText(QStringLiteral("DUKKAN"));
    field(dialog, "port")->setText(QString::fromLatin1(row.port));
    // Neither saved nor tried: the values are checked first.
    QTest::mouseClick(child<QPushButton>(dialog, "kaydet"), Qt::LeftButton);
    // Sina runs the same checks, so it must refuse with the same message.
    QTest::mouseClick(child<QPushButton>(dialog, "sina"), Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 2u);
    for (const auto& box : ui.shown) {
        EXPECT_EQ(box.style, platform::style::critical);
        EXPECT_FALSE(box.text.empty());
    }
    // Both boxes carry the same text.
    EXPECT_EQ(ui.shown[1].text, ui.shown[0].text);
    EXPECT_EQ(readfile(path), before);
    // No backup exists either, so saving never started.
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// MissingFile names a file that does not exist. 65536 is one past the largest TCP port, 65535, and
// 0 is below the range.
INSTANTIATE_TEST_SUITE_P(Values, SettingsInvalid,
                         ::testing::Values(InvalidRow{"MissingFile", true, "yok.db", ""},
                                           InvalidRow{"FolderForFile", true, ".", ""},
                                           InvalidRow{"PortZero", false, "", "0"},
                                           InvalidRow{"PortTooBig", false, "", "65536"}),
                         hizlikdv::testing::RowName());

struct TryRow {
    const char* name;
    // Builds the settings for a row from the path of the test's database.
    std::function<app::ConnectionSettings(const std::string& db)> values;
    const char* said;  // the answer starts with it, or holds it after a '*'
};
void PrintTo(const TryRow& row, std::ostream* out) { *out << row.name; }

class TryConnection : public SettingsDialogTest, public ::testing::WithParamInterface<TryRow> {};

TEST_P(TryConnection, ShowsTheAnswerWithoutThePassword) {
    const TryRow& row = GetParam();
    SettingsDialog dialog(ui, settings, &window.session(), {true, {}});
    // Fills the fields straight from the values. The settings file is never written in this test.
    dialog.setvalues(row.values(db));
    QTest::mouseClick(child<QPushButton>(dialog, "sina"), Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& answer = ui.shown[0].text;
    const std::string said = row.said;
    // With '*', the rest only has to occur somewhere in the answer. For RefusedPort, "*" leaves
    // the empty string, and find("") gives 0, never npos, so any answer passes and only the
    // password and box-count checks apply.
    if (said[0] == '*')
        EXPECT_NE(answer.find(said.substr(1)), std::string::npos) << answer;
    else
        EXPECT_EQ(answer.rfind(said, 0), 0u) << answer;
    // Every row's password is Gizli-Parola, and the answer must never repeat it.
    EXPECT_EQ(answer.find("Gizli-Parola"), std::string::npos) << answer;
    // Trying a connection must not write the settings file.
    EXPECT_EQ(readfile(path), "") << "trying writes nothing";
}

app::ConnectionSettings server(const char* driver, int port) {
    app::ConnectionSettings values;
    values.databasefile = false;
    values.server = "127.0.0.1";
    // The port is kept as text, like the dialog's field.
    values.port = std::to_string(port);
    values.database = "DUKKAN";
    values.user = "kasa";
    values.password = "Gizli-Parola";
    values.driver = driver;
    return values;
}

// RealSqliteFile opens the real file. MissingDriver must name the driver that is not installed.
// RefusedPort accepts any answer.
INSTANTIATE_TEST_SUITE_P(
    Engines, TryConnection,
    ::testing::Values(TryRow{"RealSqliteFile",
                             [](const std::string& db) {
                                 app::ConnectionSettings values;
                                 values.path = db;
                                 // The password is set even for an SQLite file, so the test can
                                 // check that the answer never echoes it.
                                 values.jetpassword = "Gizli-Parola";
                                 return values;
                             },
                             "Bağlantı kuruldu: "},
                      TryRow{"MissingDriver", [](const std::string&) { return server("Olmayan Sürücü", 1433); },
                             "*'Olmayan Sürücü' kurulu değil"},
                      TryRow{"RefusedPort",
                             [](const std::string&) { return server("FreeTDS", hizlikdv::testing::refusedport()); },
                             "*"}),
    hizlikdv::testing::RowName());

TEST_F(SettingsDialogTest, EnterSavesEscapeCancelsTabFollowsTheFields) {
    hizlikdv::testing::writesettings(path, {{"veritabani", "1"}, {"ip", db}});
    {
        SettingsDialog dialog(ui, settings, &window.session(), {false, {}});
        dialog.show();
        // Key events and focus need an active window, so the test waits for activation first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The tab order runs from ip to gozat and then to jetsifre.
        field(dialog, "ip")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(dialog, "gozat"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), field(dialog, "jetsifre"));
        // Return in the password field reaches the dialog's default button and saves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, texts::saved + settings.build());
    }
    // This second dialog reads the file the first one just saved.
    SettingsDialog dialog(ui, settings, &window.session(), {false, {}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // QDialog maps Escape to reject.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    // The one box is still the first dialog's saved message.
    EXPECT_EQ(ui.shown.size(), 1u) << "nothing said on Escape";
}

// The dialog opens on every kind of database file, so that no .db file is
// hidden; each kind and every file follow.
TEST_F(SettingsDialogTest, BrowseOffersEveryDatabaseFirstThenEachKindAndAllFiles) {
    SettingsDialog dialog(ui, settings, &window.session(), {true, {}});
    QString offered;
    // The stub replaces the file dialog: it records the filters offered and answers with the
    // database path.
    dialog.askfile = [&](const QString& filters) {
        offered = filters;
        return QString::fromStdString(db);
    };
    QTest::mouseClick(child<QPushButton>(dialog, "gozat"), Qt::LeftButton);
    EXPECT_EQ(field(dialog, "ip")->text(), QString::fromStdString(db));
    // Qt separates the filters in a file dialog with ";;".
    const QStringList filters = offered.split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 4) << offered.toStdString();
    EXPECT_EQ(filters[0], QStringLiteral("Veritabanı dosyaları (*.mdb *.accdb *.db *.sqlite *.sqlite3 *.db3)"));
    EXPECT_EQ(filters[1], QStringLiteral("Access veritabanı (*.mdb *.accdb)"));
    EXPECT_EQ(filters[2], QStringLiteral("SQLite veritabanı (*.db *.sqlite *.sqlite3 *.db3)"));
    EXPECT_EQ(filters[3], QStringLiteral("Tüm dosyalar (*)"));
}

// A settings file saved as UTF-8: the window's message says so, and the dialog
// offers to save it again in Windows-1254.
TEST_F(SettingsDialogTest, Utf8FileIsNamedAndSavedAgainIn1254) {
    // The folder's name has non-ASCII letters, so the bytes of the ip path depend on the encoding.
    const std::string folder = dir.file("Müşteri");
    std::filesystem::create_directory(folder);
    // The content starts with EF BB BF, the UTF-8 byte order mark, followed by CRLF lines.
    writefile(path, "\xEF\xBB\xBF[ayar]\r\nveritabani=1\r\nip=" + folder + "/dukkan.db\r\n");
    const std::string said = app::encodingmessage(app::Encoding::utf8bom);
    // An empty message would be found in any text, so the finds below would prove nothing.
    ASSERT_FALSE(said.empty());

    {
        // This window reads the settings through LoggedSettings, so the change meets the UTF-8
        // file.
        hizlikdv::testing::LoggedSettings logged(path, ui);
        Label1 clicked(ui, logged);
        clicked.show();
        QTest::mouseClick(clicked.findChild<QPushButton*>(QStringLiteral("sikistir")), Qt::LeftButton);
        // The click keeps any exception for rethrowpending. No throw means the change ended
        // without one.
        EXPECT_NO_THROW(clicked.rethrowpending());
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_NE(ui.shown.back().text.find(said), std::string::npos) << ui.shown.back().text;
        // Lets go of the connection that the change left in connection::conn, before the second
        // part begins.
        connection::conn.release();
    }

    // Cleared so that the checks below count only the dialog's box.
    ui.shown.clear();
    // The scripted Yes answers the question about saving again.
    ui.answers = {platform::answer::yes};
    SettingsDialog dialog(ui, settings, &window.session(), {false, {}});
    dialog.offerresave();
    // One box carries both the encoding message and the question.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(said), std::string::npos);
    EXPECT_NE(ui.shown[0].text.find(texts::resavequestion), std::string::npos);
    const std::string expected = dir.file("beklenen.dll");
    // The resaved file must match what writesettings writes for the same two keys, with the path
    // in the folder's non-ASCII name.
    hizlikdv::testing::writesettings(expected, {{"veritabani", "1"}, {"ip", folder + "/dukkan.db"}});
    EXPECT_EQ(readfile(path), readfile(expected));
    // The field shows the path with its letters read correctly.
    EXPECT_EQ(field(dialog, "ip")->text(), QString::fromStdString(folder + "/dukkan.db"));
}

// ---- the context menu and its entries ----

class MenuTest : public QtWindowTest<> {
protected:
    MenuTest() {
        // grub gets the rates '8' and '08', and urunler gets '18'.
        hizlikdv::testing::makeshopdb(db, {"'8'", "'08'"}, {"'18'"});
        hizlikdv::testing::writesettings(dir.file("PELTA.dll"), {{"veritabani", "1"}, {"ip", db}});
        window.show();
    }
    // Finds the entry whose text matches exactly, and returns null when none does.
    QAction* entry(const char* text) {
        for (QAction* action : window.contextmenu()->actions())
            if (action->text() == qs(text)) return action;
        return nullptr;
    }
};

TEST_F(MenuTest, RightClickAnywhereOpensTheEntries) {
    for (const char* where : {"Label1", "sikistir", "framekapat"}) {
        SCOPED_TRACE(where);
        // The window is not a child of itself, so findChild cannot return it for "Label1".
        QWidget* target = window.objectName() == QLatin1String(where)
                              ? static_cast<QWidget*>(&window)
                              : window.findChild<QWidget*>(QString::fromLatin1(where));
        // Hidden before each event, so that each isVisible check proves this target opened the
        // menu.
        window.contextmenu()->hide();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        // sendEvent delivers the event synchronously, so the menu is up when the call returns.
        QApplication::sendEvent(target, &event);
        EXPECT_TRUE(window.contextmenu()->isVisible());
    }
    QStringList texts;
    for (QAction* action : window.contextmenu()->actions()) texts << action->text();
    // The entries must appear in this order.
    EXPECT_EQ(texts, QStringList({qs(texts::menusettings), qs(texts::menupreview), qs(texts::menuundo),
                                  qs(texts::menuguide), qs(texts::menuabout)}));
    window.contextmenu()->hide();
}

TEST_F(MenuTest, AboutShowsTheAboutText) {
    entry(texts::menuabout)->trigger();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, app::abouttext(settings));
}

TEST_F(MenuTest, GuideOpensTheInstalledFileOrSaysItIsMissing) {
    std::vector<QString> opened;
    // The stub records each path it is asked to open and reports success.
    window.openfile = [&](const QString& path) {
        opened.push_back(path);
        return true;
    };
    entry(texts::menuguide)->trigger();
    const std::string guide = app::guidepath();
    // The expected outcome depends on whether the guide is installed on the machine running the
    // test.
    if (std::filesystem::is_regular_file(guide)) {
        EXPECT_EQ(opened, std::vector<QString>{QString::fromStdString(guide)});
        EXPECT_TRUE(ui.shown.empty());
    } else {
        EXPECT_TRUE(opened.empty());
        ASSERT_EQ(ui.shown.size(), 1u);
        // The text must start with texts::guidemissing.
        EXPECT_EQ(ui.shown[0].text.rfind(texts::guidemissing, 0), 0u) << ui.shown[0].text;
    }
}

// The guide is there, but nothing on the computer opens HTML: the box says so
// and gives the path to open by hand, rather than calling the guide missing.
TEST_F(MenuTest, GuideThatNothingOpensIsGivenByItsPath) {
    // The guide is pointed at a file that exists in the temp folder.
    window.guide = dir.file("kullanim.html");
    writefile(window.guide, "<html>");
    // Reporting failure simulates a computer with nothing that opens HTML.
    window.openfile = [](const QString&) { return false; };
    entry(texts::menuguide)->trigger();
    ASSERT_EQ(ui.shown.size(), 1u);
    // The exact text is the message followed by the guide's path.
    EXPECT_EQ(ui.shown[0].text, texts::guidenotopened + window.guide);
    EXPECT_EQ(ui.shown[0].style, platform::style::critical);
}

TEST_F(MenuTest, SettingsEntryOpensTheDialogOnTheFile) {
    QString shownpath;
    // Armed before trigger, since trigger runs the dialog modally and returns only after it
    // closes.
    whenshown<SettingsDialog>("baglantiayarlari", [&](SettingsDialog& dialog) {
        shownpath = dialog.findChild<QLineEdit*>(QStringLiteral("ip"))->text();
        // reject ends the dialog's loop, so trigger can return.
        dialog.reject();
    });
    entry(texts::menusettings)->trigger();
    EXPECT_EQ(shownpath, QString::fromStdString(db));
}

TEST_F(MenuTest, PreviewIsReadOnlyChangesNothingAndSavesAndCopies) {
    const std::string before = hizlikdv::testing::dumpdb(db);
    const std::string saved = dir.file("rapor.txt");
    QString text, summary;
    QStringList tabs, changed, stays;
    bool readonly = false;
    // Reads everything and clicks from inside the preview's modal loop. Kapat comes last, so that
    // the loop ends only after saving and copying.
    whenshown<PreviewDialog>("onizleme", [&](PreviewDialog& dialog) {
        auto* view = dialog.findChild<QPlainTextEdit*>(QStringLiteral("rapor"));
        text = view->toPlainText();
        readonly = view->isReadOnly();
        summary = dialog.findChild<QLabel*>(QStringLiteral("ozet"))->text();
        auto* tabwidget = dialog.findChild<QTabWidget*>(QStringLiteral("sekmeler"));
        for (int i = 0; i < tabwidget->count(); ++i) tabs << tabwidget->tabText(i);
        changed = column(dialog.findChild<QTableWidget*>(QStringLiteral("degisecek")), app::columns::name);
        stays = column(dialog.findChild<QTableWidget*>(QStringLiteral("degismeyecek")), app::columns::name);
        // The stub answers the save dialog with a path in the temp folder.
        dialog.asksavepath = [&] { return QString::fromStdString(saved); };
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("kaydet")), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("kopyala")), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("kapat")), Qt::LeftButton);
    });
    entry(texts::menupreview)->trigger();
    EXPECT_NO_THROW(window.rethrowpending());
    EXPECT_TRUE(readonly);
    // Of the two grub rows, made with '8' and '08', only the '8' row is to change. The report says
    // one row, and grub1 appears in the list of rows that stay.
    EXPECT_TRUE(text.contains(QStringLiteral("grub 8 -> 10: 1 satır değişecek"))) << text.toStdString();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Veritabanı: ") + QString::fromStdString(db)))
        << summary.toStdString();
    EXPECT_EQ(tabs, QStringList({qs(texts::changestab), qs(texts::nearmissestab), qs(texts::detailstab)}));
    EXPECT_EQ(changed, QStringList({QStringLiteral("grub0"), QStringLiteral("urunler0")}));
    EXPECT_EQ(stays, QStringList({QStringLiteral("grub1")}));
    // Kopyala puts exactly the report text on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    // The saved report begins with the UTF-8 byte order mark.
    EXPECT_EQ(readfile(saved).rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with a mark";
    // The preview left every row of the database as it was.
    EXPECT_EQ(hizlikdv::testing::dumpdb(db), before);
    EXPECT_TRUE(ui.shown.empty());
}

// A change, then "Geri al" from the menu, answered Yes: the database is as it
// was before the change, and the boxes speak the owner's words.
TEST_F(MenuTest, UndoTakesTheChangeBackAndTheEndBoxSaysSo) {
    const std::string before = hizlikdv::testing::dumpdb(db);
    // Answers in order: OK to the change's end box, then Yes to the undo question.
    ui.answers = {platform::answer::ok, platform::answer::yes};
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("sikistir")), Qt::LeftButton);
    EXPECT_NO_THROW(window.rethrowpending());
    // The change must have altered the database, or the undo would prove nothing.
    ASSERT_NE(hizlikdv::testing::dumpdb(db), before);
    entry(texts::menuundo)->trigger();
    EXPECT_NO_THROW(window.rethrowpending());

    EXPECT_EQ(hizlikdv::testing::dumpdb(db), before);
    // The boxes are the change's end box, the undo question and the undo's end box.
    ASSERT_EQ(ui.shown.size(), 3u);
    const std::string& question = ui.shown[1].text;
    EXPECT_EQ(ui.shown[1].style, platform::style::yesno + platform::style::question);
    EXPECT_EQ(question.rfind(texts::undoquestion, 0), 0u) << question;
    // Two records are undone: one in grub and one in urunler.
    EXPECT_NE(question.find("Geri alınacak kayıt: 2\n"), std::string::npos) << question;
    EXPECT_NE(question.find("\nVeritabanı: " + db), std::string::npos) << question;
    EXPECT_EQ(question.find("veritabanı dosyası"), std::string::npos) << question;
    // The time of the change must appear as dd.mm.yyyy hh:mm on its own line.
    EXPECT_TRUE(std::regex_search(question, std::regex("\nDeğişikliğin zamanı: \\d\\d\\.\\d\\d\\.\\d{4} "
                                                       "\\d\\d:\\d\\d\n")))
        << question;
    const std::string& end = ui.shown[2].text;
    EXPECT_EQ(ui.shown[2].style, platform::style::ok + platform::style::information);
    EXPECT_EQ(end.rfind("Değişiklik geri alındı.\n\nÜrün grupları (grub): %10 → %8, 1 kayıt geri alındı\n", 0), 0u)
        << end;
    EXPECT_NE(end.find("Ürünler (urunler): %20 → %18, 1 kayıt geri alındı\n"), std::string::npos) << end;
    // The end box names the log file in the temp folder.
    EXPECT_NE(end.find("Değişikliğin günlüğü: " + dir.file("gunluk")), std::string::npos) << end;
}

// The lists as the model orders and filters them: a click on a heading sorts,
// a second one turns the order; "Ara:" filters both lists; "Yazdır…" prints
// to the printer that the print dialog set up (here a PDF file).
TEST(PreviewDialogTest, SortsFiltersAndPrints) {
    hizlikdv::testing::ScriptedUi ui;
    hizlikdv::testing::TempDir dir;
    // The model is built by hand, so the dialog runs without any database.
    app::Preview preview;
    preview.summary = {"Veritabanı: /tmp/market.db"};
    // A table model holds the headings, the column widths, the rows and the notes, in that order.
    preview.changes = {{"Tablo", "Anahtar", "Ad", "Şimdiki oran", "Yeni oran"},
                       {22, 14, 40, 12, 12},
                       {{"Ürünler (urunler)", "10", "ÇAY", "%8", "%10"},
                        {"Ürünler (urunler)", "9", "SU", "%18", "%20"},
                        {"Ürün grupları (grub)", "100", "çaydanlık", "%8", "%10"}},
                       {"Ürünler (urunler): ve 5 kayıt daha (burada ilk 1.000 kayıt listelenir)."}};
    // The near-miss table has headings and widths but no rows or notes.
    preview.nearmisses = {{"Tablo", "Anahtar", "Ad", "Kayıtlı değer", "Neden"}, {18, 10, 24, 12, 36}, {}, {}};
    PreviewDialog dialog(ui, preview);
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("degisecek"));
    const int keycolumn = static_cast<int>(app::columns::key);
    // The rows appear first in the order the model gives them.
    EXPECT_EQ(column(table, app::columns::key), QStringList({"10", "9", "100"}));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("degisecek_notlar"))->text(),
              qs(preview.changes.notes[0].c_str()));

    // Clicks 5 pixels inside the key column's heading, halfway down the header.
    auto clickheading = [&] {
        QHeaderView* header = table->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(keycolumn) + 5, header->height() / 2));
    };
    clickheading();
    const QStringList first = column(table, app::columns::key);
    clickheading();
    const QStringList second = column(table, app::columns::key);
    // Numbers by their value, one order and then the other.
    const QStringList up({"9", "10", "100"}), down({"100", "10", "9"});
    // Either direction may come first. Sorting as text would give 10, 100, 9, which matches
    // neither order.
    EXPECT_TRUE((first == up && second == down) || (first == down && second == up))
        << first.join(QLatin1Char(' ')).toStdString() << " then " << second.join(QLatin1Char(' ')).toStdString();

    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("ara")), QStringLiteral("cay"));
    // "cay" matches both ç names regardless of case, but not SU. They stay in the current sort
    // order, keys 100 and then 10.
    EXPECT_EQ(column(table, app::columns::name), QStringList({"çaydanlık", "ÇAY"}));

    const QString pdf = QString::fromStdString(dir.file("onizleme.pdf"));
    // The stub stands in for the print dialog: it sends the output to a PDF file and accepts.
    dialog.askprinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("yazdir")), Qt::LeftButton);
    // A PDF file starts with "%PDF".
    EXPECT_EQ(hizlikdv::testing::readfile(pdf.toStdString()).rfind("%PDF", 0), 0u);
    EXPECT_TRUE(ui.shown.empty());
}

// ---- Qt's own words ----

struct ButtonRow {
    const char* name;
    int style;
    QMessageBox::StandardButton button;
    const char* text;
};
void PrintTo(const ButtonRow& row, std::ostream* out) { *out << row.name; }

class TurkishButtons : public ::testing::TestWithParam<ButtonRow> {};

TEST_P(TurkishButtons, OnTheBoxesOfQtUi) {
    const ButtonRow& row = GetParam();
    QString seen;
    // A zero-delay shot runs inside the box's own modal loop, once the box is up.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Reads the button's text before clicking it, since clicking closes the box.
        seen = box->button(row.button)->text();
        box->button(row.button)->click();
    });
    // As the rows' buttons show, style 4 gives Yes and No, 0 gives OK, and 1 gives a box with
    // Cancel.
    QtUi().messagebox("?", row.style, std::nullopt);
    EXPECT_EQ(seen, qs(row.text));
}

INSTANTIATE_TEST_SUITE_P(Buttons, TurkishButtons,
                         ::testing::Values(ButtonRow{"Yes", 4, QMessageBox::Yes, "Evet"},
                                           ButtonRow{"No", 4, QMessageBox::No, "Hayır"},
                                           ButtonRow{"Ok", 0, QMessageBox::Ok, "Tamam"},
                                           ButtonRow{"Cancel", 1, QMessageBox::Cancel, "İptal"}),
                         hizlikdv::testing::RowName());

// Debian's translation, which the program loads, turns Qt's other words too.
TEST(Turkish, QtsOwnTranslationIsLoaded) {
    // installturkish reports false when the translation files are not installed.
    ASSERT_TRUE(installturkish(*qApp)) << "qt6-translations-l10n is not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    // '&' marks a keyboard shortcut in a button's text, so it is removed before comparing.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), qs("İptal"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), qs("Evet"));
}

}  // namespace
}  // namespace hizlikdv::qtwindow
