// The change as the window runs it: on a worker, with the window alive, a
// progress window on a database that another program holds locked, Durdur, KAPAT
// during a run, and the question of a failed database-file connection.
#include "app/texts.h"
#include "database/connection.h"
#include "label1.h"
#include "platform/filelocks.h"
#include "progressdialog.h"
#include "settingsdialog.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"
#include "windowtest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef HIZLIKDV_SQLITE3
#error "HIZLIKDV_SQLITE3 must name the sqlite3 program"
#endif

namespace hizlikdv::qtwindow {
namespace {

using hizlikdv::testing::ProgramEnded;

constexpr int deadlinems = 60000;

// SQLite's lock bytes, which the other program's write transaction takes.
constexpr std::uint64_t sqlitelocksfirst = 0x40000000;
constexpr std::uint64_t sqlitelockslast = sqlitelocksfirst + 511;

// Another program in the middle of a write: the sqlite3 shell in a transaction
// that it holds open until the test ends, then rolls back.
class LockingProgram {
public:
    explicit LockingProgram(const std::string& db) : db_(db) {
        shell_.start(QStringLiteral(HIZLIKDV_SQLITE3), {QString::fromStdString(db)});
        if (!shell_.waitForStarted(deadlinems)) throw std::runtime_error("sqlite3 did not start");
        shell_.write("BEGIN IMMEDIATE;\nUPDATE urunler SET fiyat = fiyat + 1000;\n");
        QElapsedTimer since;
        since.start();
        while (!platform::lockedbyother(db_, sqlitelocksfirst, sqlitelockslast) && since.elapsed() < deadlinems)
            QTest::qWait(10);
        if (!platform::lockedbyother(db_, sqlitelocksfirst, sqlitelockslast))
            throw std::runtime_error("sqlite3 took no lock");
    }
    ~LockingProgram() {
        shell_.write("ROLLBACK;\n.quit\n");
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(deadlinems)) shell_.kill();
    }
    LockingProgram(const LockingProgram&) = delete;
    LockingProgram& operator=(const LockingProgram&) = delete;

private:
    std::string db_;
    QProcess shell_;
};

// Runs check every 10 ms on the window's thread (inside the running change)
// until it answers true, for at most the deadline.
class Poll {
public:
    explicit Poll(std::function<bool()> check) : check_(std::move(check)) {
        since_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (done_ || since_.elapsed() > deadlinems) {
                timer_.stop();
                return;
            }
            done_ = check_();
        });
        timer_.start(10);
    }
    bool done() const { return done_; }

private:
    std::function<bool()> check_;
    QElapsedTimer since_;
    QTimer timer_;
    bool done_ = false;
};

class RunningChange : public QtWindowTest<> {
protected:
    RunningChange() {
        hizlikdv::testing::makeshopdb(db, {"'8'", "'18'"}, {"'8'", "'18'"});
        hizlikdv::testing::writesettings(dir.file("PELTA.dll"), {{"veritabani", "1"}, {"ip", db}});
        window.show();
    }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(QString::fromLatin1(name)); }
    ProgressDialog* progress() { return window.findChild<ProgressDialog*>(QStringLiteral("ilerleme")); }
    // The progress window's text once it is up and names the lock; empty before.
    QString lockshown() {
        ProgressDialog* dialog = progress();
        if (!dialog || !dialog->isVisible()) return {};
        const QString text = dialog->findChild<QLabel*>(QStringLiteral("ilerlemetext"))->text();
        return text.contains(QString::fromUtf8(texts::lockwait)) ? text : QString();
    }
    void expectunchanged() {
        EXPECT_EQ(hizlikdv::testing::kdvcolumn(db, "grub"), (std::vector<std::string>{"text:8", "text:18"}));
        EXPECT_EQ(hizlikdv::testing::kdvcolumn(db, "urunler"), (std::vector<std::string>{"text:8", "text:18"}));
    }
};

TEST_F(RunningChange, ProgressWindowNamesTheLockAndDurdurRollsTheStepBack) {
    LockingProgram other(db);
    QString seen, title;
    bool paintable = false;
    Poll poll([&] {
        seen = lockshown();
        if (seen.isEmpty()) return false;
        title = progress()->windowTitle();
        // The window itself still paints while the worker waits.
        paintable =
            !window.grab().isNull() && window.findChild<QPushButton*>(QStringLiteral("framekapat"))->isEnabled();
        QTest::mouseClick(progress()->findChild<QPushButton*>(QStringLiteral("durdur")), Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(button("sikistir"), Qt::LeftButton);

    EXPECT_NO_THROW(window.rethrowpending());
    ASSERT_TRUE(poll.done()) << "no progress window named the lock";
    EXPECT_TRUE(seen.startsWith(QString::fromUtf8("Adım 1/4: grub %8 → %10\n"))) << seen.toStdString();
    EXPECT_EQ(title, QString::fromUtf8(platform::programtitle));
    EXPECT_TRUE(paintable);
    EXPECT_FALSE(progress() && progress()->isVisible());
    ASSERT_EQ(ui.shown.size(), 1u) << "the result box, and nothing asked";
    EXPECT_NE(ui.shown[0].text.find("grub"), std::string::npos) << "names the stopped step: " << ui.shown[0].text;
    expectunchanged();
    EXPECT_TRUE(button("sikistir")->isEnabled());
}

// sikistir's tooltip as it is about to show.
QString tooltip(QPushButton* button) {
    const QPoint at(5, 5);
    QHelpEvent show(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &show);
    return button->toolTip();
}

// sikistir's tooltip names the database that a press changes, read as it is
// about to show (the window was made before its settings), and so does the
// progress window, under the step.
TEST_F(RunningChange, TooltipAndProgressNameTheDatabase) {
    EXPECT_EQ(tooltip(button("sikistir")), QString::fromStdString(texts::buttontip + db));
    std::filesystem::remove(dir.file("PELTA.dll"));
    EXPECT_EQ(tooltip(button("sikistir")), QString::fromUtf8(texts::buttontipnone));
    hizlikdv::testing::writesettings(dir.file("PELTA.dll"), {{"veritabani", "1"}, {"ip", db}});

    LockingProgram other(db);
    QString seen;
    Poll poll([&] {
        seen = lockshown();
        if (seen.isEmpty()) return false;
        QTest::mouseClick(progress()->findChild<QPushButton*>(QStringLiteral("durdur")), Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(button("sikistir"), Qt::LeftButton);
    EXPECT_NO_THROW(window.rethrowpending());
    ASSERT_TRUE(poll.done()) << "no progress window named the lock";
    EXPECT_TRUE(seen.startsWith(QString::fromStdString("Adım 1/4: grub %8 → %10\nVeritabanı: " + db + "\n")))
        << seen.toStdString();
}

struct CloseRow {
    const char* name;
    int answer;  // to the question of KAPAT
};
void PrintTo(const CloseRow& row, std::ostream* out) { *out << row.name; }

class KapatWhileRunning : public RunningChange, public ::testing::WithParamInterface<CloseRow> {};

// KAPAT during a run asks; Yes stops the change, waits for its rollback and ends
// the program, No lets it go on (here until Durdur).
TEST_P(KapatWhileRunning, AsksAndStopsAndEndsOnYes) {
    const bool yes = GetParam().answer == platform::answer::yes;
    LockingProgram other(db);
    ui.answers = {GetParam().answer};
    int step = 0;
    Poll poll([&] {
        if (step == 0) {
            if (lockshown().isEmpty()) return false;
            // The progress window leaves KAPAT within reach.
            QTest::mouseClick(button("framekapat"), Qt::LeftButton);
            step = 1;
            return yes;
        }
        QTest::mouseClick(progress()->findChild<QPushButton*>(QStringLiteral("durdur")), Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(button("sikistir"), Qt::LeftButton);

    ASSERT_TRUE(poll.done());
    ASSERT_GE(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::closequestion);
    EXPECT_EQ(ui.shown[0].style, platform::style::yesno + platform::style::question);
    if (yes) {
        EXPECT_THROW(window.rethrowpending(), ProgramEnded);
        EXPECT_EQ(ui.shown.size(), 1u) << "no result box after Yes";
        EXPECT_EQ(ui.events.back(), "end");
    } else {
        EXPECT_NO_THROW(window.rethrowpending());
        EXPECT_EQ(ui.shown.size(), 2u) << "the result box after Durdur";
    }
    expectunchanged();
}

INSTANTIATE_TEST_SUITE_P(Answers, KapatWhileRunning,
                         ::testing::Values(CloseRow{"Yes", platform::answer::yes},
                                           CloseRow{"No", platform::answer::no}),
                         hizlikdv::testing::RowName());

// The question of a failed database-file connection comes from the worker and
// is asked on the window's thread, with the reason under it. No ends the
// program; Yes opens the connection settings with the reason in them, and no
// second box says it again.
class QuestionAnswer : public RunningChange, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(QuestionAnswer, IsAskedWithTheReasonAndKeptToItsWord) {
    const bool yes = GetParam().answer == platform::answer::yes;
    hizlikdv::testing::writesettings(dir.file("PELTA.dll"), {{"veritabani", "1"}, {"ip", dir.file("yok.db")}});
    ui.answers = {GetParam().answer};
    bool dialogshown = false;
    QString shownreason;
    Poll poll([&] {
        auto* dialog = window.findChild<SettingsDialog*>(QStringLiteral("baglantiayarlari"));
        if (!dialog || !dialog->isVisible()) return false;
        dialogshown = true;
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("neden"))) shownreason = label->text();
        dialog->reject();
        return true;
    });
    QTest::mouseClick(button("sikistir"), Qt::LeftButton);

    ASSERT_GE(ui.shown.size(), 1u);
    const std::string& question = ui.shown[0].text;
    EXPECT_EQ(ui.shown[0].style, platform::style::yesno + platform::style::question);
    EXPECT_EQ(question.rfind("Merkez Bilgisayara Bağlanılamıyor.", 0), 0u) << question;
    EXPECT_NE(question.find("?"), std::string::npos);
    const std::size_t reason = question.find("\n\n");
    ASSERT_NE(reason, std::string::npos) << "no reason under the question: " << question;
    EXPECT_GT(question.size(), reason + 2);
    if (yes) {
        EXPECT_NO_THROW(window.rethrowpending());
        EXPECT_EQ(ui.shown.size(), 1u) << "no box after the question";
        EXPECT_TRUE(dialogshown) << "Yes opens the connection settings";
        EXPECT_TRUE(shownreason.contains(QString::fromStdString(question.substr(reason + 2))))
            << shownreason.toStdString();
    } else {
        EXPECT_THROW(window.rethrowpending(), ProgramEnded);
        EXPECT_EQ(ui.shown.size(), 1u);
        EXPECT_FALSE(dialogshown);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionAnswer,
                         ::testing::Values(CloseRow{"Yes", platform::answer::yes},
                                           CloseRow{"No", platform::answer::no}),
                         hizlikdv::testing::RowName());

// A shop without a settings file: the error box offers to make it, Yes opens the
// dialog with empty fields, Kaydet writes the file, and the next click changes
// the rates. No text editor on the way.
TEST_F(RunningChange, FromAMissingSettingsFileToADoneChangeWithoutAnEditor) {
    std::filesystem::remove(dir.file("PELTA.dll"));
    ui.answers = {platform::answer::yes};
    QString startedwith = QStringLiteral("-");
    Poll poll([&] {
        auto* dialog = window.findChild<SettingsDialog*>(QStringLiteral("baglantiayarlari"));
        if (!dialog || !dialog->isVisible()) return false;
        auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("ip"));
        startedwith = path->text();
        dialog->findChild<QRadioButton*>(QStringLiteral("veritabanidosyasi"))->setChecked(true);
        path->setText(QString::fromStdString(db));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("kaydet")), Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(button("sikistir"), Qt::LeftButton);
    EXPECT_NO_THROW(window.rethrowpending());
    ASSERT_TRUE(poll.done()) << "Yes opened no settings dialog";
    EXPECT_EQ(startedwith, QString()) << "the dialog starts empty";
    ASSERT_GE(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(texts::createquestion), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(ui.shown.back().text, texts::saved + settings.build());
    EXPECT_TRUE(std::filesystem::exists(dir.file("PELTA.dll")));
    expectunchanged();

    ui.shown.clear();
    QTest::mouseClick(button("sikistir"), Qt::LeftButton);
    EXPECT_NO_THROW(window.rethrowpending());
    EXPECT_EQ(hizlikdv::testing::kdvcolumn(db, "grub"), (std::vector<std::string>{"text:10", "text:20"}));
    EXPECT_EQ(hizlikdv::testing::kdvcolumn(db, "urunler"), (std::vector<std::string>{"text:10", "text:20"}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind("İŞLEMİNİZ YAPILDI", 0), 0u) << ui.shown[0].text;
}

}  // namespace
}  // namespace hizlikdv::qtwindow
