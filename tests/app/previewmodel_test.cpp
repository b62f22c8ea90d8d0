// The preview as the owner reads it, made from the check of real SQLite files:
// the summary, the rows that change and those that stay, in the owner's words;
// the filter and the order of the lists; the printed pages.
#include "app/previewmodel.h"

#include "app/preview.h"
#include "app/previewprint.h"
#include "support/freshstart.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hizlikdv::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each test first writes its own tables into db and only then calls preview(), because preview()
// writes the settings file that points the check at db and runs the check on whatever the file
// holds at that moment.
class PreviewModel : public FreshStartTest {
protected:
    // Writes settings with veritabani "1" and ip set to db, runs check::run through a ScriptedUi,
    // keeps its result in the member and builds the owner's preview from it; databaselines is
    // passed through unchanged and defaults to empty.
    app::Preview preview(const std::string& databaselines = {}) {
        writesettings(settings, {{"veritabani", "1"}, {"ip", db}});
        ScriptedUi ui;
        // The result is kept in the fixture so that a test can build previewtext from the same
        // check and compare it with the preview's report.
        result = check::run(ui, ayarmodul::NamedFile(settings));
        return app::makepreview(result, databaselines);
    }

    // dir is declared before settings and db because their initializers call dir.file; members are
    // built in declaration order, so moving dir below them would use it before it exists.
    TempDir dir;
    std::string settings = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
    // Holds the check from the last preview() call and stays default-made until the first one.
    check::Result result;
};

// Every word that the owner sees: none of the report's technical ones.
void expectownerwords(const app::Preview& p) {
    // Gathers every string the owner can read: the summary lines, then the headings, notes and
    // cells of both lists. None may hold a headless word, so "→" and "kayıt" are allowed but the
    // report's "->" and "satır" are not.
    std::vector<std::string> texts = p.summary;
    // Walks pointers to the two lists so that one loop body serves both the changes and the near
    // misses.
    for (const auto* list : {&p.changes, &p.nearmisses}) {
        texts.insert(texts.end(), list->headings.begin(), list->headings.end());
        texts.insert(texts.end(), list->notes.begin(), list->notes.end());
        for (const auto& row : list->rows) texts.insert(texts.end(), row.begin(), row.end());
    }
    for (const auto& text : texts)
        for (const char* word : {"metin", "NULL", "->", "satır"})
            EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
}

// grub gets 2 changes, for '8' and '18'; its NULL row is not counted. urunler gets 3 changes: keys
// 10 and 11 hold '8' and key 9 holds '18'. Three rows, '08', ' 18' and 8.0, are near misses. The
// row holding '1' shows up in neither list.
TEST_F(PreviewModel, SummaryAndBothListsOfAShop) {
    // grub has no key of its own: its rows are named by SQLite's rowid, as the
    // near-miss rows are.
    sqliteexec(db,
               "CREATE TABLE grub (ad TEXT, kdv TEXT);"
               "INSERT INTO grub VALUES ('GIDA', '8'), ('TEKSTİL', '18'), ('SİGARA', NULL);"
               "CREATE TABLE urunler (id INTEGER PRIMARY KEY, Urun_Adi TEXT, kdv);"
               "INSERT INTO urunler VALUES (10, 'ÇAY 1 KG', '8'), (9, 'SU', '18'), (11, NULL, '8'),"
               " (12, 'SUCUK', '08'), (13, 'PİL', ' 18'), (14, 'UN', 8.0), (15, 'TUZ', '1')");
    // The two lines of databaselines become the first two lines of the summary, split at the
    // newline.
    const std::string databaselines = "Veritabanı: " + db + "\nİkinci cümle";
    const app::Preview p = preview(databaselines);

    // The technical report is exactly the text that previewtext makes from the same result and
    // lines.
    EXPECT_EQ(p.report, app::previewtext(result, databaselines));
    EXPECT_EQ(p.summary, (std::vector<std::string>{
                             "Veritabanı: " + db,
                             "İkinci cümle",
                             "Ürün grupları (grub): 2 kayıt değişecek (%8 → %10: 1 kayıt, %18 → %20: 1 kayıt).",
                             "Ürünler (urunler): 3 kayıt değişecek (%8 → %10: 2 kayıt, %18 → %20: 1 kayıt).",
                             "Ürünler (urunler): 3 kayıt 8 ya da 18'e benziyor ama değişmeyecek "
                             "(\"Değişmeyecek kayıtlar\").",
                             "Önizlemede hiçbir kayıt değiştirilmedi.",
                         }));
    // The changes list has the same five headings whatever the data.
    EXPECT_EQ(p.changes.headings, (std::vector<std::string>{"Tablo", "Anahtar", "Ad", "Şimdiki oran", "Yeni oran"}));
    // Within a table, rows are ordered by key from the lowest, so key 9 comes before 10 although
    // 10 was inserted first. Key 11 has a NULL name and is shown as "boş".
    EXPECT_EQ(p.changes.rows, (Rows{
                                  {"Ürün grupları (grub)", "1", "GIDA", "%8", "%10"},
                                  {"Ürün grupları (grub)", "2", "TEKSTİL", "%18", "%20"},
                                  {"Ürünler (urunler)", "9", "SU", "%18", "%20"},
                                  {"Ürünler (urunler)", "10", "ÇAY 1 KG", "%8", "%10"},
                                  {"Ürünler (urunler)", "11", "boş", "%8", "%10"},
                              }));
    // A text value is shown in single quotes so its blank or zero can be seen, while the number
    // 8.0 is shown bare. Each row ends with the reason that whynot gives for it.
    EXPECT_EQ(
        p.nearmisses.rows,
        (Rows{
            {"Ürünler (urunler)", "12", "SUCUK", "'08'", "Başında sıfır var: tam olarak \"8\" değil."},
            {"Ürünler (urunler)", "13", "PİL", "' 18'", "Başında boşluk var: tam olarak \"18\" değil."},
            {"Ürünler (urunler)", "14", "UN", "8.0", "Sayı olarak kayıtlı, ondalık kısmı var: tam olarak \"8\" değil."},
        }));
    // No note appears when every table could be read and every row fit in its list.
    EXPECT_TRUE(p.changes.notes.empty());
    EXPECT_TRUE(p.nearmisses.notes.empty());
    expectownerwords(p);
}

// The rows to change are read no further than the list shows them, the rest
// counted; the report stays as --check prints it.
TEST_F(PreviewModel, RowsToChangeAreBoundedAndTheRestCounted) {
    // Adds 1,234 rows. Odd i store '8' (617 rows) and even i store '18' (617 rows). Keys run from
    // 5000 - 1234 = 3766 up to 4999, and grub stays empty.
    sqliteexec(db,
               "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
               "INSERT INTO urunler SELECT 5000 - i, 'mal ' || i, CASE WHEN i % 2 THEN '8' ELSE '18' END FROM n");
    // grub has no rows to change, so summary[0] is its line and summary[1] is the line for
    // urunler.
    const app::Preview p = preview();
    // The list stops at check::listedchanges rows. The note below names 1.000 as that limit,
    // leaving 1234 - 1000 = 234 rows counted but not listed.
    ASSERT_EQ(p.changes.rows.size(), check::listedchanges);
    // The lowest 1,000 keys run from 3766 to 3766 + 999 = 4765.
    EXPECT_EQ(p.changes.rows.front()[1], "3766");  // the keys in order, from the lowest
    EXPECT_EQ(p.changes.rows.back()[1], "4765");
    EXPECT_EQ(p.changes.notes,
              (std::vector<std::string>{"Ürünler (urunler): ve 234 kayıt daha (burada ilk 1.000 kayıt listelenir)."}));
    // Owner counts use a dot to group thousands, so 1234 is shown as "1.234".
    EXPECT_EQ(p.summary[1], "Ürünler (urunler): 1.234 kayıt değişecek (%8 → %10: 617 kayıt, %18 → %20: 617 kayıt).");
    // The limit belongs to the preview only: the report adds no "kayıt daha" line and still gives
    // each step's full count in headless words.
    EXPECT_EQ(p.report.find("kayıt daha"), std::string::npos) << p.report;
    EXPECT_NE(p.report.find("urunler 8 -> 10: 617 satır değişecek\n"), std::string::npos) << p.report;
}

// Only grub exists. Reading urunler fails, and the summary says so in one line that begins with
// "okunamadı: " followed by the reason. The third summary line is not checked here.
TEST_F(PreviewModel, ATableThatCannotBeReadIsSaid) {
    sqliteexec(db, "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);");
    const app::Preview p = preview();
    ASSERT_EQ(p.summary.size(), 3u);
    EXPECT_EQ(p.summary[0], "Ürün grupları (grub): değişecek kayıt yok.");
    // rfind with a start position of 0 tests for a prefix: it returns 0 only if the line begins
    // with the text.
    EXPECT_EQ(p.summary[1].rfind("Ürünler (urunler): okunamadı: ", 0), 0u) << p.summary[1];
    EXPECT_TRUE(p.changes.rows.empty());
}

// ---- why a value stays ----

struct WhyCase {
    // Names the instance in the test output through PrintTo.
    const char* name;
    // The stored value together with its kind, text or number.
    check::Stored value;
    // The exact sentence expected from whynot.
    std::string why;
};

void PrintTo(const WhyCase& row, std::ostream* out) { *out << row.name; }

// Builds a text-kind Stored from raw bytes, so the invisible characters in the cases below stay
// byte for byte.
check::Stored text(const std::string& bytes) { return {check::Stored::Kind::text, bytes}; }

// Each value differs from an exact "8" or "18". The quoted target in each answer is the rate the
// value resembles once its extra marks are set aside: "1 8" and "%18" both point to "18". When
// several reasons apply, they are joined with ", " as in SeveralAtOnce: blank, then percent sign,
// then zero.
const WhyCase whycases[] = {
    {"LeadingBlank", text(" 8"), "Başında boşluk var: tam olarak \"8\" değil."},
    {"TrailingBlank", text("18 "), "Sonunda boşluk var: tam olarak \"18\" değil."},
    {"BlankBetween", text("1 8"), "Arasında boşluk var: tam olarak \"18\" değil."},
    {"LeadingZero", text("08"), "Başında sıfır var: tam olarak \"8\" değil."},
    {"Percent", text("%18"), "Yüzde işareti var: tam olarak \"18\" değil."},
    {"CommaFraction", text("18,00"), "Ondalık kısmı var: tam olarak \"18\" değil."},
    {"Plus", text("+8"), "Artı işareti var: tam olarak \"8\" değil."},
    {"NoBreakSpace", text("8\xC2\xA0"), "Görünmeyen bir karakter var: tam olarak \"8\" değil."},
    {"CarriageReturn", text("18\r"), "Görünmeyen bir karakter var: tam olarak \"18\" değil."},
    {"FullWidthEight", text("\xEF\xBC\x98"), "Rakamı başka bir yazıyla yazılmış: tam olarak \"8\" değil."},
    {"Number", {check::Stored::Kind::number, "8.0"}, "Sayı olarak kayıtlı, ondalık kısmı var: tam olarak \"8\" değil."},
    {"SeveralAtOnce", text(" %08"),
     "Başında boşluk var, yüzde işareti var, başında sıfır var: tam olarak \"8\" değil."},
};

class WhyNot : public ::testing::TestWithParam<WhyCase> {};

// whynot works on the stored value alone, with no table or row.
TEST_P(WhyNot, SaysWhatSetsTheValueApart) { EXPECT_EQ(app::whynot(GetParam().value), GetParam().why); }

INSTANTIATE_TEST_SUITE_P(Cases, WhyNot, ::testing::ValuesIn(whycases), RowName());

TEST(OwnerValue, ShowsEveryValueVisibly) {
    // A default Stored reads as "boş" to the owner.
    EXPECT_EQ(app::ownervalue({}), "boş");
    EXPECT_EQ(app::ownervalue(text("18\r")), "'18\\r'");
    EXPECT_EQ(app::ownervalue(text("8\xC2\xA0")), "'8\\u00a0'");
    EXPECT_EQ(app::ownervalue({check::Stored::Kind::number, "8"}), "8");
}

// ---- the filter and the order ----

app::RowList list() {
    // Headings, four widths of 25, five rows and no notes. The rows hold Turkish capitals and
    // small letters, a key that is not a number ("A-2") and a key with a fraction ("8.5"), for the
    // filter and sort tests below.
    return {{"Tablo", "Anahtar", "Ad", "Şimdiki oran"},
            {25, 25, 25, 25},
            {
                {"Ürünler (urunler)", "10", "ÇAY 1 KG", "%8"},
                {"Ürünler (urunler)", "9", "IŞIK", "%18"},
                {"Ürün grupları (grub)", "A-2", "çaydanlık", "%8"},
                {"Ürünler (urunler)", "100", "ışıl su", "%18"},
                {"Ürünler (urunler)", "8.5", "tuz", "%8"},
            },
            {}};
}

// shown returns indices into rows, not copies. An empty filter keeps every row in its own order.
TEST(RowListShown, FiltersWithoutRegardToCaseOrTurkishLetters) {
    const auto l = list();
    EXPECT_EQ(l.shown(""), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // Turkish letters match their plain Latin forms and case is ignored: "cay" finds "ÇAY 1 KG"
    // and "çaydanlık", and "isi" finds "IŞIK" and "ışıl su". Every column is searched, the table
    // name and rate included.
    EXPECT_EQ(l.shown("cay"), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(l.shown("ÇAY"), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(l.shown("isi"), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(l.shown("grub"), (std::vector<std::size_t>{2}));
    EXPECT_EQ(l.shown("%18"), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(l.shown("yok"), (std::vector<std::size_t>{}));
}

// Every ordering sorts the indices given by the filter; ties keep their list order in both
// directions.
TEST(RowListShown, SortsNumbersByValueAndKeepsTiesInOrder) {
    const auto l = list();
    // Numeric keys sort by value: 8.5, 9, 10, 100. "A-2" is not a number and comes after them, and
    // it comes first when the order is reversed.
    EXPECT_EQ(l.shown("", app::columns::key), (std::vector<std::size_t>{4, 1, 0, 3, 2}));
    EXPECT_EQ(l.shown("", app::columns::key, true), (std::vector<std::size_t>{2, 3, 0, 1, 4}));
    // "%8" sorts before "%18" by value, although it would come after as text. Descending, the %18
    // rows 1 and 3 lead and each tie keeps its list order instead of being reversed.
    EXPECT_EQ(l.shown("", 3), (std::vector<std::size_t>{0, 2, 4, 1, 3}));
    EXPECT_EQ(l.shown("", 3, true), (std::vector<std::size_t>{1, 3, 0, 2, 4}));
    EXPECT_EQ(l.shown("", app::columns::name), (std::vector<std::size_t>{0, 2, 1, 3, 4}));
    // The filter is applied first and the order after: "cay" keeps rows 0 and 2, and descending
    // key order puts "A-2" before 10.
    EXPECT_EQ(l.shown("cay", app::columns::key, true), (std::vector<std::size_t>{2, 0}));
}

// ---- printing ----

TEST(PrintPages, SummaryThenBothListsWithTheirHeadingsOnEveryPage) {
    // The second summary line is 81 characters, so on a 60-character line it breaks at its blank
    // into the run of x and the run of y.
    app::Preview p;
    p.summary = {"Veritabanı: /home/dukkan/veri/dukkan.db", std::string(50, 'x') + " " + std::string(30, 'y')};
    p.changes = list();
    p.nearmisses = list();
    p.nearmisses.rows.clear();
    p.nearmisses.notes = {"Ürünler (urunler): kayıtlar okunamadı: kilitli"};
    // The second argument gives, for each list, the row indices to print in the order to print
    // them. Then come at most 7 lines a page and 60 characters a line.
    const auto pages = app::printpages(p, {{3, 1, 0, 2}, {}}, 7, 60);

    // Only the first cell of each line is compared, which is enough to show where titles,
    // headings, rows, notes and blank lines fall on each page.
    std::vector<std::vector<std::string>> seen;  // the first cell of each line, page by page
    for (const auto& page : pages) {
        seen.emplace_back();
        for (const auto& line : page.lines) seen.back().push_back(line.cells.empty() ? "" : line.cells[0]);
    }
    using K = app::PrintLine::Kind;
    // The third page shows that a list with no rows still prints its title and heading, then
    // "Kayıt yok.", then its notes.
    EXPECT_EQ(seen,
              (std::vector<std::vector<std::string>>{
                  {"Önizleme (değiştirmeden kontrol)", "Veritabanı: /home/dukkan/veri/dukkan.db", std::string(50, 'x'),
                   std::string(30, 'y'), ""},
                  {"Değişecek kayıtlar", "Tablo", "Ürünler (urunler)", "Ürünler (urunler)", "Ürünler (urunler)",
                   "Ürün grupları (grub)", ""},
                  {"Değişmeyecek kayıtlar", "Tablo", "Kayıt yok.", "Ürünler (urunler): kayıtlar okunamadı: kilitli"},
              }));
    // The first row line on page 2 is rows[3], because the given order is followed, not the list's
    // own.
    EXPECT_EQ(pages[1].lines[2].cells, p.changes.rows[3]);
    EXPECT_EQ(pages[1].lines[2].kind, K::row);
    EXPECT_EQ(pages[1].lines[1].kind, K::heading);
    // A heading line carries the list's column widths, so headings and rows line up.
    EXPECT_EQ(pages[1].lines[1].widths, p.changes.widths);
    // Each page's footer gives its number and the total page count.
    EXPECT_EQ(pages[2].footer, "Sayfa 3/3");
}

// Doubling the 5 rows three times gives 5, 10, 20 and then 40 rows, far more than one page of 10
// lines holds.
TEST(PrintPages, HeadingsComeAgainOnAPageThatRowsRunOnto) {
    app::Preview p;
    p.changes = list();
    for (int i = 0; i < 3; ++i)
        p.changes.rows.insert(p.changes.rows.end(), p.changes.rows.begin(), p.changes.rows.end());
    const auto pages = app::printpages(p, app::everyrow(p), 10, 80);
    std::size_t rows = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& lines = pages[i].lines;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            if (lines[j].kind != app::PrintLine::Kind::row) continue;
            ++rows;
            // A run of rows must start right after a heading, so a page that rows run onto repeats
            // the heading line first.
            if (j == 0 || lines[j - 1].kind != app::PrintLine::Kind::row) {
                EXPECT_TRUE(j > 0 && lines[j - 1].kind == app::PrintLine::Kind::heading) << "page " << i + 1;
            }
        }
        EXPECT_LE(lines.size(), 10u);
    }
    // 40 rows at no more than 10 lines a page, with headings taking lines too, cannot fit on 3
    // pages.
    EXPECT_GT(pages.size(), 3u);
    EXPECT_EQ(rows, 40u);
}

}  // namespace
}  // namespace hizlikdv::testing
