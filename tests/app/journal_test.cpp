// The change journal as files on a real disk: every kind of key value back
// exactly, the lines as documented, a line cut by a crash, lines that do not
// read, no password in the file, a folder that cannot be written, a full disk,
// and which journal is the latest.
#include "app/journal.h"

#include "app/rates.h"
#include "platform/failure.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/smalldisk.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace hizlikdv::testing {
namespace {

namespace fs = std::filesystem;
using journal::Binary;
using journal::Key;
using journal::KeyValue;
using journal::Null;
using journal::Text;

// Turns a path into its UTF-8 bytes in a plain std::string, so it can be joined to the expected
// messages; u8string gives char8_t, and these are copied byte by byte.
std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Describes a database file, with a fixed program version and settings path; the time decides the
// file's name, as the tests below show: "2026-12-13T08:15:00+03:00" gives 2026-12-13-081500.jsonl,
// with the offset dropped.
journal::Header fileheader(const std::string& time, const std::string& database = "/dukkan/dukkan.db") {
    journal::Header header;
    header.program = "1.0.0";
    header.time = time;
    header.settings = "/dukkan/PELTA.dll";
    header.database.kind = journal::Database::Kind::file;
    header.database.file = database;
    return header;
}

// Equal with their exact type and bytes: -0.0 is not 0.0, and NaN is NaN.
bool sameexactly(const KeyValue& a, const KeyValue& b) {
    // get_if gives null unless the value holds a double, so the NaN and sign rules apply only when
    // both sides are doubles; any other pair falls to the variant's ==, which also requires the
    // same alternative.
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    // NaN never equals itself under ==, so NaN counts as equal to NaN. For -0.0 against 0.0, == is
    // true but signbit differs, so the two count as different.
    if (x && y) return (std::isnan(*x) && std::isnan(*y)) || (*x == *y && std::signbit(*x) == std::signbit(*y));
    return a == b;
}

// Binary mode keeps a "\r" as part of its line. getline drops the '\n', and a last line without
// one still comes back, which lets the tests tell a cut line from a whole one.
std::vector<std::string> linesof(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Adds the bytes exactly as given, with no line end, so a test can leave a line cut as a crash
// would.
void append(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << bytes;
}

// Returns the description of the Failure the call throws, or an empty string when it throws none;
// any other exception goes on to the test.
std::string failureof(const std::function<void()>& run) {
    try {
        run();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return "";
}

// ---- every kind of key value, back with its exact type and bytes ----

struct ValueCase {
    const char* name;
    KeyValue value;
};

// Kept in a name so that both the positive and the negative infinity rows can use it.
const double infinity = std::numeric_limits<double>::infinity();

// Covers each alternative of KeyValue at its edges: both int64 limits; 9007199254740993, which is
// 2^53+1 and cannot be held exactly by a double, so it must not pass through one; doubles that
// need exact digits; and texts with NULs, bytes that are not valid UTF-8, and text shaped like the
// binary tag, which must still come back as Text.
const ValueCase valuecases[] = {
    {"Null", Null{}},
    {"Int64Min", std::numeric_limits<std::int64_t>::min()},
    {"Int64Max", std::numeric_limits<std::int64_t>::max()},
    {"TwoToThe53PlusOne", std::int64_t{9007199254740993}},
    {"Zero", std::int64_t{0}},
    {"Real", 8.5},
    {"WholeRealStaysReal", 18.0},
    {"NegativeZero", -0.0},
    {"ShortestDigits", 0.1},
    {"Huge", 1e300},
    {"Subnormal", 5e-324},
    {"Infinity", infinity},
    {"MinusInfinity", -infinity},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN()},
    {"Text", Text{"A-12"}},
    {"EmptyText", Text{""}},
    {"TextLikeANumber", Text{"8"}},
    {"TextWithNul", Text{std::string("a\0b\0", 4)}},
    {"TextNotUtf8", Text{"\xff\xfe 18 \x80"}},
    {"TextInWindows1254", Text{"\xdd\xf0\xfe"}},         // İğş in the shop's code page
    {"TextWithEncodedSurrogate", Text{"\xed\xa0\x80"}},  // not UTF-8, though it looks it
    {"TextOverlongSlash", Text{"\xc0\xaf"}},
    {"TextCutCharacter", Text{"\xc4"}},
    {"TurkishLetters", Text{"İĞŞÇÖÜ ığşçöü"}},
    {"Emoji", Text{"🧾 fiş"}},
    {"TextLikeATag", Text{"{\"ikili_hex\":\"00\"}"}},
    {"QuotesAndLineEnds", Text{"\"\\\r\n\t'"}},
    {"Binary", Binary{std::string("\x00\xff\x38", 3)}},
    {"EmptyBinary", Binary{""}},
};

// Each test gets its own TempDir, so the journals of different rows never meet in one folder.
class JournalValue : public ::testing::TestWithParam<ValueCase> {
protected:
    TempDir dir;
};

// One journal with the value alone as a key, then with it in a composite key
// between an integer and a text.
TEST_P(JournalValue, ComesBackWithItsExactTypeAndBytes) {
    const KeyValue& value = GetParam().value;
    journal::Writer writer = journal::Writer::start(dir.path(), fileheader("2026-12-13T08:15:00+03:00"));
    // A step with one key column and an empty reason; each addkey for it must then hold exactly
    // one value.
    writer.beginstep(0, {{"id"}, ""});
    writer.addkey({value});
    writer.endstep();
    // Step 0 is committed only after endstep; the order test below shows that committing earlier
    // throws.
    writer.committed(0);
    // Step 1 is left uncommitted, so the read must return a step that was ended but not committed.
    writer.beginstep(1, {{"sube", "kod", "ad"}, ""});
    // The value sits between two others in a three-column key, so its encoding must not run into
    // its neighbours'.
    writer.addkey({std::int64_t{7}, value, Text{"son"}});
    writer.endstep();

    const journal::Journal read = journal::read(writer.file());
    ASSERT_EQ(read.steps.size(), 2u);
    ASSERT_EQ(read.steps[0].keys.size(), 1u);
    ASSERT_EQ(read.steps[0].keys[0].size(), 1u);
    // On failure, prints which variant alternative came back, since a value can match in bytes but
    // not in type.
    EXPECT_TRUE(sameexactly(read.steps[0].keys[0][0], value)) << read.steps[0].keys[0][0].index();
    ASSERT_EQ(read.steps[1].keys.size(), 1u);
    const Key& composite = read.steps[1].keys[0];
    ASSERT_EQ(composite.size(), 3u);
    EXPECT_EQ(composite[0], KeyValue(std::int64_t{7}));
    EXPECT_TRUE(sameexactly(composite[1], value));
    EXPECT_EQ(composite[2], KeyValue(Text{"son"}));
    // cutline is false here because the writer wrote every line whole.
    EXPECT_FALSE(read.cutline);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, JournalValue, ::testing::ValuesIn(valuecases), RowName{});

// ---- the file as documented in journal.h ----

TEST(JournalFile, ReadsAsDocumented) {
    TempDir dir;
    // The Windows path, with backslashes and non-ASCII letters, checks JSON escaping of "\\" and
    // that UTF-8 goes through unchanged.
    journal::Header header = fileheader("2026-12-13T08:15:00+03:00", "C:\\Dükkân\\dukkan.mdb");
    header.settings = "C:\\Dükkân\\PELTA.dll";
    // The folder "gunluk" does not yet exist; lines are read from the file later, so start creates
    // it.
    journal::Writer writer = journal::Writer::start(dir.path() / "gunluk", header);
    EXPECT_EQ(writer.file(), dir.path() / "gunluk" / "2026-12-13-081500.jsonl");
    // The step line's table, old rate and new rate come from the step number alone: step 2 writes
    // "urunler", "8", "10".
    writer.beginstep(2, {{"id"}, ""});
    writer.addkey({std::int64_t{1}});
    writer.addkey({Text{"İğ"}});
    writer.addkey({Binary{"\x01"}});
    writer.endstep();
    writer.committed(2);
    // A step with no key columns gives its reason instead; it is written as "anahtar":[] and
    // "anahtarsiz".
    writer.beginstep(3, {{}, "tabloda birincil anahtar da satır kimliği de yok"});
    writer.endstep();
    // The three counts are written as geri_alinan, dokunulmayan and silinmis, in that order.
    writer.undone(2, {2, 1, 0});
    writer.alldone();

    // "satir" in adim_sonu counts the addkey calls: 3 for step 2 and 0 for step 3. There is no
    // islendi line for step 3 because it was never committed.
    const std::vector<std::string> expected = {
        R"({"tur":"gunluk","bicim":1,"surum":"1.0.0","zaman":"2026-12-13T08:15:00+03:00",)"
        R"("ayar":"C:\\Dükkân\\PELTA.dll","veritabani":{"dosya":"C:\\Dükkân\\dukkan.mdb"}})",
        R"({"tur":"adim","adim":2,"tablo":"urunler","eski":"8","yeni":"10","anahtar":["id"]})",
        R"({"tur":"anahtarlar","adim":2,"satirlar":[[1],["İğ"],[{"ikili_hex":"01"}]]})",
        R"({"tur":"adim_sonu","adim":2,"satir":3})",
        R"({"tur":"islendi","adim":2})",
        R"({"tur":"adim","adim":3,"tablo":"urunler","eski":"18","yeni":"20","anahtar":[],)"
        R"("anahtarsiz":"tabloda birincil anahtar da satır kimliği de yok"})",
        R"({"tur":"adim_sonu","adim":3,"satir":0})",
        R"({"tur":"adim_geri_alindi","adim":2,"geri_alinan":2,"dokunulmayan":1,"silinmis":0})",
        R"({"tur":"geri_alindi"})",
    };
    EXPECT_EQ(linesof(writer.file()), expected);

    const journal::Journal read = journal::read(writer.file());
    EXPECT_EQ(read.header.time, header.time);
    EXPECT_EQ(read.header.settings, header.settings);
    EXPECT_EQ(read.header.database, header.database);
    ASSERT_EQ(read.steps.size(), 2u);
    // The read step gets its table from the same step table that rates::step gives.
    EXPECT_EQ(read.steps[0].table, rates::step(2).table);
    EXPECT_TRUE(read.steps[0].committed);
    EXPECT_EQ(read.steps[0].undone, (journal::UndoCounts{2, 1, 0}));
    EXPECT_TRUE(read.steps[1].ended);
    EXPECT_FALSE(read.steps[1].committed);
    EXPECT_EQ(read.steps[1].key.nokey, "tabloda birincil anahtar da satır kimliği de yok");
    EXPECT_TRUE(read.undone);
}

// Keys go a line of keysperline at a time, in order, none lost at the seams.
TEST(JournalFile, ManyKeysGoInLinesOfLimitedLength) {
    TempDir dir;
    journal::Writer writer = journal::Writer::start(dir.path(), fileheader("2026-12-13T08:15:00+03:00"));
    // Two full lines plus one key, so the third key line holds a single key and both seams between
    // lines are crossed.
    const std::size_t count = 2 * journal::keysperline + 1;
    writer.beginstep(0, {{"id"}, ""});
    for (std::size_t i = 0; i < count; ++i) writer.addkey({static_cast<std::int64_t>(i)});
    writer.endstep();
    const std::vector<std::string> lines = linesof(writer.file());
    ASSERT_EQ(lines.size(), 6u);  // header, step, three lines of keys, end
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(lines[i].rfind(R"({"tur":"anahtarlar","adim":0,)", 0), 0u);
    const journal::Journal read = journal::read(writer.file());
    // at(0) throws rather than reading past the end if no step came back.
    ASSERT_EQ(read.steps.at(0).keys.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(read.steps[0].keys[i], Key{KeyValue(static_cast<std::int64_t>(i))}) << i;
}

// Two changes in one second get two files, and names that sort by time.
TEST(JournalFile, SecondJournalOfTheSameSecondGetsANumber) {
    TempDir dir;
    const journal::Header header = fileheader("2026-12-13T08:15:00+03:00");
    // file() is copied from a temporary Writer, so the path outlives the writer.
    const fs::path first = journal::Writer::start(dir.path(), header).file();
    const fs::path second = journal::Writer::start(dir.path(), header).file();
    EXPECT_EQ(first.filename(), "2026-12-13-081500.jsonl");
    EXPECT_EQ(second.filename(), "2026-12-13-081500_2.jsonl");
    // Sorts correctly because '.' (0x2E) comes before '_' (0x5F), so "081500.jsonl" sorts before
    // "081500_2.jsonl".
    EXPECT_LT(first.filename(), second.filename());
}

TEST(JournalFile, CallsOutOfOrderAreRefused) {
    TempDir dir;
    journal::Writer writer = journal::Writer::start(dir.path(), fileheader("2026-12-13T08:15:00+03:00"));
    // addkey with no step begun.
    EXPECT_THROW(writer.addkey({std::int64_t{1}}), Failure);
    writer.beginstep(0, {{"id"}, ""});
    // Two values for a step whose key has one column.
    EXPECT_THROW(writer.addkey({std::int64_t{1}, std::int64_t{2}}), Failure);
    // A second step begun while step 0 is still open.
    EXPECT_THROW(writer.beginstep(1, {{"id"}, ""}), Failure);
    EXPECT_THROW(writer.committed(0), Failure);  // its keys are not on the disk yet
    writer.endstep();
    writer.committed(0);
    // Steps are numbered from 0, so rates::stepcount is one past the last valid step.
    EXPECT_THROW(writer.beginstep(rates::stepcount, {{"id"}, ""}), Failure);
    // None of the refused calls left a line that reads as a step: only step 0 is in the file.
    EXPECT_EQ(journal::read(writer.file()).steps.size(), 1u);
}

// ---- a crash, and lines that do not read ----

class JournalCrash : public ::testing::Test {
protected:
    TempDir dir;
    // dir is declared first, so it is already built when this initializer calls written().
    fs::path file = written();

    // Leaves five lines: header, step 0, one line with keys 1 and 2, the step's end, and islendi.
    fs::path written() {
        journal::Writer writer = journal::Writer::start(dir.path(), fileheader("2026-12-13T08:15:00+03:00"));
        writer.beginstep(0, {{"id"}, ""});
        writer.addkey({std::int64_t{1}});
        writer.addkey({std::int64_t{2}});
        writer.endstep();
        writer.committed(0);
        return writer.file();
    }
};

// A crash while step 1's keys were written: the last line is cut. It is
// ignored and said; the undo's writer takes it away before it adds its lines.
TEST_F(JournalCrash, CutLastLineIsIgnoredAndSaid) {
    // A whole step line for step 1, then a keys line with no end, as a crash in the middle of
    // writing leaves it.
    append(file, R"({"tur":"adim","adim":1,"tablo":"grub","eski":"18","yeni":"20","anahtar":["id"]})"
                 "\n");
    append(file, R"({"tur":"anahtarlar","adim":1,"satirlar":[[5],[6)");
    const journal::Journal read = journal::read(file);
    // The cut line is the seventh: five written lines, the step 1 line, then the cut one.
    EXPECT_EQ(read.cutline, 7u);
    ASSERT_EQ(read.steps.size(), 2u);
    EXPECT_TRUE(read.steps[0].committed);
    EXPECT_FALSE(read.steps[1].ended);
    // None of the keys on the cut line count, and step 1 is not ended.
    EXPECT_TRUE(read.steps[1].keys.empty());

    // Resuming a file whose last line is cut works; the read afterwards reports no cut line, so
    // the undo's own lines do not follow the cut bytes.
    journal::Writer undo = journal::Writer::resume(file);
    undo.undone(0, {2, 0, 0});
    undo.alldone();
    const journal::Journal after = journal::read(file);
    EXPECT_FALSE(after.cutline);
    EXPECT_EQ(after.steps[0].undone, (journal::UndoCounts{2, 0, 0}));
    EXPECT_TRUE(after.undone);
}

// A crash that took only the "\n": the line is whole, and gets it back.
TEST_F(JournalCrash, LastLineWithoutItsLineEndIsWhole) {
    // A whole undo line for step 0, appended without its "\n".
    append(file, R"({"tur":"adim_geri_alindi","adim":0,"geri_alinan":1,"dokunulmayan":1,"silinmis":0})");
    EXPECT_EQ(journal::read(file).steps[0].undone, (journal::UndoCounts{1, 1, 0}));
    // After resume and alldone, both the appended line and the new one read back, so the writer's
    // line does not join the one that lacks its line end.
    journal::Writer::resume(file).alldone();
    const journal::Journal after = journal::read(file);
    EXPECT_TRUE(after.undone);
    EXPECT_EQ(after.steps[0].undone, (journal::UndoCounts{1, 1, 0}));
}

// A crash before the header reached the disk leaves a file with no journal in it.
TEST_F(JournalCrash, FileWithoutHeaderIsNoJournal) {
    // The name has the shape of a journal's, but the file holds only the start of a header.
    const fs::path empty = dir.path() / "2026-12-13-090000.jsonl";
    writefile(utf8(empty), R"({"tur":"gunluk","bic)");
    const std::string said = failureof([&] { journal::read(empty); });
    EXPECT_NE(said.find("1. satır: günlüğün başlığı yok"), std::string::npos) << said;
}

// The broken line always has another line after it, because a bad last line would be taken as cut
// by a crash rather than as an error.
struct BrokenCase {
    const char* name;
    std::string line;    // written after the journal's five lines ...
    std::string then;    // ... and this after it, so that it is no last line
    std::size_t number;  // the line named
    // Only part of the reason is checked, with find.
    const char* why;
};

const std::string stepone = R"({"tur":"adim","adim":1,"tablo":"grub","eski":"18","yeni":"20","anahtar":["id"]})";
const std::string lastline = R"({"tur":"geri_alindi"})";

// 9223372036854775808 is one above int64's maximum. An empty line in the middle is a JSON error,
// not a line to skip. CountDiffers says 2 rows where no keys were written.
const BrokenCase brokencases[] = {
    {"NotJson", "{\"tur\":\"anahtarlar\",\"adim\":0,\"satirlar\":[[5],[6", lastline, 6, "JSON olarak okunamıyor"},
    {"EmptyLine", "", lastline, 6, "JSON olarak okunamıyor"},
    {"NoObject", "[1,2]", lastline, 6, "JSON olarak okunamıyor"},
    {"UnknownKind", R"({"tur":"yedek"})", lastline, 6, "bilinmeyen satır türü \"yedek\""},
    {"SecondHeader", R"({"tur":"gunluk"})", lastline, 6, "ikinci bir başlık"},
    {"KeysOutsideAStep", R"({"tur":"anahtarlar","adim":0,"satirlar":[[3]]})", lastline, 6, "başlamadan ya da"},
    {"KeyOfTheWrongWidth", stepone, R"({"tur":"anahtarlar","adim":1,"satirlar":[[3,4]]})", 7,
     "anahtar sütunlarının sayısına uymayan"},
    {"CountDiffers", stepone, R"({"tur":"adim_sonu","adim":1,"satir":2})", 7, "2 satır diyor, 0 anahtar yazılmış"},
    {"CommittedBeforeItsKeys", stepone, R"({"tur":"islendi","adim":1})", 7, "anahtarları bitmeden işlendi"},
    {"IntegerBeyond64Bits", stepone, R"({"tur":"anahtarlar","adim":1,"satirlar":[[9223372036854775808]]})", 7,
     "64 bite sığmıyor"},
    {"OddHex", stepone, R"({"tur":"anahtarlar","adim":1,"satirlar":[[{"ikili_hex":"0"}]]})", 7,
     "okunamayan bir anahtar değeri"},
    {"UnknownTag", stepone, R"({"tur":"anahtarlar","adim":1,"satirlar":[[{"tarih":"2026"}]]})", 7,
     "okunamayan bir anahtar değeri"},
    {"CountNoNumber", R"({"tur":"adim_geri_alindi","adim":0,"geri_alinan":"2","dokunulmayan":0,"silinmis":0})",
     lastline, 6, "\"geri_alinan\" bir sayı değil"},
};

// Takes JournalCrash's five-line file, so the line numbers in brokencases hold.
class JournalBrokenLine : public JournalCrash, public ::testing::WithParamInterface<BrokenCase> {};

// Anywhere but at the end, a line that does not read is an error that names
// the file and the line, even when it ends with its "\n".
TEST_P(JournalBrokenLine, IsAnErrorNamingFileAndLine) {
    // Guards those line numbers: if the fixture wrote a different number of lines, every case
    // would name the wrong line.
    ASSERT_EQ(linesof(file).size(), 5u);
    append(file, GetParam().line + "\n" + GetParam().then + "\n");
    const std::string said = failureof([&] { journal::read(file); });
    // The message starts with the file and the line number, checked as a prefix with rfind(...,
    // 0).
    const std::string where =
        "Günlük dosyası okunamadı: " + utf8(file) + ", " + std::to_string(GetParam().number) + ". satır: ";
    EXPECT_EQ(said.rfind(where, 0), 0u) << said;
    EXPECT_NE(said.find(GetParam().why), std::string::npos) << said;
    // resume refuses the same file, so no undo appends lines after a line that does not read.
    EXPECT_THROW(journal::Writer::resume(file), Failure);
}

INSTANTIATE_TEST_SUITE_P(Lines, JournalBrokenLine, ::testing::ValuesIn(brokencases), RowName{});

TEST_F(JournalCrash, FormatOfANewerProgramIsRefused) {
    // The name is not date-shaped, so the format is judged from the header, not from the file
    // name.
    const fs::path newer = dir.path() / "yeni.jsonl";
    std::string header = linesof(file)[0];
    // 9 is the length of "\"bicim\":1", so only the format number changes, from 1 to 2.
    header.replace(header.find("\"bicim\":1"), 9, "\"bicim\":2");
    writefile(utf8(newer), header + "\n");
    const std::string said = failureof([&] { journal::read(newer); });
    EXPECT_NE(said.find("1. satır: programın daha yeni bir sürümünün günlüğü (biçim 2"), std::string::npos) << said;
}

// ---- the database, never with a password ----

struct SecretCase {
    const char* name;
    Settings settings;
    // Any text of it found in the journal fails the case.
    const char* secret;
    std::string database;  // as the journal names it
};

// In the braced ODBC password, the ";" and "Pwd=" inside the braces belong to the value, so the
// whole brace drops and uid=sa is kept. Its secret is just "gizli", so any piece of the password
// left behind is caught.
const SecretCase secretcases[] = {
    {"ServerWithPassword",
     {{"veritabani", "2"},
      {"sqladi", "KASA\\SQLEXPRESS"},
      {"port", "1433"},
      {"sqldata", "dükkan"},
      {"sql_baglanti_sekli", "1"},
      {"sqlkullanici", "kasiyer"},
      {"sqlsifre", "gizli-Şifre"}},
     "gizli-Şifre",
     "SQL Server KASA\\SQLEXPRESS,1433, veritabanı dükkan"},
    {"OdbcWithPwd",
     {{"veritabani", "2"},
      {"odbc", "Driver={PostgreSQL Unicode};Server=127.0.0.1;Database=dukkan;UID=kasa;PWD=gizli99"}},
     "gizli99",
     "ODBC bağlantısı Driver={PostgreSQL Unicode};Server=127.0.0.1;Database=dukkan;UID=kasa;"},
    {"OdbcWithBracedPassword",
     {{"veritabani", "1"}, {"odbc", "DSN=kasa;Password={gizli;Pwd=x};uid=sa"}},
     "gizli",
     "ODBC bağlantısı DSN=kasa;uid=sa"},
    {"FileWithJetPassword",
     {{"veritabani", "1"}, {"ip", "/dukkan/dukkan.mdb"}, {"jetsifre", "erişim-sırrı"}},
     "erişim-sırrı",
     "veritabanı dosyası /dukkan/dukkan.mdb"},
};

// Found by gtest through argument-dependent lookup, so a failing row prints only its name and not
// settings that hold a password.
void PrintTo(const SecretCase& row, std::ostream* out) { *out << row.name; }

class JournalSecret : public ::testing::TestWithParam<SecretCase> {
protected:
    TempDir dir;
};

TEST_P(JournalSecret, NeverReachesTheFile) {
    const std::string settingsfile = dir.file("PELTA.dll");
    writesettings(settingsfile, GetParam().settings);
    const database::ConnectionSettings settings = database::readsettings(ayarmodul::NamedFile(settingsfile));
    // noengine holds a Failure when the settings name no engine that can be used; its description
    // is shown if it does.
    ASSERT_FALSE(settings.noengine) << settings.noengine->description();
    const journal::Header header = journal::header(settingsfile, settings);
    // folderof places the journal folder beside the settings file, as gunluk, which the next line
    // checks.
    const fs::path file = journal::Writer::start(journal::folderof(settingsfile), header).file();
    EXPECT_EQ(file.parent_path(), dir.path() / "gunluk");
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as bytes, so the secret is looked for in every line, not only in the
    // fields that read back.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(GetParam().secret), std::string::npos) << text;
    const journal::Journal read = journal::read(file);
    EXPECT_EQ(journal::describe(read.header.database), GetParam().database);
    EXPECT_EQ(read.header.settings, settingsfile);
    EXPECT_EQ(read.header.program, HIZLIKDV_VERSION);
    EXPECT_EQ(read.header.time.substr(0, 4), header.time.substr(0, 4));
    // The header read back from disk still names the same database as the settings do.
    EXPECT_TRUE(journal::samedatabase(read.header.database, journal::databaseof(settings)));
}

// A connection kept open from earlier settings is named by its string as those
// settings name it.
TEST_P(JournalSecret, OpenConnectionNamesTheSettingsDatabase) {
    const std::string settingsfile = dir.file("PELTA.dll");
    writesettings(settingsfile, GetParam().settings);
    const database::ConnectionSettings settings = database::readsettings(ayarmodul::NamedFile(settingsfile));
    // A connection string made from the settings has to lead back to the same Database that the
    // settings give directly.
    const journal::Database named = journal::databaseofconnection(database::connectionstring(settings));
    EXPECT_EQ(named, journal::databaseof(settings));
    EXPECT_EQ(journal::describe(named).find(GetParam().secret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, JournalSecret, ::testing::ValuesIn(secretcases), RowName{});

TEST(JournalDatabase, AnotherDatabaseIsRefusedNamingBoth) {
    journal::Database shop{journal::Database::Kind::server, "", "KASA,1433", "dukkan", ""};
    journal::Database samebyletters{journal::Database::Kind::server, "", "kasa,1433", "DUKKAN", ""};
    journal::Database other{journal::Database::Kind::server, "", "KASA,1433", "depo", ""};
    journal::Database file{journal::Database::Kind::file, "/dukkan/dukkan.db", "", "", ""};
    // Case differs in both the server and the database name, yet this gives no reason: those names
    // are compared without case.
    EXPECT_FALSE(journal::otherdatabase(shop, samebyletters));
    // A different database name on the same server gives a reason, which names the journal's
    // database first and the settings' database second.
    const std::optional<std::string> why = journal::otherdatabase(shop, other);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("günlükteki SQL Server KASA,1433, veritabanı dukkan"), std::string::npos) << *why;
    EXPECT_NE(why->find("ayarlardaki SQL Server KASA,1433, veritabanı depo"), std::string::npos) << *why;
    // A file and a server are never the same database.
    EXPECT_TRUE(journal::otherdatabase(file, shop));
}

// A database file named by two paths (a relative one read from the settings,
// a link) is one database.
TEST(JournalDatabase, OneFileByTwoPathsIsOneDatabase) {
    TempDir dir;
    writefile(dir.file("dukkan.db"), "veri");
    std::error_code error;
    // The error_code overload keeps a system that cannot make links from throwing; the test skips
    // there instead.
    fs::create_symlink(dir.path() / "dukkan.db", dir.path() / "baglanti.db", error);
    if (error) GTEST_SKIP() << "this system makes no links here: " << error.message();
    journal::Database a{journal::Database::Kind::file, dir.file("dukkan.db"), "", "", ""};
    journal::Database b{journal::Database::Kind::file, dir.file("baglanti.db"), "", "", ""};
    // baska.db is never written, so it is a different file and not a second name for dukkan.db.
    journal::Database c{journal::Database::Kind::file, dir.file("baska.db"), "", "", ""};
    EXPECT_TRUE(journal::samedatabase(a, b));
    EXPECT_FALSE(journal::samedatabase(a, c));
}

// ---- the setting ----

struct SettingCase {
    const char* name;
    Settings settings;
    bool journal;
};

// Only "0", even with blanks around it, turns the journal off; a missing, empty or non-numeric
// value leaves it on.
const SettingCase settingcases[] = {
    {"Missing", {{"veritabani", "1"}}, true},
    {"Empty", {{"veritabani", "1"}, {"gunluk", ""}}, true},
    {"One", {{"veritabani", "1"}, {"gunluk", "1"}}, true},
    {"Zero", {{"veritabani", "1"}, {"gunluk", "0"}}, false},
    {"ZeroWithBlanks", {{"veritabani", "1"}, {"gunluk", " 0 "}}, false},
    {"NoNumber", {{"veritabani", "1"}, {"gunluk", "hayır"}}, true},
};

class JournalSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(JournalSetting, TurnsTheJournalOffOnlyWithZero) {
    TempDir dir;
    writesettings(dir.file("PELTA.dll"), GetParam().settings);
    // readsettings is given the settings file by its full path.
    EXPECT_EQ(database::readsettings(ayarmodul::NamedFile(dir.file("PELTA.dll"))).journal, GetParam().journal);
}

INSTANTIATE_TEST_SUITE_P(Values, JournalSetting, ::testing::ValuesIn(settingcases), RowName{});

// ---- a folder that cannot be written, a full disk ----

bool canstillwrite(const fs::path& folder) {
    // Writes a file to see whether the permissions really stop it; the probe is removed through an
    // error_code so a failed remove does not throw.
    const fs::path probe = folder / "deneme";
    const bool written = static_cast<bool>(std::ofstream(probe));
    std::error_code ignored;
    fs::remove(probe, ignored);
    return written;
}

// The program's folder under Program Files: the journal, and so the change,
// does not start, and the user is told where and why. Run by scripts/test as
// user nobody too, since root writes anywhere.
TEST(JournalReadOnly, FolderThatCannotBeWrittenFailsBeforeAnything) {
    TempDir dir;
    const fs::path program = dir.path() / "Program Files";
    fs::create_directory(program);
    // eski/gunluk is a journal folder that already exists but cannot take a new file.
    fs::create_directory(program / "eski");
    fs::create_directory(program / "eski" / "gunluk");
    // Read and execute only: the folder can still be listed and entered, but nothing can be
    // created in it.
    fs::permissions(program / "eski" / "gunluk", fs::perms::owner_read | fs::perms::owner_exec);
    // Without write permission on the program folder, a new gunluk folder cannot be made there.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
    if (canstillwrite(program)) {
        // Write permissions are restored before skipping, so TempDir can still delete the tree.
        fs::permissions(program, fs::perms::owner_all);
        fs::permissions(program / "eski" / "gunluk", fs::perms::owner_all);
        GTEST_SKIP() << "this user writes into read-only folders (root does; Windows ignores a folder's read-only "
                        "mark); scripts/test runs this as user nobody";
    }
    const journal::Header header = fileheader("2026-12-13T08:15:00+03:00");
    // The folder case: gunluk would have to be created.
    const std::string nofolder = failureof([&] { journal::Writer::start(program / "gunluk", header); });
    // The file case: the folder exists, but the journal file cannot be created in it, so the
    // message names the file.
    const std::string nofile = failureof([&] { journal::Writer::start(program / "eski" / "gunluk", header); });
    // Permissions are restored before any check, so the tree can be deleted whatever the checks
    // find.
    fs::permissions(program, fs::perms::owner_all);
    fs::permissions(program / "eski" / "gunluk", fs::perms::owner_all);
    // The path comes on the first line, and the reason follows after a line break.
    EXPECT_EQ(nofolder.rfind("Değişiklik günlüğü yazılamadı: " + utf8(program / "gunluk") + "\n", 0), 0u) << nofolder;
    const fs::path file = program / "eski" / "gunluk" / "2026-12-13-081500.jsonl";
    EXPECT_EQ(nofile.rfind("Değişiklik günlüğü yazılamadı: " + utf8(file) + "\n", 0), 0u) << nofile;
    for (const std::string& said : {nofolder, nofile})
        EXPECT_NE(said.find("yazma izni yok"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(program / "gunluk"));
    // The failed start left no file behind.
    EXPECT_TRUE(fs::is_empty(program / "eski" / "gunluk"));
}

#ifndef _WIN32
// A full disk: the journal does not start and nothing is left of it; a disk
// that fills while keys are written fails the step before it can commit, and
// every later call fails alike, so that no line follows a half-written one.
TEST(JournalFullDisk, FailsAndSaysWhere) {
    TempDir dir;
    SmallDisk disk(dir.path() / "disk");
    // SmallDisk reports whether its small disk could be mounted; without it the test cannot run.
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs mount needs root; the CI runs this as root";
    const journal::Header header = fileheader("2026-12-13T08:15:00+03:00");
    fs::create_directory(dir.path() / "disk" / "gunluk");
    // Leaves no free space, so not even the header fits.
    disk.leavefree(0);
    try {
        journal::Writer::start(dir.path() / "disk" / "gunluk", header);
        // Reached only if start does not throw.
        FAIL() << "a journal began on a full disk";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), failurenumber::diskfull);
        const std::string where = utf8(dir.path() / "disk" / "gunluk" / "2026-12-13-081500.jsonl");
        // The whole message: the file that was meant to be written, then the reason on its own
        // line.
        EXPECT_EQ(failure.description(), "Değişiklik günlüğü yazılamadı: " + where + "\nDiskte yer kalmadı.");
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "disk" / "gunluk"));

    // A little space is left, so the header and the step line fit but the keys run out of room.
    disk.leavefree(2);
    journal::Writer writer = journal::Writer::start(dir.path() / "disk" / "gunluk", header);
    writer.beginstep(0, {{"kod"}, ""});
    const std::string said = failureof([&] {
        // So many keys that the disk fills before endstep.
        for (std::int64_t i = 0; i < 100000; ++i) writer.addkey({Text{"ürün-" + std::to_string(i)}});
        writer.endstep();
    });
    EXPECT_NE(said.find("Değişiklik günlüğü yazılamadı: " + utf8(writer.file())), std::string::npos) << said;
    // The later call fails with the same message, so the writer stays failed after its first
    // failure.
    EXPECT_EQ(failureof([&] { writer.committed(0); }), said);
    // The file still reads after the failed writes, with step 0 present but not ended.
    const journal::Journal read = journal::read(writer.file());
    ASSERT_EQ(read.steps.size(), 1u);
    EXPECT_FALSE(read.steps[0].ended);
}
#endif

// ---- the latest journal ----

class JournalLatest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path folder = dir.path() / "gunluk";

    // Writes one journal with step 0 committed; alldone marks it as taken back.
    fs::path make(const std::string& time, const std::string& database, bool undone) {
        journal::Writer writer = journal::Writer::start(folder, fileheader(time, database));
        writer.beginstep(0, {{"id"}, ""});
        writer.addkey({std::int64_t{1}});
        writer.endstep();
        writer.committed(0);
        if (undone) writer.alldone();
        return writer.file();
    }
};

TEST_F(JournalLatest, PicksTheNewestOfTheDatabaseNotTakenBack) {
    const journal::Database shop{journal::Database::Kind::file, "/dukkan/dukkan.db", "", "", ""};
    // A folder that does not exist gives no journal rather than an error.
    EXPECT_FALSE(journal::latest(folder, shop));  // no folder yet
    const fs::path older = make("2026-12-13T08:15:00+03:00", "/dukkan/dukkan.db", false);
    const fs::path newer = make("2026-12-13T09:00:00+03:00", "/dukkan/dukkan.db", false);
    // Has the same second as newer, so it gets "_2" and sorts after it, but it has been taken back
    // and is passed over.
    make("2026-12-13T09:00:00+03:00", "/dukkan/dukkan.db", true);  // "_2", taken back
    // Newer than both, but for another database.
    make("2026-12-13T10:00:00+03:00", "/depo/depo.db", false);
    // The newest of all, but taken back.
    make("2026-12-14T07:00:00+03:00", "/dukkan/dukkan.db", true);
    // An empty .jsonl file, with no header, is passed over rather than failing the search.
    writefile(utf8(folder / "2026-12-15-080000.jsonl"), "");  // a crash before its header
    writefile(utf8(folder / "notlar.txt"), "bir not");

    std::optional<journal::Journal> found = journal::latest(folder, shop);
    ASSERT_TRUE(found);
    // newer wins: everything after it is taken back, for another database, has no header, or is
    // not a journal.
    EXPECT_EQ(found->file, newer);
    EXPECT_EQ(found->steps.size(), 1u);

    // Once newer is taken back, the search falls back to older.
    journal::Writer::resume(newer).alldone();
    found = journal::latest(folder, shop);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file, older);

    journal::Writer::resume(older).alldone();
    // With every shop journal taken back, none is left for the shop, while the depot's is still
    // found.
    EXPECT_FALSE(journal::latest(folder, shop));
    const journal::Database depot{journal::Database::Kind::file, "/depo/depo.db", "", "", ""};
    EXPECT_TRUE(journal::latest(folder, depot));
}

// The tenth journal of one second is newer than the second one.
TEST_F(JournalLatest, NumbersOfOneSecondCountAsNumbers) {
    fs::path last;
    // Eleven journals in one second get the names without a number, then "_2" to "_11".
    for (int i = 0; i < 11; ++i) last = make("2026-12-13T08:15:00+03:00", "/dukkan/dukkan.db", false);
    EXPECT_EQ(last.filename(), "2026-12-13-081500_11.jsonl");
    const journal::Database shop{journal::Database::Kind::file, "/dukkan/dukkan.db", "", "", ""};
    // As text, "_11" sorts before "_2" because '1' comes before '2', so latest has to compare the
    // suffixes as numbers to pick _11.
    EXPECT_EQ(journal::latest(folder, shop)->file, last);
}

}  // namespace
}  // namespace hizlikdv::testing
