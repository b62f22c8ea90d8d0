/*
 * Runs the shared profile tables against profiletext::find and profiletext::store, which work on
 * file content held in a string rather than on a file. Each read row passes its content, section
 * and key to find and compares the optional result. Each write row passes its before text with
 * section, key and value to store and compares the whole returned text. The hand-written tests
 * chain store calls, feeding each result into the next, to check the order of appended keys,
 * read-back through find, and that store writes a value unchanged even where find later trims it.
 */
#include "platform/profiletext.h"

#include "platform/profilecases.h"
#include "support/rowname.h"

#include <gtest/gtest.h>

namespace hizlikdv::platform {
namespace {

using testing::profilecases::ReadCase;
using testing::profilecases::WriteCase;

class ProfileTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileTextRead, FindsWhatWindowsFinds) {
    const ReadCase& row = GetParam();
    EXPECT_EQ(profiletext::find(row.content, row.section, row.key), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileTextRead, ::testing::ValuesIn(testing::profilecases::readcases()),
                         hizlikdv::testing::RowName());

class ProfileTextStore : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileTextStore, StoresWhatWindowsStores) {
    const WriteCase& row = GetParam();
    EXPECT_EQ(profiletext::store(row.before, row.section, row.key, row.value), row.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileTextStore, ::testing::ValuesIn(testing::profilecases::writecases()),
                         hizlikdv::testing::RowName());

// z and y are new, so they go after the section's last key in call order; b and a already exist
// and are replaced in place with empty values, so the result reads b, a, z, y, not sorted.
TEST(ProfileTextStore, NewKeysFollowInCallOrderAfterTheExistingOnes) {
    std::string content = "[ayar]\r\nb=1\r\na=2\r\n[diger]\r\n";
    for (const char* key : {"z", "b", "y", "a"}) content = profiletext::store(content, "ayar", key, "");
    EXPECT_EQ(content, "[ayar]\r\nb=\r\na=\r\nz=\r\ny=\r\n[diger]\r\n");
}

TEST(ProfileTextStore, StoredValuesReadBack) {
    std::string content;
    content = profiletext::store(content, "ayar", "veritabani", "2");
    content = profiletext::store(content, "diger", "ip", "x");
    content = profiletext::store(content, "ayar", "sqladi", "SUNUCU\\SQL");
    content = profiletext::store(content, "AYAR", "VERITABANI", "1");
    EXPECT_EQ(profiletext::find(content, "ayar", "veritabani"), "1");
    EXPECT_EQ(profiletext::find(content, "ayar", "sqladi"), "SUNUCU\\SQL");
    EXPECT_EQ(profiletext::find(content, "diger", "ip"), "x");
}

// A value that the parser would change on reading (outer blanks, outer quotes)
// is still stored as given: the file is not the place where it gets mended.
TEST(ProfileTextStore, ValueIsNotMendedOnTheWayIn) {
    std::string content = profiletext::store("", "ayar", "ip", "  'a'  ");
    EXPECT_EQ(content, "[ayar]\r\nip=  'a'  \r\n");
    EXPECT_EQ(profiletext::find(content, "ayar", "ip"), "a");
}

}  // namespace
}  // namespace hizlikdv::platform
