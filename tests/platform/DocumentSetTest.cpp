#include "platform/DocumentSet.h"

#include "support/HeldProcess.h"
#include "support/TempDir.h"
#include "support/WriteStepsOf.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace fs = std::filesystem;

namespace {

// A folder's documents by name; a missing one is not listed.
using Documents = std::map<std::string, std::string>;

Documents documentsIn(const fs::path& folder) {
    Documents out;
    for (const auto& e : fs::directory_iterator(folder)) {
        out[e.path().filename().string()] = readFile(e.path());
    }
    return out;
}

struct SetCase {
    const char* what;
    Documents before;
    std::vector<std::pair<std::string, std::optional<std::string>>> written; // nothing: removed
    Documents after() const {
        Documents out = before;
        for (const auto& [name, data] : written) {
            if (data) {
                out[name] = *data;
            } else {
                out.erase(name);
            }
        }
        return out;
    }
};

const SetCase kCases[] = {
    {"three documents replaced",
     {{"ParGen.xml", "old P"}, {"DALI_Access.xml", "old D"}, {"DALI2_Access.xml", "old D2"}},
     {{"ParGen.xml", "new P"}, {"DALI_Access.xml", "new D"}, {"DALI2_Access.xml", "new D2"}}},
    {"two replaced, one removed",
     {{"ParGen.xml", "old P"}, {"DALI_Access.xml", "old D"}, {"DALI2_Access.xml", "old D2"}},
     {{"DALI_Access.xml", "new D"}, {"DALI2_Access.xml", "new D2"}, {"ParGen.xml", std::nullopt}}},
    {"written into a folder that held none",
     {},
     {{"DALI_Access.xml", "new D"}, {"DALI2_Access.xml", "new D2"}}},
};

bool write(const fs::path& folder, const SetCase& c) {
    std::vector<platform::SetDocument> set;
    for (const auto& [name, data] : c.written) {
        set.push_back({name, data ? std::optional<std::string_view>(*data) : std::nullopt});
    }
    return !platform::writeDocumentSet(folder, set);
}

void prepare(const fs::path& folder, const SetCase& c) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, data] : c.before) {
        writeFile(folder / name, data);
    }
}

// A writer stopped at each of its steps in turn, as a kill or a power cut would stop it: once
// the folder is settled it holds the whole old set up to the record of intent and the whole new
// set from it on, and nothing of the writer.
TEST(DocumentSet, AStopAtEachStepLeavesTheOldSetOrTheNewOnceSettled) {
    TempDir dir;
    const fs::path folder = dir / "config";
    for (const SetCase& c : kCases) {
        SCOPED_TRACE(c.what);
        prepare(folder, c);
        bool written = false;
        const std::vector<std::string> steps =
            testing_support::writeStepsOf([&] { written = write(folder, c); });
        ASSERT_TRUE(written);
        ASSERT_EQ(documentsIn(folder), c.after());
        const auto recorded = std::find(steps.begin(), steps.end(), "intent recorded");
        ASSERT_NE(recorded, steps.end());
        // The set changes when the record takes its name: the step before "intent recorded".
        const std::size_t firstNew = static_cast<std::size_t>(recorded - steps.begin()) - 1;
        ASSERT_EQ(steps[firstNew], "file renamed into place");

        for (std::size_t step = 1; step <= steps.size(); ++step) {
            SCOPED_TRACE("stopped at step " + std::to_string(step) + ", " + steps[step - 1]);
            prepare(folder, c);
            testing_support::HeldProcess writer(static_cast<int>(step),
                                                [&] { return write(folder, c); });
            ASSERT_TRUE(writer.held());
            const int status = writer.kill();
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(platform::documentSetLeftover(folder), step < steps.size());
            ASSERT_FALSE(platform::settleDocumentSet(folder));
            EXPECT_FALSE(platform::documentSetLeftover(folder));
            EXPECT_EQ(documentsIn(folder), step - 1 < firstNew ? c.before : c.after());
        }
    }
}

// A document that cannot take part (a folder in its place) refuses the whole set before
// anything changes.
TEST(DocumentSet, ADocumentInTheWayRefusesTheSetAndChangesNothing) {
    TempDir dir;
    const fs::path folder = dir / "config";
    const SetCase& c = kCases[0];
    prepare(folder, c);
    fs::remove(folder / "DALI2_Access.xml");
    fs::create_directories(folder / "DALI2_Access.xml" / "inside");
    std::vector<platform::SetDocument> set;
    for (const auto& [name, data] : c.written) {
        set.push_back({name, *data});
    }
    const auto error = platform::writeDocumentSet(folder, set);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, util::FileError::Kind::NotWritten);
    EXPECT_EQ(error->path, folder / "DALI2_Access.xml");
    EXPECT_EQ(readFile(folder / "ParGen.xml"), "old P");
    EXPECT_EQ(readFile(folder / "DALI_Access.xml"), "old D");
    EXPECT_FALSE(platform::documentSetLeftover(folder));
}

// A record this program did not write moves nothing: the settling says so and leaves the
// folder as it is.
TEST(DocumentSet, ARecordThatIsNoneOfOursMovesNothing) {
    TempDir dir;
    const fs::path folder = dir / "config";
    prepare(folder, kCases[0]);
    const char* const records[] = {"", "document set 1\nput ../outside\n",
                                   "document set 1\nput ParGen.xml", "something else\n",
                                   "document set 1\nmove ParGen.xml\n"};
    for (const char* record : records) {
        SCOPED_TRACE(record);
        writeFile(folder / platform::kSetIntentFile, record);
        fs::create_directories(folder / platform::kSetNewFolder);
        writeFile(folder / platform::kSetNewFolder / "ParGen.xml", "staged");
        EXPECT_TRUE(platform::settleDocumentSet(folder));
        EXPECT_EQ(readFile(folder / "ParGen.xml"), "old P");
        EXPECT_EQ(readFile(folder / platform::kSetNewFolder / "ParGen.xml"), "staged");
    }
}

} // namespace
