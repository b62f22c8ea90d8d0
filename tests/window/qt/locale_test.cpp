// The window under the shops' own locale, tr_TR.UTF-8 with glibc's Turkish rules,
// which the program's application object takes from the environment.
#include "support/settingsfile.h"
#include "support/shoplocale.h"
#include "support/sqlitefile.h"
#include "windowtest.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace hizlikdv::qtwindow {
namespace {

TEST(ShopLocale, IsTheRealTurkishOneWithCsCaseRulesForTheDrivers) { hizlikdv::testing::expectshoplocale(); }

using ShopLocaleWindow = QtWindowTest<>;

// The driver manager's DRIVER and the driver's own keywords, spelt with the
// small 'i' that the Turkish rules keep apart from 'I'.
TEST_F(ShopLocaleWindow, ClickChangesTheShopOfAnOdbcStringInSmallLetters) {
    hizlikdv::testing::makeshopdb(db, {"'8'", "'18'"}, {"'8'", "'18'"});
    hizlikdv::testing::writesettings(
        dir.file("PELTA.dll"),
        {{"veritabani", "1"}, {"ip", db}, {"odbc", "driver={sqlite3};database=" + db + ";nocreat=1;timeout=2000"}});
    window.show();

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("sikistir")), Qt::LeftButton);

    EXPECT_NO_THROW(window.rethrowpending());
    EXPECT_EQ(hizlikdv::testing::kdvcolumn(db, "grub"), (std::vector<std::string>{"text:10", "text:20"}));
    EXPECT_EQ(hizlikdv::testing::kdvcolumn(db, "urunler"), (std::vector<std::string>{"text:10", "text:20"}));
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text.rfind("İŞLEMİNİZ YAPILDI", 0), 0u) << ui.shown.back().text;
}

}  // namespace
}  // namespace hizlikdv::qtwindow
