/*
 * Checks how util::readDocument sorts what it finds at a path into three outcomes: a document, a
 * missing one, or an error with a reason. Each test builds its files in a TempDir of its own and
 * reads them back through the real file system. Tables feed the parameterized tests for unreadable
 * files, malformed text and encodings, while plain tests cover absent paths, links and documents
 * without elements.
 */
#include "util/Document.h"

#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

// One row per kind of obstacle; the name becomes the test's suffix, so it must be unique and hold
// only letters, digits or underscores.
struct HostileCase {
    const char* name;
    std::function<void(const fs::path&)> make; // puts the hostile thing at the path
    const char* reason;
};

// Things a configuration folder may hold in place of a document. Each is a read error with
// its reason, at once: nothing blocks, nothing is read without bound.
const HostileCase kHostile[] = {
    {"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     "Not a regular file"},
    {"LinkToDevZero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
     "Not a regular file"},
    {"DanglingLink", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); },
     "Symbolic link to a file that does not exist"},
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
    {"LargerThanTheBound",
     [](const fs::path& p) {
         // The file must exist before resize_file can extend it, and one byte past kMaxFileSize is
         // the smallest size over the bound.
         writeFile(p, "<a/>");
         fs::resize_file(p, util::kMaxFileSize + 1); // sparse: costs no disk
     },
     "File too large"},
};

class HostileFileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFileTest, IsAReadErrorWithItsReasonNotAMissingDocument) {
    TempDir dir;
    const fs::path path = dir / "ParGen.xml";
    GetParam().make(path);

    const util::DocumentRead read = util::readDocument(path);
    ASSERT_TRUE(read.error);
    // An obstacle must not pass for an absent document. The dangling link is the closest case,
    // since following it finds nothing, yet it still has to be reported as an error.
    EXPECT_FALSE(read.missing());
    EXPECT_EQ(read.error->path, path);
    EXPECT_EQ(read.error->reason, GetParam().reason);
    EXPECT_FALSE(read.error->notWellFormed());

    // readFile gives a true value on failure and must leave the caller's string as it was, which
    // the preset text shows.
    std::string data = "kept";
    EXPECT_TRUE(util::readFile(path, data));
    EXPECT_EQ(data, "kept");
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, ::testing::ValuesIn(kHostile),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DocumentTest, NothingAtThePathIsAMissingDocumentWithoutError) {
    TempDir dir;
    // A missing parent folder counts the same as a missing file: neither is an error.
    for (const fs::path& path : {dir / "ParGen.xml", dir / "no-folder" / "ParGen.xml"}) {
        const util::DocumentRead read = util::readDocument(path);
        EXPECT_TRUE(read.missing()) << path;
        EXPECT_FALSE(read.root()) << path;
    }
}

TEST(DocumentTest, ALinkToARegularFileIsFollowed) {
    TempDir dir;
    writeFile(dir / "real.xml", "<Par_Gen><MTCPs_IP1>7</MTCPs_IP1></Par_Gen>");
    fs::create_symlink(dir / "real.xml", dir / "ParGen.xml");
    const util::DocumentRead read = util::readDocument(dir / "ParGen.xml");
    // The message is evaluated only when the assertion fails, so the error is not dereferenced
    // when there is none.
    ASSERT_FALSE(read.error) << read.error->reason;
    EXPECT_STREQ(read.root().child("MTCPs_IP1").text().get(), "7");
}

struct MalformedCase {
    const char* name;
    const char* text;
    int line;
    // For mismatched tags this is the first letter of the closing name: in
    // "<MTCPs_IP1>1</MTCPs_IP2>" the opening tag fills columns 1 to 11, the text is 12, "</" is 13
    // and 14, so the name starts at 15. For a second root it is that element's "<".
    int column;
    const char* reason;
};

// Where the parser stops, counted in lines and columns from 1, and its words.
const MalformedCase kMalformed[] = {
    {"TwoRootElements", "<Par_Gen/>\n  <Par_Gen/>", 2, 3, "More than one root element"},
    {"SecondRootAfterAComment", "<a></a><!-- c --><b/>", 1, 18, "More than one root element"},
    {"MismatchedTags", "<Par_Gen>\n<MTCPs_IP1>1</MTCPs_IP2>", 2, 15, "Start-end tags mismatch"},
    {"Empty", "", 1, 1, "No document element found"},
    // the parser ends names in its buffer where they end, here on line breaks: the count is
    // taken in the text as written
    {"MismatchAfterNamesEndedByLineBreaks", "<Par_Gen\n>\n<MTCPs_IP1\nx='1'\n>1</MTCPs_IP2>", 5, 5,
     "Start-end tags mismatch"},
    {"MismatchAfterEntitiesAndCrLf", "<a\r\nb='&amp;\r\n'>&lt;\r\n</c>", 4, 3,
     "Start-end tags mismatch"},
    {"SecondRootAfterNamesEndedByLineBreaks", "<a\n>\n</a\n>\n<b\n/>", 5, 1,
     "More than one root element"},
};

class MalformedDocumentTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedDocumentTest, GivesLineColumnAndTheParsersWords) {
    TempDir dir;
    writeFile(dir / "d.xml", GetParam().text);
    const util::DocumentRead read = util::readDocument(dir / "d.xml");
    ASSERT_TRUE(read.error);
    // No document is handed out after a parse error, unlike an allowed empty one, where xml is set
    // and only root() is empty.
    EXPECT_FALSE(read.xml);
    EXPECT_EQ(read.error->line, GetParam().line);
    EXPECT_EQ(read.error->column, GetParam().column);
    EXPECT_EQ(read.error->reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Documents, MalformedDocumentTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& p) { return std::string(p.param.name); });

// A literal's bytes, zeros included.
template <std::size_t N> std::string withZeros(const char (&bytes)[N]) {
    // N counts the terminating zero the compiler adds, hence N - 1. Building from a plain pointer
    // would stop at the first zero, which in UTF-16 text comes right after "<".
    return std::string(bytes, N - 1);
}

struct EncodedCase {
    const char* name;
    // A std::string rather than a pointer, because the UTF-16 row contains zero bytes.
    std::string bytes;
};

// The same element's text, as the parser reads it from each encoding it knows.
const EncodedCase kEncoded[] = {
    {"Utf8", "<a x='1'>\xC3\xA9&amp;\r\nb</a>"},
    {"Utf8WithBom", "\xEF\xBB\xBF<a x='1'>\xC3\xA9&amp;\r\nb</a>"},
    {"Utf16LeWithBom", withZeros("\xFF\xFE<\0a\0>\0\xE9\0&\0a\0m\0p\0;\0\r\0\n\0b\0<\0/\0a\0>\0")},
    {"Latin1Declared", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9&amp;\r\nb</a>"},
};

class EncodedDocumentTest : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedDocumentTest, ReadsAsTheParserReadsIt) {
    TempDir dir;
    writeFile(dir / "d.xml", GetParam().bytes);
    const util::DocumentRead read = util::readDocument(dir / "d.xml");
    ASSERT_FALSE(read.error) << read.error->reason;
    EXPECT_STREQ(read.root().name(), "a");
    // Whatever the input encoding, the text comes out as UTF-8: the single Latin-1 byte E9 becomes
    // C3 A9, "&amp;" becomes "&", and the CR LF pair becomes one line feed.
    EXPECT_STREQ(read.root().text().get(), "\xC3\xA9&\nb");
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodedDocumentTest, ::testing::ValuesIn(kEncoded),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DocumentTest, EmptyAllowedTakesMarkupWithoutElementsButNotStrayText) {
    TempDir dir;
    util::DocumentOptions options;
    // Without this option an empty file is an error, as the "Empty" row of kMalformed shows.
    options.emptyAllowed = true;
    for (const char* text : {"", "  \n", "<!-- only a comment -->", "\xEF\xBB\xBF"}) {
        writeFile(dir / "d.xml", text);
        const util::DocumentRead read = util::readDocument(dir / "d.xml", options);
        EXPECT_FALSE(read.error) << text;
        EXPECT_TRUE(read.xml) << text;
        EXPECT_FALSE(read.root()) << text;
    }
    // Text outside any element is still refused, so the option does not let a file of another kind
    // pass as an empty document.
    writeFile(dir / "d.xml", "stray");
    EXPECT_TRUE(util::readDocument(dir / "d.xml", options).error);
}

} // namespace
