// The Qt window Label1 and the Qt UI services, driven offscreen.
#include "label1.h"
#include "app/texts.h"
#include "application.h"
#include "database/connection.h"
#include "qtui.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"
#include "window/label1expected.h"
#include "windowtest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::qtwindow {
namespace {

using hizlikdv::testing::ProgramEnded;
namespace expected = hizlikdv::testing::label1expected;

QRect placeof(const expected::Button& button) { return QRect(button.left, button.top, button.width, button.height); }
QColor faceof(const expected::Button& button) { return QColor(button.red, button.green, button.blue); }

// The two lines of the caption of sikistir.
const QString firstline = QString::fromUtf8(expected::sikistirline1);
const QString line1 = firstline + QString(expected::sikistirgap, QLatin1Char(' '));
const QString line2 = QString::fromUtf8(expected::sikistirline2);

// A scripted UI that lets a test look at the window, or click on it, while a
// message box is up, i.e. in the middle of a running change.
class WatchingUi : public hizlikdv::testing::ScriptedUi {
public:
    int messagebox(const std::string& text, int style, const std::optional<std::string>& title) override {
        if (onbox) onbox();
        return ScriptedUi::messagebox(text, style, title);
    }
    std::function<void()> onbox;
};

// The window on a settings file that does not exist unless a test writes it, so
// that a change ends with the critical box of a failed connection.
class Label1Test : public QtWindowTest<WatchingUi> {
protected:
    void showactive() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    FaceButton* button(const char* name) { return window.findChild<FaceButton*>(QString::fromLatin1(name)); }
    FaceButton* sikistir() { return button("sikistir"); }
    FaceButton* framekapat() { return button("framekapat"); }
};

TEST_F(Label1Test, IsTheTitledWindowOfTheGivenClientSizeOnTheButtonFace) {
    showactive();
    EXPECT_EQ(window.objectName(), "Label1");
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8(expected::title));
    EXPECT_EQ(window.size(), QSize(expected::clientwidth, expected::clientheight));
    EXPECT_EQ(window.grab().toImage().pixelColor(5, 5), window.palette().color(QPalette::Button));
    EXPECT_EQ(window.findChildren<QWidget*>().size(), 2);
}

TEST_F(Label1Test, HasTheProgramIconInBothSizes) {
    const QIcon icon = window.windowIcon();
    for (const QSize size : {QSize(16, 16), QSize(32, 32)}) {
        SCOPED_TRACE(size.width());
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), size);
        // The title bar is cyan, the window body white.
        EXPECT_TRUE(image.pixelColor(size.width() / 2, size.height() / 4) == QColor(Qt::cyan));
        EXPECT_TRUE(image.pixelColor(size.width() / 2, size.height() * 5 / 8) == QColor(Qt::white));
    }
}

class ButtonTest : public Label1Test, public ::testing::WithParamInterface<expected::Button> {};

TEST_P(ButtonTest, StandsAtItsPlaceInItsColourFontAndCaption) {
    const expected::Button& row = GetParam();
    window.show();
    FaceButton* face = button(row.name);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->geometry(), placeof(row));
    EXPECT_EQ(face->text(), QString::fromUtf8(row.caption));

    // Corners of the face, inside the bevel and away from the caption.
    const QImage image = face->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), faceof(row));
    EXPECT_EQ(image.pixelColor(image.width() - 10, image.height() - 10), faceof(row));

    // The family wanted where it is installed.
    const QFont font = face->font();
    const QString family = QString::fromUtf8(row.fontface);
    const bool installed = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    EXPECT_EQ(font.family(), installed ? family : QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(font).family(), font.family()) << "the family asked for is not what is painted";
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pointSize(), expected::pointsize);
    EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest, ::testing::Values(expected::sikistir, expected::framekapat),
                         hizlikdv::testing::RowName());

TEST_F(Label1Test, CaptionOfSikistirIsExact) {
    EXPECT_EQ(sikistir()->text(), line1 + line2);
    EXPECT_EQ(sikistir()->text().size(), 65);
}

TEST_F(Label1Test, CaptionOfSikistirBreaksInTheRunOfSeventeenSpaces) {
    EXPECT_EQ(sikistir()->captionlines(), QStringList({line1, line2}));

    // The same break from the font's own metrics: the first line fits, and would
    // no longer fit with the next word.
    const QFontMetrics metrics(sikistir()->font());
    const int width = sikistir()->textrect().width();
    EXPECT_LE(metrics.horizontalAdvance(firstline), width);
    EXPECT_GT(metrics.horizontalAdvance(line1 + QStringLiteral("KDV")), width);
    EXPECT_LE(metrics.horizontalAdvance(line2), width);
}

TEST(WrapCaption, KeepsRunsOfSpacesAndBreaksOnlyAtSpaces) {
    const QFont font(QStringLiteral("Liberation Sans"), 18, QFont::Bold);
    EXPECT_EQ(wrapcaption(QStringLiteral("  A   B  "), font, 1000), QStringList({QStringLiteral("  A   B  ")}));
    const QStringList lines =
        wrapcaption(QStringLiteral("KAPAT  KAPAT"), font, QFontMetrics(font).horizontalAdvance("KAPAT  K"));
    EXPECT_EQ(lines, QStringList({QStringLiteral("KAPAT  "), QStringLiteral("KAPAT")}));
}

// Rows of the picture that hold caption ink (dark pixels), as runs [first, last].
// The dot of İ stands a row or two apart from its letter, so short gaps do not
// end a run.
std::vector<std::pair<int, int>> inkbands(const QImage& image) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // Stay clear of the bevel and the focus rectangle.
        for (int x = 6; x < image.width() - 6 && !ink; ++x)
            ink = y > 5 && y < image.height() - 6 && qGray(image.pixel(x, y)) < 64;
        if (!ink) continue;
        if (!bands.empty() && y - bands.back().second <= 3)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

// Columns of ink in rows first..last: (leftmost, rightmost).
std::pair<int, int> inkcolumns(const QImage& image, int first, int last) {
    int left = image.width(), right = -1;
    for (int y = first; y <= last; ++y)
        for (int x = 6; x < image.width() - 6; ++x)
            if (qGray(image.pixel(x, y)) < 64) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST_F(Label1Test, CaptionOfSikistirIsPaintedAsTwoCentredLines) {
    window.show();
    const QImage image = sikistir()->grab().toImage();
    const auto bands = inkbands(image);
    ASSERT_EQ(bands.size(), 2u);
    // The second line has no leading spaces, so its ink sits in the middle.
    const auto [left, right] = inkcolumns(image, bands[1].first, bands[1].second);
    EXPECT_NEAR(left, image.width() - 1 - right, 3);
    // The block of two lines is centred from top to bottom.
    EXPECT_NEAR(bands[0].first, image.height() - 1 - bands[1].second, 12);
}

TEST_F(Label1Test, FocusStartsOnSikistirAndTabMovesItToFramekapat) {
    showactive();
    EXPECT_EQ(QApplication::focusWidget(), sikistir());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), framekapat());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sikistir());
}

TEST_F(Label1Test, FocusShowsOnTheFace) {
    showactive();
    const QImage focused = sikistir()->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QImage unfocused = sikistir()->grab().toImage();
    EXPECT_NE(focused, unfocused);
}

TEST_F(Label1Test, PushedStateShowsOnTheFace) {
    window.show();
    const QImage up = framekapat()->grab().toImage();
    framekapat()->setDown(true);
    const QImage down = framekapat()->grab().toImage();
    framekapat()->setDown(false);
    EXPECT_NE(up, down);
    EXPECT_EQ(down.pixelColor(10, 10), faceof(expected::framekapat));
}

struct KeyRow {
    const char* name;
    Qt::Key key;
    bool ontoframekapat;  // Tab once before the key
};

void PrintTo(const KeyRow& row, std::ostream* out) { *out << row.name; }

class KeyTest : public Label1Test, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(KeyTest, PressesTheFocusedButton) {
    const KeyRow& row = GetParam();
    showactive();
    if (row.ontoframekapat) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, row.ontoframekapat ? framekapat() : sikistir());

    QTest::keyClick(focused, row.key);
    if (row.ontoframekapat) {
        EXPECT_THROW(window.rethrowpending(), ProgramEnded);
        EXPECT_TRUE(ui.shown.empty());
    } else {
        EXPECT_NO_THROW(window.rethrowpending());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(QApplication::focusWidget(), sikistir()) << "a second key press would hit framekapat";
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         ::testing::Values(KeyRow{"SpaceOnSikistir", Qt::Key_Space, false},
                                           KeyRow{"EnterOnSikistir", Qt::Key_Enter, false},
                                           KeyRow{"ReturnOnSikistir", Qt::Key_Return, false},
                                           KeyRow{"SpaceOnFramekapat", Qt::Key_Space, true},
                                           KeyRow{"ReturnOnFramekapat", Qt::Key_Return, true}),
                         hizlikdv::testing::RowName());

TEST_F(Label1Test, ClickOnSikistirWithoutSettingsFileShowsTheCriticalBox) {
    window.show();
    QTest::mouseClick(sikistir(), Qt::LeftButton);
    EXPECT_NO_THROW(window.rethrowpending());
    ASSERT_EQ(ui.shown.size(), 1u);
    // The box offers to make the file; answered OK, not Yes, so no dialog opens.
    EXPECT_EQ(ui.shown[0].style, platform::style::critical + platform::style::yesno);
    EXPECT_TRUE(QString::fromStdString(ui.shown[0].text).endsWith(QString::fromUtf8(texts::createquestion)))
        << ui.shown[0].text;
    EXPECT_EQ(ui.events.front(), "read") << "the change starts by reading the settings";
}

// The whole road through the window, on a real SQLite file and the real driver.
class Label1OnDatabase : public Label1Test {
protected:
    Label1OnDatabase() {
        hizlikdv::testing::makeshopdb(db, {"'8'", "'18'", "'10'"}, {"'18'", "'1'"});
        hizlikdv::testing::writesettings(dir.file("PELTA.dll"), {{"veritabani", "1"}, {"ip", db}});
    }
};

TEST_F(Label1OnDatabase, ClickOnSikistirChangesTheRatesAndSaysSo) {
    window.show();
    QTest::mouseClick(sikistir(), Qt::LeftButton);
    EXPECT_NO_THROW(window.rethrowpending());
    EXPECT_EQ(hizlikdv::testing::kdvcolumn(db, "grub"), std::vector<std::string>({"text:10", "text:20", "text:10"}));
    EXPECT_EQ(hizlikdv::testing::kdvcolumn(db, "urunler"), std::vector<std::string>({"text:20", "text:1"}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].style, platform::style::ok + platform::style::information);
    EXPECT_FALSE(ui.shown[0].title.has_value());
    EXPECT_EQ(ui.shown[0].text.rfind("İŞLEMİNİZ YAPILDI", 0), 0u) << ui.shown[0].text;
}

// The window stays alive while the change runs (KAPAT, progress), so the cursor
// says busy rather than wait.
TEST_F(Label1Test, WhileTheChangeRunsSikistirIsDisabledAndTheCursorIsBusy) {
    showactive();
    bool enabled = true;
    std::optional<Qt::CursorShape> cursor;
    int boxes = 0;
    ui.onbox = [&] {
        if (++boxes > 1) return;  // a change started again: counted below, without recursing
        enabled = sikistir()->isEnabled();
        if (QGuiApplication::overrideCursor()) cursor = QGuiApplication::overrideCursor()->shape();
        // A second click in the middle of the change must not start it again.
        QTest::mouseClick(sikistir(), Qt::LeftButton);
        QTest::keyClick(sikistir(), Qt::Key_Space);
    };
    QTest::mouseClick(sikistir(), Qt::LeftButton);

    EXPECT_FALSE(enabled);
    EXPECT_EQ(cursor, Qt::BusyCursor);
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(sikistir()->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), sikistir());
}

TEST_F(Label1Test, FramekapatStillEndsTheProgramWhileTheChangeRuns) {
    showactive();
    ui.onbox = [&] { QTest::mouseClick(framekapat(), Qt::LeftButton); };
    QTest::mouseClick(sikistir(), Qt::LeftButton);
    EXPECT_THROW(window.rethrowpending(), ProgramEnded);
    EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "end"), 1);
}

// The change may end the program itself (the user's No to its question): the
// window is put back as it was all the same, and the end reaches the caller.
TEST_F(Label1Test, ChangeThatEndsTheProgramLeavesSikistirAsItWas) {
    showactive();
    ui.onbox = [&] { ui.endprogram(); };
    QTest::mouseClick(sikistir(), Qt::LeftButton);
    EXPECT_THROW(window.rethrowpending(), ProgramEnded);
    EXPECT_TRUE(sikistir()->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), sikistir());
    EXPECT_NO_THROW(window.rethrowpending()) << "handed on once";
}

TEST_F(Label1Test, ClickOnFramekapatEndsTheProgram) {
    window.show();
    QTest::mouseClick(framekapat(), Qt::LeftButton);
    EXPECT_THROW(window.rethrowpending(), ProgramEnded);
    EXPECT_EQ(ui.events, std::vector<std::string>({"end"})) << "nothing read, nothing asked";
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Label1Test, ClosingTheWindowEndsTheProgram) {
    showactive();
    window.close();
    EXPECT_THROW(window.rethrowpending(), ProgramEnded);
    EXPECT_EQ(ui.events, std::vector<std::string>({"end"}));
}

TEST_F(Label1Test, ResizingMovesNeitherButton) {
    showactive();
    window.resize(900, 700);
    QApplication::processEvents();
    ASSERT_EQ(window.size(), QSize(900, 700));
    EXPECT_EQ(sikistir()->geometry(), placeof(expected::sikistir));
    EXPECT_EQ(framekapat()->geometry(), placeof(expected::framekapat));
}

// QtUi: the real box, answered by a click from a timer inside its own event loop.
struct BoxRow {
    const char* name;
    int style;
    std::optional<std::string> title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultbutton;
    QMessageBox::StandardButton press;
    int answer;
};

void PrintTo(const BoxRow& row, std::ostream* out) { *out << row.name; }

struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultbutton = QMessageBox::NoButton;
};

// Presses a button on the modal box as soon as it shows, and notes what it saw.
void pressonbox(QMessageBox::StandardButton press, SeenBox& seen) {
    QTimer::singleShot(0, [press, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            pressonbox(press, seen);
            return;
        }
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                box->standardButton(box->defaultButton())};
        box->button(press)->click();
    });
}

class QtUiBoxTest : public ::testing::TestWithParam<BoxRow> {};

TEST_P(QtUiBoxTest, ShowsTheStyleAndReturnsTheButtonPressed) {
    const BoxRow& row = GetParam();
    SeenBox seen;
    pressonbox(row.press, seen);
    QtUi ui;
    EXPECT_EQ(ui.messagebox("İŞLEMİNİZ YAPILDI", row.style, row.title), row.answer);
    EXPECT_EQ(seen.title, QString::fromStdString(row.title.value_or(expected::title)));
    EXPECT_EQ(seen.text, QString::fromUtf8("İŞLEMİNİZ YAPILDI"));
    EXPECT_EQ(seen.icon, row.icon);
    EXPECT_EQ(seen.buttons, row.buttons);
    EXPECT_EQ(seen.defaultbutton, row.defaultbutton);
}

using B = QMessageBox::StandardButton;
INSTANTIATE_TEST_SUITE_P(
    Styles, QtUiBoxTest,
    ::testing::Values(
        BoxRow{"DoneMessage", 0, std::nullopt, QMessageBox::NoIcon, B::Ok, B::Ok, B::Ok, 1},
        BoxRow{"CriticalWithTitle", 16, "Error", QMessageBox::Critical, B::Ok, B::Ok, B::Ok, 1},
        BoxRow{"QuestionAnsweredYes", 36, "Bağlantı", QMessageBox::Question, B::Yes | B::No, B::Yes, B::Yes, 6},
        BoxRow{"QuestionAnsweredNo", 36, "Bağlantı", QMessageBox::Question, B::Yes | B::No, B::Yes, B::No, 7},
        BoxRow{"YesNoWithoutIcon", 4, std::nullopt, QMessageBox::NoIcon, B::Yes | B::No, B::Yes, B::No, 7},
        BoxRow{"OkWithQuestionIcon", 32, std::nullopt, QMessageBox::Question, B::Ok, B::Ok, B::Ok, 1},
        BoxRow{"SecondButtonDefault", 4 + 256, std::nullopt, QMessageBox::NoIcon, B::Yes | B::No, B::No, B::Yes, 6},
        BoxRow{"YesNoCancelWarning", 3 + 48, std::nullopt, QMessageBox::Warning, B::Yes | B::No | B::Cancel, B::Yes,
               B::Cancel, 2}),
    hizlikdv::testing::RowName());

TEST(QtUi, ShowsTheArrowWhileAskingUnderAWaitCursor) {
    SeenBox seen;
    std::optional<Qt::CursorShape> during;
    QTimer::singleShot(0, [&] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) during = cursor->shape();
    });
    pressonbox(B::Ok, seen);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QtUi().messagebox("x", 0, std::nullopt);
    const QCursor* after = QGuiApplication::overrideCursor();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(during, Qt::ArrowCursor);
}

TEST(QtUi, DoeventsHandlesTheQueuedEvents) {
    bool handled = false;
    QMetaObject::invokeMethod(
        qApp, [&] { handled = true; }, Qt::QueuedConnection);
    QtUi().doevents();
    EXPECT_TRUE(handled);
}

TEST(QtUiDeathTest, EndprogramEndsAtOnceWithWhatWasWrittenFlushed) {
    hizlikdv::testing::TempDir dir;
    const std::string out = dir.file("stdout.txt");
    EXPECT_EXIT(
        {
            if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
            std::cout << "cout ";
            std::printf("printf");
            QtUi().endprogram();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(hizlikdv::testing::readfile(out), "cout printf");
}

}  // namespace
}  // namespace hizlikdv::qtwindow

int main(int argc, char** argv) {
    // The window needs no display; run it offscreen also when started by hand.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The program's own application object, under the locale that it takes.
    hizlikdv::qtwindow::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
