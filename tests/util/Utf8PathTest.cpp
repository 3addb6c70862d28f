#include "util/Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Greek, a Latin-1 letter and the euro sign: outside every single-byte code page at once.
constexpr const char* kName =
    "\xCE\x9A\xCF\x84\xCE\xAF\xCF\x81\xCE\xB9\xCE\xBF-\xC3\x84\xE2\x82\xAC";

TEST(Utf8PathTest, ANameBecomesThoseCharactersAndComesBackTheSame) {
    const fs::path path = util::pathFromUtf8(kName);
    // What the system is given: UTF-16 on Windows, the bytes themselves on POSIX.
#ifdef _WIN32
    EXPECT_EQ(path.native(), L"\u039A\u03C4\u03AF\u03C1\u03B9\u03BF-\u00C4\u20AC");
#else
    EXPECT_EQ(path.native(), kName);
#endif
    EXPECT_EQ(util::utf8Of(path), kName);
    EXPECT_EQ(util::utf8Of(util::pathFromUtf8(std::string(kName) + "/bin").filename()), "bin");
    EXPECT_EQ(util::utf8Of(util::pathFromUtf8(std::string(kName) + "/bin").parent_path()), kName);
    EXPECT_EQ(util::utf8Of(util::pathFromUtf8("")), "");
}

TEST(Utf8PathTest, AFileMadeByItsNameIsListedByTheSameName) {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path() / "tessaron-utf8-path-test";
    fs::remove_all(folder, ec);
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path file = folder / util::pathFromUtf8(std::string(kName) + ".xml");
    std::ofstream(file) << "x";
    ASSERT_TRUE(fs::is_regular_file(file));
    int found = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(util::utf8Of(entry.path().filename()), std::string(kName) + ".xml");
        ++found;
    }
    EXPECT_EQ(found, 1);
    fs::remove_all(folder, ec);
}

#ifndef _WIN32
// POSIX names are bytes: one that is not UTF-8 passes through untouched both ways.
TEST(Utf8PathTest, OnPosixAnyBytesPassThrough) {
    const std::string latin1 = "Geb\xE4ude";
    EXPECT_EQ(util::pathFromUtf8(latin1).native(), latin1);
    EXPECT_EQ(util::utf8Of(fs::path(latin1)), latin1);
}
#endif

} // namespace
