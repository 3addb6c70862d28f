// The Windows forms of the platform services, under the system (or Wine) they were built for.
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/FolderSet.h"
#include "platform/OwnerLock.h"
#include "platform/Process.h"
#include "util/Document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class PlatformWindows : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir =
            fs::temp_directory_path() /
            ("tessaron-win-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_dir / "ro.txt", fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            out.push_back(e.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path m_dir;
};

TEST_F(PlatformWindows, FileIsReplacedWholeAndNoTemporaryStays) {
    const fs::path target = m_dir / "a.xml";
    ASSERT_FALSE(platform::writeFileAtomic(target, "first"));
    ASSERT_FALSE(platform::writeFileAtomic(target, std::string(100000, 'x')));
    EXPECT_EQ(read(target), std::string(100000, 'x'));
    EXPECT_EQ(names(), std::vector<std::string>{"a.xml"});
}

TEST_F(PlatformWindows, LeftoverTemporaryOfAStoppedWriterIsRemoved) {
    { std::ofstream(m_dir / ".a.xml.tmp123") << "half"; }
    ASSERT_FALSE(platform::writeFileAtomic(m_dir / "a.xml", "whole"));
    EXPECT_EQ(names(), std::vector<std::string>{"a.xml"});
}

TEST_F(PlatformWindows, RefusedTargetsStayAsTheyWere) {
    fs::create_directory(m_dir / "folder");
    { std::ofstream(m_dir / "ro.txt") << "kept"; }
    fs::permissions(m_dir / "ro.txt", fs::perms::owner_write, fs::perm_options::remove);
    const auto folder = platform::writeFileAtomic(m_dir / "folder", "x");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, util::FileError::Kind::NotWritten);
    const auto readOnly = platform::writeFileAtomic(m_dir / "ro.txt", "x");
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(read(m_dir / "ro.txt"), "kept");
    EXPECT_TRUE(platform::fileAttributes(m_dir / "ro.txt").readOnly);
    EXPECT_TRUE(platform::fileAttributes(m_dir / "ro.txt").regular);
    EXPECT_FALSE(platform::fileAttributes(m_dir / "folder").regular);
    EXPECT_FALSE(platform::fileAttributes(m_dir / "none").exists);
}

TEST_F(PlatformWindows, FolderSetIsWrittenAndARefusalChangesNothing) {
    const platform::NamedFile files[] = {{"one.bin", "1"}, {"two.bin", "22"}};
    ASSERT_FALSE(platform::replaceFolderFiles(m_dir, "bin", files));
    EXPECT_EQ(read(m_dir / "bin" / "two.bin"), "22");
    fs::create_directory(m_dir / "bin" / "two.bin.d");
    const platform::NamedFile again[] = {{"one.bin", "new"}, {"two.bin.d", "x"}};
    const auto refused = platform::replaceFolderFiles(m_dir, "bin", again);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, util::FileError::Kind::NotWritten);
    EXPECT_EQ(read(m_dir / "bin" / "one.bin"), "1");
    { std::ofstream(m_dir / "plain") << "not a folder"; }
    const auto notFolder = platform::replaceFolderFiles(m_dir, "plain", files);
    ASSERT_TRUE(notFolder);
    EXPECT_EQ(notFolder->kind, util::FileError::Kind::FolderNotMade);
}

TEST_F(PlatformWindows, ExclusiveLockIsRefusedNamingThisProcess) {
    const fs::path file = m_dir / "device.lock";
    auto first = platform::tryLock(file, platform::LockMode::Exclusive);
    ASSERT_FALSE(first.refusal);
    const auto second = platform::tryLock(file, platform::LockMode::Shared);
    ASSERT_TRUE(second.refusal);
    EXPECT_EQ(second.refusal->kind, platform::LockRefusal::Kind::Held);
    ASSERT_TRUE(second.refusal->holder);
    EXPECT_GT(second.refusal->holder->pid, 0);
    EXPECT_EQ(second.refusal->holder->program, "tessaron_core_tests");
    first.lock.release();
    auto shared1 = platform::tryLock(file, platform::LockMode::Shared);
    auto shared2 = platform::tryLock(file, platform::LockMode::Shared);
    EXPECT_FALSE(shared1.refusal);
    EXPECT_FALSE(shared2.refusal);
    EXPECT_TRUE(platform::tryLock(file, platform::LockMode::Exclusive).refusal);
}

TEST_F(PlatformWindows, FileReaderRefusesFoldersAndTooLargeFilesAndTellsMissingApart) {
    fs::create_directory(m_dir / "d.xml");
    { std::ofstream(m_dir / "ok.xml") << "<a b=\"1\"/>"; }
    std::string data;
    const auto folder = util::readFile(m_dir / "d.xml", data);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->reason, "Is a directory");
    const auto large = util::readFile(m_dir / "ok.xml", data, 4);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->reason, "File too large");
    EXPECT_FALSE(util::readFile(m_dir / "ok.xml", data));
    EXPECT_EQ(data, "<a b=\"1\"/>");
    EXPECT_TRUE(util::readDocument(m_dir / "none.xml").missing());
    EXPECT_TRUE(util::readDocument(m_dir / "ok.xml").root());
}

TEST(PlatformWindowsProcess, ProgramStartsWithItsArgumentsAndIsWaitedFor) {
    const fs::path folder = platform::executableFolder();
    ASSERT_FALSE(folder.empty());
    const auto started =
        platform::startProgramAndWait(folder / "tessaron-cli.exe", {"--help"}, 60000);
    EXPECT_FALSE(started) << started->reason;
    const auto refused =
        platform::startProgramAndWait(folder / "no such program.exe", {"a b"}, 1000);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->reason.empty());
}

} // namespace
