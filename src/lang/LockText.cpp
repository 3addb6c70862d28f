/*
 * Words a refused lock in one of two forms: a failed attempt names the lock file and the reason,
 * while a lock held elsewhere names what is held and, when known, its holder.
 */
#include "lang/LockText.h"

#include "lang/AddedTexts.h"
#include "lang/Message.h"
#include "lang/StringTable.h"
#include "util/Convert.h"

namespace lang {

std::string lockRefusalText(const StringTable& table, const platform::LockRefusal& refusal,
                            int whatIndex, const std::string& what) {
    if (refusal.kind == platform::LockRefusal::Kind::Failed) {
        // u8string() gives char8_t characters, so they are copied into a plain string.
        const std::u8string u8 = refusal.lockFile.u8string();
        return table.text(added::kLockNotTaken) + std::string(u8.begin(), u8.end()) +
               table.text(added::kReasonSeparator) + refusal.reason;
    }
    std::string text = table.text(whatIndex) + what;
    if (refusal.holder) {
        // Any process may give itself any name: it is shown as text, its controls escaped.
        text += table.text(added::kLockHeldBy) + util::printable(refusal.holder->program);
        // A pid of 0 or less leaves out the process part.
        if (refusal.holder->pid > 0) {
            text += messageText(
                table, Message{added::kLockProcess, {static_cast<int>(refusal.holder->pid)}});
        }
    }
    return text;
}

} // namespace lang
