/*
 * Fetches the three configuration images of a gateway from TFTP servers on the loopback address
 * and checks what lands in the bin folder. SetUp builds the example plant with the program itself,
 * keeps its images by remote name to be served, and fills the target folder with old files. A
 * fetch is then expected either to replace the three files byte for byte, or to fail with a set
 * exit status and leave them as they were. One test works without the program: it calls
 * fetchImages with its own transfer function and records which port was asked for which image.
 */
#include "image/ImageBuilder.h"
#include "platform/OwnerLock.h"
#include "support/AtftpdServer.h"
#include "support/ExamplePlant.h"
#include "support/FixedFilesTftpServer.h"
#include "support/RunProgram.h"
#include "support/ScriptedTftpServer.h"
#include "support/TempDir.h"
#include "updater/ImageFetch.h"

#include <gmock/gmock.h>
#include <unistd.h>

using testing::HasSubstr;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

const image::ImageKind kKinds[] = {image::ImageKind::Bank, image::ImageKind::Esp32First,
                                   image::ImageKind::Esp32Second};

// The example plant, built: the images a gateway holds after its update.
class FetchCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::copyExamplePlant(plant);
        // The build has to succeed before the images can be read: they come from plant/bin, which
        // this command writes.
        ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"build", plant.string()}).status, 0);
        for (image::ImageKind kind : kKinds) {
            const std::string bytes = readFile(plant / "bin" / image::fileNameOf(kind));
            images[updater::remoteImageName(kind)] = tftp::Bytes(bytes.begin(), bytes.end());
        }
        // What the bin folder held before: a fetch that fails must leave it so.
        fs::create_directories(bin);
        for (image::ImageKind kind : kKinds) {
            // The old text differs by file name, so two files exchanged by mistake would show as
            // well.
            writeFile(bin / image::fileNameOf(kind), std::string("old ") + image::fileNameOf(kind));
        }
        writeFile(bin / "notes.txt", "kept");
    }
    testing_support::ProgramRun fetch(std::uint16_t port, const fs::path& into) {
        return runProgram(TESSARON_CLI_PATH,
                          {"fetch", "127.0.0.1", into.string(), "--port", std::to_string(port)});
    }
    void expectBinUnchanged() {
        for (image::ImageKind kind : kKinds) {
            EXPECT_EQ(readFile(bin / image::fileNameOf(kind)),
                      std::string("old ") + image::fileNameOf(kind));
        }
    }

    TempDir dir;
    fs::path plant = dir.path() / "Plant1";
    fs::path bin = dir.path() / "site" / "bin";
    std::map<std::string, tftp::Bytes> images; // by remote name
};

} // namespace

// The on-site story against a real server: fetch, diff against the project, recover.
TEST_F(FetchCommandTest, ReadsTheThreeImagesByteForByteFromARealServer) {
    if (!testing_support::haveAtftpd()) {
        GTEST_SKIP() << "atftpd is not installed (scripts/install-deps.sh)";
    }
    const fs::path root = dir.path() / "root";
    testing_support::AtftpdServer server(root);
    ASSERT_TRUE(server.running());
    for (const auto& [name, bytes] : images) {
        writeFile(root / name, std::string(bytes.begin(), bytes.end()));
    }
    const auto run = fetch(server.port(), bin);
    ASSERT_EQ(run.status, 0) << run.err;
    for (image::ImageKind kind : kKinds) {
        EXPECT_EQ(readFile(bin / image::fileNameOf(kind)),
                  readFile(plant / "bin" / image::fileNameOf(kind)))
            << image::fileNameOf(kind);
    }
    EXPECT_EQ(readFile(bin / "notes.txt"), "kept");

    // diff takes a configuration folder on one side and a bin folder on the other. The second
    // diff, after recover, shows that documents made from the images alone hold the same content
    // as the plant.
    EXPECT_EQ(runProgram(TESSARON_CLI_PATH, {"diff", plant.string(), bin.string()}).status, 0);
    const fs::path recovered = dir.path() / "recovered";
    ASSERT_EQ(runProgram(TESSARON_CLI_PATH, {"recover", bin.string(), recovered.string()}).status,
              0);
    EXPECT_EQ(runProgram(TESSARON_CLI_PATH, {"diff", plant.string(), recovered.string()}).status,
              0);

    // A device without one of the images refuses its read: nothing is written.
    fs::remove(root / updater::remoteImageName(image::ImageKind::Esp32Second));
    // The first fetch replaced the old files, so they are put back before the refusal is tried.
    // The image taken away is the one asked for last: the two before it were read, and still
    // nothing may be written.
    fs::remove_all(bin);
    fs::create_directories(bin);
    for (image::ImageKind kind : kKinds) {
        writeFile(bin / image::fileNameOf(kind), std::string("old ") + image::fileNameOf(kind));
    }
    const auto refused = fetch(server.port(), bin);
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("esp32/0x310000 (bank_ESP32_2.bin): refused by the device"));
    expectBinUnchanged();
}

// A device that sends a byte too many or too few: exit 1, the bin folder as it was.
TEST_F(FetchCommandTest, AWrongSizeIsRefusedAndWritesNothing) {
    struct Case {
        image::ImageKind kind;
        long change; // bytes added (or taken away)
        const char* said;
    };
    const Case cases[] = {
        {image::ImageKind::Bank, +1, "main/0x66000 (bank.bin): the device sent 10497 bytes"},
        {image::ImageKind::Bank, +5000, "the device sent more than 10496 bytes"},
        {image::ImageKind::Esp32First, -1,
         "esp32/0x09000 (bank_ESP32_1.bin): the device sent "
         "2047 bytes, where the image has 2048"},
        {image::ImageKind::Esp32Second, -8448, "the device sent 0 bytes"},
        {image::ImageKind::Esp32Second, +1, "the device sent 8449 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        auto files = images;
        tftp::Bytes& bytes = files[updater::remoteImageName(c.kind)];
        // The sum is made in signed numbers because change can be negative: 8448 - 8448 gives an
        // empty file, 10496 + 5000 gives 15496 bytes. The transfer's limit is one byte past the
        // image's size, so 10497 bytes can still be counted and named, while 15496 are reported as
        // more than 10496.
        bytes.resize(static_cast<std::size_t>(static_cast<long>(bytes.size()) + c.change), 0x5A);
        testing_support::FixedFilesTftpServer server(files);
        const auto run = fetch(server.port(), bin);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(c.said));
        expectBinUnchanged();
    }
}

// The device's refusal is shown in its words, its control characters escaped.
TEST_F(FetchCommandTest, TheDevicesWordsCannotActOnTheTerminal) {
    // The server has no files, so the first request, for the bank, gets this text as its error.
    testing_support::FixedFilesTftpServer server({}, "gone\n\x1b[2J");
    const auto run = fetch(server.port(), bin);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("main/0x66000 (bank.bin): refused by the device: "
                                   "gone\\n\\x1B[2J\n"));
    // The escaped form above could stand next to the raw one; this check rules that out for the
    // escape byte.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    expectBinUnchanged();
}

// A silent address: every request goes unanswered until the client's bound; exit 1.
TEST_F(FetchCommandTest, ASilentAddressIsExit1) {
    std::uint16_t port = 0;
    // The socket is bound but not read. As long as it is open the system takes the datagrams in;
    // on a closed port it could answer that the port is unreachable, which is not silence.
    const int fd = testing_support::bindLoopback(SOCK_DGRAM, port);
    const auto run = fetch(port, bin);
    ::close(fd);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("no answer from 127.0.0.1 on port " + std::to_string(port)));
    expectBinUnchanged();
}

TEST_F(FetchCommandTest, UsageAndUnusableFoldersAreExit2) {
    writeFile(dir.path() / "file", "x");
    // Ports 0 and 65536 lie just outside 1 to 65535, and "gateway" shows that a host name is not
    // taken as an address. The last two folders cannot be used: one has missing parents, the other
    // is a file.
    const std::vector<std::vector<std::string>> cases = {
        {"fetch", "127.0.0.1"},
        {"fetch", "127.0.0.1", bin.string(), "--port"},
        {"fetch", "127.0.0.1", bin.string(), "--port", "0"},
        {"fetch", "127.0.0.1", bin.string(), "--port", "65536"},
        {"fetch", "300.1.1.1", bin.string()},
        {"fetch", "gateway", bin.string()},
        {"fetch", "127.0.0.1", (dir.path() / "no" / "such" / "bin").string(), "--port", "9"},
        {"fetch", "127.0.0.1", (dir.path() / "file").string(), "--port", "9"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const auto run = runProgram(TESSARON_CLI_PATH, args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
}

// Addresses of no device or of many: refused before any packet, the bin folder untouched.
TEST_F(FetchCommandTest, AddressesOfNoOneOrOfManyAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.0.0.0", "names no device"},
        {"255.255.255.255", "broadcast"},
        {"224.0.0.1", "multicast"},
        {"239.255.255.250", "multicast"},
    };
    for (const auto& [address, said] : cases) {
        const auto run = runProgram(TESSARON_CLI_PATH, {"fetch", address, bin.string()});
        EXPECT_EQ(run.status, 2) << address << " " << run.err;
        EXPECT_THAT(run.err, HasSubstr(said)) << address;
    }
    expectBinUnchanged();
}

// A port that does not answer is left for the next one, for every image after it too.
TEST(FetchImages, ASilentPortGivesWayToTheNext) {
    std::vector<std::pair<std::uint16_t, std::string>> asked;
    const auto result = updater::fetchImages(
        "192.168.0.10", {2008, 2007},
        [&asked](const std::string&, std::uint16_t port, const std::string& name, tftp::Bytes& out,
                 std::uint64_t maxBytes) {
            asked.emplace_back(port, name);
            tftp::Result r;
            if (port == 2008) {
                r.outcome = tftp::Outcome::NoAnswer;
                return r;
            }
            // maxBytes is one more than the image may have, so this is the exact size; the size
            // checks at the end depend on it.
            out.assign(static_cast<std::size_t>(maxBytes - 1), 0);
            r.outcome = tftp::Outcome::Done;
            return r;
        });
    ASSERT_FALSE(result.failure) << result.failure->reason;
    // Port 2008 is asked once, for the bank. After 2007 has answered, the other two images go
    // straight to it and do not wait for 2008 again.
    const std::vector<std::pair<std::uint16_t, std::string>> expected = {
        {2008, "main/0x66000"},
        {2007, "main/0x66000"},
        {2007, "esp32/0x09000"},
        {2007, "esp32/0x310000"},
    };
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(result.images.bank->size(), image::kBankSize);
    EXPECT_EQ(result.images.esp32Second->size(), image::kEsp32SecondSize);
}

// A device another program works on is not asked: exit 1, naming the holder.
TEST_F(FetchCommandTest, ADeviceAnotherProgramHoldsIsNotAsked) {
    testing_support::ScriptedTftpServer server(testing_support::ServerScript{});
    // The server holds every image, so without the lock the fetch would succeed and replace the
    // files; exit 1 and the old files therefore come from the lock.
    for (const auto& [name, bytes] : images) {
        server.setFile(name, bytes);
    }
    // held has to live until the command has ended. The process number in the expected text is the
    // test's own, since the test takes the lock itself.
    const platform::LockAttempt held = platform::lockDevice("127.0.0.1", server.port());
    ASSERT_FALSE(held.refusal);
    const auto run = fetch(server.port(), bin);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("Error! Another program is already working on this device"));
    EXPECT_THAT(run.err,
                HasSubstr("127.0.0.1:" + std::to_string(server.port()) +
                          " - held by tessaron_core_t, process " + std::to_string(::getpid())));
    expectBinUnchanged();
}
