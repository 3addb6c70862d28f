/*
 * Checks the text built for a refused lock. One refusal is reused with its default kind while its
 * holder changes, then a second covers a lock that could not be taken. Expected openings come from
 * the same table, so rewording an entry breaks nothing here.
 */
#include "lang/LockText.h"

#include "lang/AddedTexts.h"
#include "lang/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(LockTextTest, NamesWhatIsHeldAndTheHolderWithItsControlsEscaped) {
    lang::StringTable table;
    table.Fill_English_Table();
    platform::LockRefusal held;
    held.holder = platform::LockHolder{"Ethernet_Update", 4242};
    EXPECT_EQ(lang::lockRefusalText(table, held, lang::added::kDeviceInUse, "192.168.1.10"),
              table.text(lang::added::kDeviceInUse) +
                  "192.168.1.10 - held by Ethernet_Update, process 4242");

    // A process names itself: a name made of terminal controls stays text.
    held.holder = platform::LockHolder{"x\x1b]0;y\a", 7};
    const auto text = lang::lockRefusalText(table, held, lang::added::kDeviceInUse, "a");
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    // Without this, a text that dropped the holder altogether would pass the search above.
    EXPECT_NE(text.find(", process 7"), std::string::npos);

    // The holder ended before it could be named: what is held is still said.
    held.holder.reset();
    EXPECT_EQ(lang::lockRefusalText(table, held, lang::added::kConfigurationInUse, "/p/Plant1"),
              table.text(lang::added::kConfigurationInUse) + "/p/Plant1");

    // For this kind the in-use text and the "a" passed in do not appear; the lock file and the
    // reason take their place.
    platform::LockRefusal failed;
    failed.kind = platform::LockRefusal::Kind::Failed;
    failed.lockFile = "/run/user/1000/tessaron";
    failed.reason = "Permission denied";
    EXPECT_EQ(lang::lockRefusalText(table, failed, lang::added::kDeviceInUse, "a"),
              table.text(lang::added::kLockNotTaken) +
                  "/run/user/1000/tessaron : Permission denied");
}

} // namespace
