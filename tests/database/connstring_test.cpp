/*
 * Tests the connection-string helpers. parseoledb and parseodbc split a string into keyword pairs.
 * checkgiven and passwordsin vet a string a user wrote and list what a failure text must hide.
 * oledbquote and odbcquote wrap values so that parsing gives them back whole. translate turns an
 * OLE DB string into an ODBC one for a SQLite, Access or SQL Server driver, and withoutpasswords
 * cuts secret keywords out. Most suites are value-parameterised: a row with no expectation must
 * throw a Failure numbered badconnectionstring whose description leaves the secret text out.
 */
#include "database/adodb.h"
#include "database/connstring.h"
#include "database/secrets.h"

#include "platform/failure.h"
#include "support/rowname.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>

#include <filesystem>
#include <optional>
#include <utility>

namespace hizlikdv::database {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps only name and value of each Keyword, in order, so that a whole parse result compares
// against a literal list in one EXPECT_EQ.
Pairs pairsof(const std::vector<Keyword>& keywords) {
    Pairs pairs;
    for (const auto& keyword : keywords) pairs.emplace_back(keyword.name, keyword.value);
    return pairs;
}

// ---- parseoledb ----

struct ParseCase {
    const char* name;
    std::string text;
    std::optional<Pairs> expected;  // nothing: the text is malformed
};

class ParseOledb : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseOledb, SplitsIntoKeywords) {
    const ParseCase& row = GetParam();
    // A well-formed row compares the full keyword list, order included, and returns before the
    // throwing branch.
    if (row.expected) {
        EXPECT_EQ(pairsof(parseoledb(row.text)), *row.expected);
        return;
    }
    // A malformed row must throw; FAIL() records an error if parseoledb returns instead.
    try {
        parseoledb(row.text);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), failurenumber::badconnectionstring);
        // Every malformed row puts gizli in or after the broken part, so this checks that the
        // description never quotes what could not be read.
        EXPECT_EQ(failure.description().find("gizli"), std::string::npos) << failure.description();
    }
}

// The rows set the OLE DB rules. Blanks around names and values are trimmed. A value may sit in
// double or single quotes, with that quote doubled inside, so "a""b" reads as a"b. Blanks inside
// quotes stay, empty pieces are skipped, and only the first '=' splits name from value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOledb,
    ::testing::Values(
        ParseCase{"Plain", "Provider=SQLOLEDB.1;Data Source=srv,1433",
                  Pairs{{"Provider", "SQLOLEDB.1"}, {"Data Source", "srv,1433"}}},
        ParseCase{"BlanksTrimmed", " Provider = Microsoft.jet.oledb.4.0; Data Source = C:\\db\\a b.mdb ;",
                  Pairs{{"Provider", "Microsoft.jet.oledb.4.0"}, {"Data Source", "C:\\db\\a b.mdb"}}},
        ParseCase{"DoubleQuotes", "Password=\"a;b\";User ID=sa", Pairs{{"Password", "a;b"}, {"User ID", "sa"}}},
        ParseCase{"SingleQuotes", "Password='say \"hi\"'", Pairs{{"Password", "say \"hi\""}}},
        ParseCase{"DoubledDoubleQuote", "Password=\"a\"\"b\"", Pairs{{"Password", "a\"b"}}},
        ParseCase{"DoubledSingleQuote", "Password='it''s'", Pairs{{"Password", "it's"}}},
        ParseCase{"BlanksInsideQuotesKept", "Password = \" x \" ;A=1", Pairs{{"Password", " x "}, {"A", "1"}}},
        ParseCase{"EmptyPieces", ";;A=1;; ;", Pairs{{"A", "1"}}},
        ParseCase{"EmptyValue", "A=;B=2", Pairs{{"A", ""}, {"B", "2"}}},
        ParseCase{"EqualsInValue", "A=b=c", Pairs{{"A", "b=c"}}}, ParseCase{"Empty", "", Pairs{}},
        ParseCase{"UnclosedDoubleQuote", "User ID=sa;Password=\"gizli;A=1", std::nullopt},
        ParseCase{"UnclosedSingleQuote", "Password='gizli", std::nullopt},
        ParseCase{"TextAfterQuote", "Password=\"gizli\"x;A=1", std::nullopt},
        ParseCase{"PieceWithoutEquals", "A=1;gizli", std::nullopt}, ParseCase{"NameMissing", "=gizli", std::nullopt}),
    hizlikdv::testing::RowName());

// A braced ODBC value ends at the first lone '}', and '}}' inside stands for one '}', so {a;b}}c}
// gives a;b}c. A bare value is trimmed, as ' sa ' gives sa. A brace never closed, or text after
// the closing brace, throws.
TEST(ParseOdbc, ReadsBracesWithDoubledClosingBraces) {
    EXPECT_EQ(pairsof(parseodbc("Driver={SQL Server};PWD={a;b}}c};UID= sa ")),
              (Pairs{{"Driver", "SQL Server"}, {"PWD", "a;b}c"}, {"UID", "sa"}}));
    EXPECT_THROW(parseodbc("Driver={SQL Server;PWD=x"), Failure);
    EXPECT_THROW(parseodbc("PWD={a}b"), Failure);
}

// ---- a string that a user wrote ----

struct GivenCase {
    const char* name;
    std::string text;
    std::optional<std::string> fault;  // nothing: accepted; else where and what, as the text gives them
};

class CheckGiven : public ::testing::TestWithParam<GivenCase> {};

// A string that cannot be read is refused before any driver manager could quote
// it: the reason names the character, never the string's text.
TEST_P(CheckGiven, NamesThePositionNeverTheText) {
    const GivenCase& row = GetParam();
    // An accepted row only needs checkgiven to return without throwing.
    if (!row.fault) {
        EXPECT_NO_THROW(checkgiven(row.text));
        return;
    }
    try {
        checkgiven(row.text);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), failurenumber::badconnectionstring);
        // The expected fault is a fragment of the Turkish reason: a one-based character position
        // and what was found there.
        EXPECT_NE(failure.description().find(*row.fault), std::string::npos) << failure.description();
        // The reason must hold no value from the string, whether the password, the database path,
        // the driver's name or the source and user name, even where the fault borders them.
        for (const char* secret : {"gizli", "dukkan", "SQLite3", "kasa"})
            EXPECT_EQ(failure.description().find(secret), std::string::npos) << failure.description();
    }
}

// Positions count from one. In UnclosedBrace, 'UID=kasa; ' takes ten characters and 'Driver='
// seven more, so the brace opens at the 18th. In PieceWithoutEquals, 'DSN=kasa;' is nine
// characters, so the piece begins at the 10th.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckGiven,
    ::testing::Values(
        GivenCase{"Driver", "Driver={SQLite3};Database=/v/dukkan.db;PWD=gizli", std::nullopt},
        GivenCase{"DataSource", "DSN=kasa;UID=sa;PWD={gi;z=li}", std::nullopt},
        GivenCase{"OledbInTheSetting", "Provider=SQLOLEDB.1;Data Source=kasa;Password=\"gi;zli\"", std::nullopt},
        // The closing brace after the driver's name is missing, and the one at the
        // end closes it: the braces take in the password.
        GivenCase{"BraceTakesInThePassword", "Driver={SQLite3;Database=/v/dukkan.db;PWD=gizli}",
                  "1. karakterde başlayan Driver değerinde ';' ya da '=' var"},
        GivenCase{"UnclosedBrace", "UID=kasa; Driver={SQLite3;PWD=gizli", "18. karakterde açılan küme parantezi"},
        GivenCase{"DataSourceTakesInThePassword", "UID=x;DSN={kasa;PWD=gizli}", "7. karakterde başlayan DSN"},
        GivenCase{"TextAfterTheBrace", "Driver={SQLite3}x;PWD=gizli", "17. karakterde kapanan"},
        GivenCase{"PieceWithoutEquals", "DSN=kasa;gizli;UID=sa", "10. karakterde başlayan bölümde '=' yok"},
        // Characters, not bytes: "Ş" is one character of two bytes.
        GivenCase{"CountsCharacters", "DSN=Şube;PWD={gizli", "14. karakterde açılan"},
        GivenCase{"UnclosedOledbQuote", "Provider=SQLOLEDB.1;Password=\"gizli;UID=kasa",
                  "30. karakterde açılan tırnak"}),
    hizlikdv::testing::RowName());

// What a failure text must not show: the password and, since a missing brace
// may have let it in, any value that could hold pairs; the longest goes whole.
TEST(Secrets, IncludeValuesThatTookInAPassword) {
    // With the brace after SQLite3 missing, the Driver value runs to the final '}', and the
    // password sits inside it.
    const std::string odbc = "Driver={SQLite3;Database=/v/dukkan.db;PWD=gizli}";
    const std::vector<std::string> secrets = passwordsin(odbc);
    // passwordsin lists the whole over-long Driver value, not only gizli, so a message that quotes
    // the value in full can be masked in full.
    EXPECT_NE(std::find(secrets.begin(), secrets.end(), "SQLite3;Database=/v/dukkan.db;PWD=gizli"), secrets.end());
    // Both places that quote the Driver value become ***, and the rest of the message stays as it
    // was.
    Failure shown =
        withoutsecrets(Failure(1,
                               "64 bit 'SQLite3;Database=/v/dukkan.db;PWD=gizli' kurulu değil\nCan't open lib "
                               "'SQLite3;Database=/v/dukkan.db;PWD=gizli'"),
                       secrets);
    EXPECT_EQ(shown.description(), "64 bit '***' kurulu değil\nCan't open lib '***'");
    // An unclosed brace takes the rest of the string with it.
    const std::vector<std::string> unclosed = passwordsin("UID=kasa;Driver={SQLite3;PWD=gizli");
    EXPECT_NE(std::find(unclosed.begin(), unclosed.end(), "SQLite3;PWD=gizli"), unclosed.end());
}

// Names match regardless of case, and the first of equal names wins. A name that is absent gives
// an empty string, which looks the same as an empty value.
TEST(KeywordValue, TakesTheFirstMatchIgnoringCase) {
    auto keywords = parseoledb("data source=a;DATA SOURCE=b;Provider=p");
    EXPECT_EQ(keywordvalue(keywords, "Data Source"), "a");
    EXPECT_EQ(keywordvalue(keywords, "provider"), "p");
    EXPECT_EQ(keywordvalue(keywords, "Password"), "");
}

// ---- quoting ----

struct QuoteCase {
    const char* name;
    std::string value;
    std::string oledb;
    std::string odbc;
};

class Quote : public ::testing::TestWithParam<QuoteCase> {};

// Each value goes through both quoting functions and is compared to its expected OLE DB and ODBC
// form.
TEST_P(Quote, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(oledbquote(GetParam().value), GetParam().oledb);
    EXPECT_EQ(odbcquote(GetParam().value), GetParam().odbc);
}

// A value stays bare unless it holds ';', '=', a quote, a brace or an outer blank. OLE DB uses
// single quotes when only double quotes occur, else double quotes with inner ones doubled, so
// a'b"c becomes "a'b""c". ODBC always uses braces and doubles each closing brace, so {b} becomes
// {{b}}}.
INSTANTIATE_TEST_SUITE_P(Cases, Quote,
                         ::testing::Values(QuoteCase{"Plain", "quenlorba", "quenlorba", "quenlorba"},
                                           QuoteCase{"Empty", "", "", ""},
                                           QuoteCase{"InnerBlankAndTurkish", "şifre İ", "şifre İ", "şifre İ"},
                                           QuoteCase{"Semicolon", "a;b", "\"a;b\"", "{a;b}"},
                                           QuoteCase{"DoubleQuoteOnly", "say \"hi\"", "'say \"hi\"'", "{say \"hi\"}"},
                                           QuoteCase{"SingleQuote", "it's", "\"it's\"", "{it's}"},
                                           QuoteCase{"BothQuotes", "a'b\"c", "\"a'b\"\"c\"", "{a'b\"c}"},
                                           QuoteCase{"Braces", "{b}", "\"{b}\"", "{{b}}}"},
                                           QuoteCase{"Equals", "a=b", "\"a=b\"", "{a=b}"},
                                           QuoteCase{"LeadingBlank", " a", "\" a\"", "{ a}"},
                                           QuoteCase{"TrailingBlank", "a ", "\"a \"", "{a }"}),
                         hizlikdv::testing::RowName());

// ---- no value adds or splits a keyword ----

struct Special {
    const char* name;
    std::string value;
};

// Each value tries to leave its keyword: a bare ';' or '=', a quote or brace that would close
// early, or text that spells a new keyword. The empty and blanks-only values check that trimming
// loses nothing.
const Special specials[] = {
    {"Semicolon", ";"},
    {"AddsKeyword", "x;User ID=evil"},
    {"AddsProvider", "x;Provider=MSDASQL"},
    {"DoubleQuote", "\""},
    {"QuoteThenKeyword", "\";Password=evil;x=\""},
    {"SingleQuote", "'"},
    {"BothQuotes", "a'b\"c"},
    {"OpeningBrace", "{"},
    {"ClosingBrace", "}"},
    {"Braced", "{b}"},
    {"BraceThenKeyword", "x};PWD=evil;y={"},
    {"Equals", "a=b"},
    {"OuterBlanks", " a "},
    {"BlanksOnly", "  "},
    {"Turkish", "ş;ğ İ"},
    {"Empty", ""},
};

class NoInjection : public ::testing::TestWithParam<Special> {};

TEST_P(NoInjection, OledbQuoteKeepsTheValueInItsKeyword) {
    const std::string& value = GetParam().value;
    // The quoted value sits between two other keywords. Exactly three pairs must come back with
    // the value unchanged, so no piece of it spilled into User ID or a new name.
    auto keywords = parseoledb("Provider=SQLOLEDB.1;Password=" + oledbquote(value) + ";User ID=sa");
    EXPECT_EQ(pairsof(keywords), (Pairs{{"Provider", "SQLOLEDB.1"}, {"Password", value}, {"User ID", "sa"}}));
}

TEST_P(NoInjection, OdbcQuoteKeepsTheValueInItsKeyword) {
    const std::string& value = GetParam().value;
    // The same check for ODBC braces, with the value between Driver and UID.
    auto keywords = parseodbc("Driver={SQL Server};PWD=" + odbcquote(value) + ";UID=sa");
    EXPECT_EQ(pairsof(keywords), (Pairs{{"Driver", "SQL Server"}, {"PWD", value}, {"UID", "sa"}}));
}

// The whole road: the module quotes for OLE DB, translate quotes for ODBC.
TEST_P(NoInjection, TranslateKeepsEachSqlServerValueInItsKeyword) {
    const std::string& value = GetParam().value;
    // Every field of a SQL Server login string carries the same special value, and Data Source
    // adds ',1433', so translate must read each OLE DB quote and re-quote it for ODBC.
    std::string oledb = "Provider=SQLOLEDB.1;Password=" + oledbquote(value) +
                        ";Persist Security Info=True;User ID=" + oledbquote(value) +
                        ";Initial Catalog=" + oledbquote(value) + ";Data Source=" + oledbquote(value + ",1433");
    // As these tests use them, the options' first member is the Jet password property and the
    // second names the SQL Server driver.
    auto keywords = parseodbc(translate(oledb, {"", "ODBC Driver 18 for SQL Server"}));
    // The ODBC form puts the fields in the order Server, Database, UID, PWD, and Persist Security
    // Info does not appear.
    EXPECT_EQ(pairsof(keywords), (Pairs{{"Driver", "ODBC Driver 18 for SQL Server"},
                                        {"Server", value + ",1433"},
                                        {"Database", value},
                                        {"UID", value},
                                        {"PWD", value}}));
}

TEST_P(NoInjection, TranslateKeepsTheJetPasswordInItsKeyword) {
    testing::TempDir folder;
    std::string file = folder.file("dukkan.mdb");
    // These 20 bytes are not a SQLite database, so translate sends the file to the Access driver.
    testing::writefile(file, std::string("\0\1\0\0Standard Jet DB\0", 20));
    // The special value goes once into the string's password and once into the password property,
    // with x in the string.
    for (bool asproperty : {false, true}) {
        SCOPED_TRACE(asproperty ? "property" : "string");
        std::string oledb = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + oledbquote(file) +
                            ";Jet OLEDB:Database Password=" + (asproperty ? "x" : oledbquote(GetParam().value));
        std::string property = asproperty ? GetParam().value : "";
        auto keywords = parseodbc(translate(oledb, {property, ""}));
        // An empty property leaves the password of the string in force.
        std::string password = asproperty && GetParam().value.empty() ? "x" : GetParam().value;
        Pairs expected{{"Driver", accessdriver}, {"DBQ", file}};
        // An empty password adds no PWD keyword at all.
        if (!password.empty()) expected.emplace_back("PWD", password);
        EXPECT_EQ(pairsof(keywords), expected);
    }
}

// Every entry of specials runs through all four NoInjection tests.
INSTANTIATE_TEST_SUITE_P(Values, NoInjection, ::testing::ValuesIn(specials), hizlikdv::testing::RowName());

// ---- translate ----

class Translate : public ::testing::Test {
protected:
    // A real SQLite database file, and a file that is not one.
    void SetUp() override {
        testing::sqliteexec(sqlite, "CREATE TABLE grub (kdv TEXT);");
        testing::writefile(access, std::string("\0\1\0\0Standard Jet DB\0", 20));
    }
    // Same shape as database::jetstring gives, with blanks around '=' and the password quenlorba;
    // the path is quoted by oledbquote.
    static std::string jetstring(const std::string& file) {
        return "Provider = Microsoft.jet.oledb.4.0; Data Source = " + oledbquote(file) +
               ";Persist Security Info=False;Jet OLEDB:Database Password=quenlorba";
    }
    // The failure that translate raises, checked to name no password.
    static Failure failureof(const std::string& oledb) {
        // gizli goes in as the password property, so both it and quenlorba from jetstring are
        // checked absent. A call that does not throw records a test failure and returns a Failure
        // numbered 0.
        try {
            translate(oledb, {"gizli", ""});
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description().find("quenlorba"), std::string::npos) << failure.description();
            EXPECT_EQ(failure.description().find("gizli"), std::string::npos) << failure.description();
            return failure;
        }
        ADD_FAILURE() << "no failure for " << oledb;
        return Failure(0, "");
    }

    testing::TempDir folder;
    std::string sqlite = folder.file("dukkan.db");
    std::string access = folder.file("dukkan.mdb");
};

#ifdef _WIN32
const std::string sqlitedriver = "SQLite3 ODBC Driver";
const std::string sqliteuri = "";
#else
// Off Windows the driver is registered under a shorter name, and the Database value is written as
// a file: URI.
const std::string sqlitedriver = "SQLite3";
const std::string sqliteuri = "file:";  // the temporary folder's path needs no escapes
#endif

TEST_F(Translate, JetOnASqliteFileGoesToTheSqliteDriverWithoutCreating) {
    // translate looks at the file's content: a SQLite file gets the SQLite driver with NoCreat=1
    // and Timeout=200, whatever the Jet provider says.
    EXPECT_EQ(translate(jetstring(sqlite), {"quenlorba", ""}),
              "Driver={" + sqlitedriver + "};Database=" + sqliteuri + sqlite + ";NoCreat=1;Timeout=200");
    // Upper-case names are accepted too, and the Jet password, from the string or the property,
    // never reaches the SQLite string.
    EXPECT_EQ(translate("PROVIDER=MICROSOFT.JET.OLEDB.4.0;DATA SOURCE=" + sqlite, {"", ""}),
              "Driver={" + sqlitedriver + "};Database=" + sqliteuri + sqlite + ";NoCreat=1;Timeout=200");
    // A third option names the SQLite driver; its '}' is doubled inside the braced Driver value,
    // so 'SQLite3 {x}' gives {SQLite3 {x}}}.
    EXPECT_EQ(translate(jetstring(sqlite), {"", "", "SQLite3 {x}"}),
              "Driver={SQLite3 {x}}};Database=" + sqliteuri + sqlite + ";NoCreat=1;Timeout=200");
}

TEST_F(Translate, JetOnAnyOtherFileGoesToTheAccessDriver) {
    std::string driver = std::string("Driver={") + accessdriver + "}";
    EXPECT_EQ(translate(jetstring(access), {"", ""}), driver + ";DBQ=" + access + ";PWD=quenlorba");
    // A non-empty password property wins over the string's password, and a string with neither
    // gives no PWD.
    EXPECT_EQ(translate(jetstring(access), {"ozel", ""}), driver + ";DBQ=" + access + ";PWD=ozel");
    EXPECT_EQ(translate("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + access, {"", ""}), driver + ";DBQ=" + access);

    // A three-byte file, too short to be read as SQLite, still goes to the Access driver.
    std::string tiny = folder.file("kisa.mdb");
    testing::writefile(tiny, "SQL");
    EXPECT_EQ(translate(jetstring(tiny), {"", ""}), driver + ";DBQ=" + tiny + ";PWD=quenlorba");
}

TEST_F(Translate, JetWithoutAFileFails) {
    std::filesystem::create_directory(folder.path() / "klasor");
    struct Row {
        const char* name;
        std::string file;
        long number;
    } rows[] = {
        {"missing file", folder.file("yok.db"), failurenumber::filenotfound},
        {"empty path", "", failurenumber::filenotfound},
        {"missing folder", folder.file("yok/dukkan.db"), failurenumber::pathnotfound},
        {"folder", folder.file("klasor"), failurenumber::pathnotfound},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Failure failure = failureof(jetstring(row.file));
        EXPECT_EQ(failure.number(), row.number);
        // The path itself may appear in the description; only passwords are kept out.
        EXPECT_NE(failure.description().find(row.file), std::string::npos) << failure.description();
        // translate must not have created a file at the path; the empty path is not checked.
        if (!row.file.empty()) {
            EXPECT_FALSE(std::filesystem::is_regular_file(row.file));
        }
    }
}

#ifdef _WIN32
// The SQLite driver cuts its string at every ';', knows no braces, and expands
// %NAME% in its Database value: a path it cannot carry bare goes in as a URI of
// ASCII, and such a path still opens.
TEST_F(Translate, SqlitePathThatCannotGoBareGoesInAsAUri) {
    // The name holds ';', '#' and '%', which the driver would cut at, read or expand if left bare.
    std::string file = folder.file("a;b #1 100%.db");
    testing::sqliteexec(file, "CREATE TABLE grub (id INTEGER PRIMARY KEY, kdv TEXT);");
    // Only those three are encoded, ';' as %3B, '#' as %23 and '%' as %25; the blanks stay.
    const std::string uri = "file:" + folder.file("") + "a%3Bb %231 100%25.db";
    EXPECT_EQ(translate(jetstring(file), {"", ""}),
              "Driver={" + sqlitedriver + "};Database=" + uri + ";NoCreat=1;Timeout=200");
    // A true fourth option adds ?mode=ro to the URI, which SQLite opens read-only.
    EXPECT_EQ(translate(jetstring(sqlite), {"", "", "", true}),
              "Driver={" + sqlitedriver + "};Database=file:" + sqlite + "?mode=ro;NoCreat=1;Timeout=200");

    // Opening through Connection proves that the encoded URI names the same file: the inserted row
    // is read back from the file's own path.
    Connection connection;
    connection.connectionstring(jetstring(file));
    connection.open();
    EXPECT_EQ(connection.execute("INSERT INTO grub (kdv) VALUES ('8')"), 1);
    connection.close();
    EXPECT_EQ(testing::kdvcolumn(file, "grub"), std::vector<std::string>{"text:8"});
}

// A path that the driver's expansion would turn into another file's.
TEST_F(Translate, SqlitePathWithAnEnvironmentVariableIsRefused) {
    // A folder literally named %HIZLIKDVKLASOR% holds the database.
    std::filesystem::create_directory(folder.path() / "%HIZLIKDVKLASOR%");
    std::string file = folder.file("%HIZLIKDVKLASOR%/dukkan.db");
    testing::sqliteexec(file, "CREATE TABLE grub (kdv TEXT);");
    // While the variable is unset, the path is accepted and appears in the string.
    EXPECT_NE(translate(jetstring(file), {"", ""}).find(file), std::string::npos);
    // Once the variable is set, the driver's expansion would point elsewhere, so translate
    // refuses. The variable is cleared again right away, so later tests run with it unset.
    SetEnvironmentVariableW(L"HIZLIKDVKLASOR", L"baska");
    Failure failure = failureof(jetstring(file));
    SetEnvironmentVariableW(L"HIZLIKDVKLASOR", nullptr);
    EXPECT_EQ(failure.number(), failurenumber::badconnectionstring);
    EXPECT_NE(failure.description().find("ortam değişkeni"), std::string::npos) << failure.description();
}
#else
// As a URI the path is plain ASCII: nothing in it can split the string, and
// unixODBC has nothing to narrow.
TEST_F(Translate, SqlitePathGoesInPercentEncoded) {
    std::string file = folder.file("a;b{c}=d 'e' \"f\" %?#şİ.db");
    testing::sqliteexec(file, "CREATE TABLE grub (kdv TEXT);");
    // Every character outside plain ASCII letters, digits, '.', '/' and the like is
    // percent-encoded, Turkish letters byte by byte in UTF-8, so ş becomes %C5%9F and İ %C4%B0.
    EXPECT_EQ(translate(jetstring(file), {"", ""}),
              "Driver={SQLite3};Database=file:" + folder.file("") +
                  "a%3Bb%7Bc%7D%3Dd%20%27e%27%20%22f%22%20%25%3F%23%C5%9F%C4%B0.db;NoCreat=1;Timeout=200");
}
#endif

TEST_F(Translate, SqlServerIntegratedAndLogin) {
    std::string integrated =
        "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=dukkan;"
        "Data Source=srv,1433";
    std::string login =
        "Provider=SQLOLEDB;Password=gizli;Persist Security Info=True;User ID=sa;Initial Catalog=dukkan;"
        "Data Source=srv\\SQLEXPRESS,1433";
    // Integrated security becomes Trusted_Connection=Yes, and a login becomes UID and PWD.
    // SQLOLEDB without .1 is also accepted, and a backslash instance name passes unchanged.
    EXPECT_EQ(translate(integrated, {"", "SQL Server"}),
              "Driver={SQL Server};Server=srv,1433;Database=dukkan;Trusted_Connection=Yes");
    EXPECT_EQ(translate(login, {"", "SQL Server"}),
              "Driver={SQL Server};Server=srv\\SQLEXPRESS,1433;Database=dukkan;UID=sa;PWD=gizli");
    // FreeTDS adds TDS_Version=7.4 at the end of either form.
    EXPECT_EQ(translate(integrated, {"", "FreeTDS"}),
              "Driver={FreeTDS};Server=srv,1433;Database=dukkan;Trusted_Connection=Yes;TDS_Version=7.4");
    EXPECT_EQ(translate(login, {"", "FreeTDS"}),
              "Driver={FreeTDS};Server=srv\\SQLEXPRESS,1433;Database=dukkan;UID=sa;PWD=gizli;TDS_Version=7.4");
#ifdef _WIN32
    // Empty options pick the platform's default SQL Server driver.
    EXPECT_EQ(translate(integrated, {}), translate(integrated, {"", "SQL Server"}));
#else
    EXPECT_EQ(translate(integrated, {}), translate(integrated, {"", "FreeTDS"}));
#endif
}

// FreeTDS reads a bare value up to ';' with its blanks, and ends a braced value at
// the first "};" without undoing doubled braces.
TEST_F(Translate, FreeTdsValuesAreBareBracedOrRefused) {
    // A value is braced only when a bare ';' or a leading '{' forces it. A value that needs braces
    // and also holds '}' cannot be written in a form FreeTDS reads back, so it is refused, as with
    // x};UID=evil and {ab}.
    struct Row {
        const char* name;
        std::string value;
        std::optional<std::string> pwd;
    } rows[] = {
        {"plain", "gizli", "gizli"},
        {"blanks kept bare", " a b ", " a b "},
        {"equals bare", "a=b", "a=b"},
        {"closing brace bare", "a}b", "a}b"},
        {"quotes bare", "it's \"x\"", "it's \"x\""},
        {"semicolon braced", "a;b", "{a;b}"},
        {"opening brace braced", "{ab", "{{ab}"},
        {"semicolon and brace refused", "x};UID=evil", std::nullopt},
        {"braced refused", "{ab}", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without Initial Catalog the output still has Database= with an empty value.
        std::string oledb = "Provider=SQLOLEDB.1;Password=" + oledbquote(row.value) + ";User ID=sa;Data Source=srv";
        if (row.pwd) {
            EXPECT_EQ(translate(oledb, {"", "FreeTDS"}),
                      "Driver={FreeTDS};Server=srv;Database=;UID=sa;PWD=" + *row.pwd + ";TDS_Version=7.4");
        } else {
            try {
                translate(oledb, {"", "FreeTDS"});
                ADD_FAILURE() << "no failure";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.number(), failurenumber::badconnectionstring);
                // The refused value itself must not appear in the failure text.
                EXPECT_EQ(failure.description().find(row.value), std::string::npos);
            }
        }
    }
}

TEST_F(Translate, OdbcStringsPassAsTheyStand) {
    // An ODBC string passes unchanged. A Provider of MSDASQL, in any case and with or without .1,
    // is dropped and the rest kept; when it came last, the ';' before it stays.
    EXPECT_EQ(translate("Driver={SQLite3};Database=/x.db;PWD={a;b}", {}), "Driver={SQLite3};Database=/x.db;PWD={a;b}");
    EXPECT_EQ(translate("Provider=MSDASQL;DSN=kasa;PWD={a;b}", {}), "DSN=kasa;PWD={a;b}");
    EXPECT_EQ(translate("DSN=kasa;provider=msdasql.1", {}), "DSN=kasa;");
}

TEST_F(Translate, UnknownProviderOrBrokenStringFails) {
    // An unknown provider, here ACE, and a quote left open both give badconnectionstring, with no
    // password in the text.
    EXPECT_EQ(failureof("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + access + ";Password=gizli").number(),
              failurenumber::badconnectionstring);
    EXPECT_EQ(failureof("Provider=SQLOLEDB.1;Password=\"gizli;Data Source=srv").number(),
              failurenumber::badconnectionstring);
}

// ---- withoutpasswords ----

struct PasswordCase {
    const char* name;
    std::string text;
    std::string expected;
};

class WithoutPasswords : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(WithoutPasswords, RemovesEveryPasswordKeyword) {
    // Output is the input with each secret keyword's piece cut out and every other character kept
    // as it stood, blanks included.
    EXPECT_EQ(withoutpasswords(GetParam().text), GetParam().expected);
}

// A removed piece takes the ';' after it, but at the end of the string the ';' before it stays, as
// ...False;Jet OLEDB:Database Password=quenlorba gives ...False;. An unclosed quote takes the rest
// of the string. Besides Password and PWD, names such as KeyStoreSecret, pqopt, ClientKey,
// AccessToken and numbered forms such as PWD1 and Password2 count as secret.
INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutPasswords,
    ::testing::Values(
        PasswordCase{"Jet",
                     "Provider = Microsoft.jet.oledb.4.0; Data Source = C:\\d.mdb;Persist Security Info=False;"
                     "Jet OLEDB:Database Password=quenlorba",
                     "Provider = Microsoft.jet.oledb.4.0; Data Source = C:\\d.mdb;Persist Security Info=False;"},
        PasswordCase{"SqlLogin",
                     "Provider=SQLOLEDB.1;Password=gizli;Persist Security Info=True;User ID=sa;Data Source=s,1",
                     "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Data Source=s,1"},
        PasswordCase{"QuotedWithSemicolon", "Provider=SQLOLEDB.1;Password=\"gi;zli\";User ID=sa",
                     "Provider=SQLOLEDB.1;User ID=sa"},
        PasswordCase{"UnclosedQuoteTakesTheRest", "Provider=SQLOLEDB.1;User ID=sa;Password=\"gi;zli",
                     "Provider=SQLOLEDB.1;User ID=sa;"},
        PasswordCase{"OdbcBraces", "Driver={SQL Server};PWD={gi;zli};UID=sa", "Driver={SQL Server};UID=sa"},
        PasswordCase{"MsdasqlBraces", "Provider=MSDASQL;DSN=k;Pwd={gi;zli}", "Provider=MSDASQL;DSN=k;"},
        // Found by fuzzing: an unclosed quote hides the password from the OLE DB
        // rules, while the ODBC rules see it.
        PasswordCase{"UnclosedQuoteBeforeAnOdbcPassword", "Provider=\";PWD=", "Provider=\";"},
        PasswordCase{"NoPassword", "Provider=SQLOLEDB.1;Integrated Security=SSPI",
                     "Provider=SQLOLEDB.1;Integrated Security=SSPI"},
        // Whole ODBC strings of the setting odbc, with the drivers' own secrets.
        PasswordCase{"OdbcDriver18",
                     "Driver={ODBC Driver 18 for SQL Server};Server=tcp:merkez,1433;Database=DUKKAN;UID=kasa;"
                     "PWD={gi;zli};Encrypt=yes;TrustServerCertificate=yes;KeyStoreSecret=s1",
                     "Driver={ODBC Driver 18 for SQL Server};Server=tcp:merkez,1433;Database=DUKKAN;UID=kasa;"
                     "Encrypt=yes;TrustServerCertificate=yes;"},
        PasswordCase{"PostgreSql",
                     "Driver={PostgreSQL Unicode};Server=merkez;Port=5432;Database=dukkan;Username=kasa;"
                     "Password=gizli;pqopt={sslpassword=anahtar}",
                     "Driver={PostgreSQL Unicode};Server=merkez;Port=5432;Database=dukkan;Username=kasa;"},
        PasswordCase{"MySqlFactors", "DSN=dukkan;PWD1=a;Password2=b;pwd3=c;UID=kasa", "DSN=dukkan;UID=kasa"},
        PasswordCase{"ClientKeyAndToken", "DSN=d;ClientKey=file:k.pem,sifre;AccessToken=t;UID=u", "DSN=d;UID=u"}),
    hizlikdv::testing::RowName());

}  // namespace
}  // namespace hizlikdv::database
