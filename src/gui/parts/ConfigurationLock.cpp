/*
 * Decides whether a save may go ahead and hands the caller the lock to hold while writing. The
 * folder is locked first, and only then are the documents compared with what was read, so another
 * holder of the same lock cannot save between the comparison and the write. An empty result means
 * do not write: the user has either seen an error or declined to replace the changed documents.
 */
#include "gui/parts/ConfigurationLock.h"

#include "gui/parts/Messages.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/LockText.h"
#include "lang/StringTable.h"
#include "platform/DocumentSet.h"
#include "util/Utf8Path.h"

namespace ui {

namespace {

// True to write: nothing changed, or Yes.
bool replacingSavedElsewhereConfirmed(QWidget* parent, const lang::StringTable& table,
                                      const std::vector<std::filesystem::path>& changed) {
    if (changed.empty()) {
        return true;
    }
    QString question;
    if (changed.size() == 1) {
        // The path follows the first text directly, with no separator added; for several documents
        // each path starts a new line instead.
        question = qs(table.text(lang::added::kSavedElsewhereOne)) + qpath(changed.front()) +
                   QLatin1Char('\n') + qs(table.text(lang::added::kReplaceSavedOne));
    } else {
        question = qs(table.text(lang::added::kSavedElsewhereMany));
        for (const std::filesystem::path& path : changed) {
            question += QLatin1Char('\n') + qpath(path);
        }
        question += QLatin1Char('\n') + qs(table.text(lang::added::kReplaceSavedMany));
    }
    return Messages::confirm(parent, question);
}

} // namespace

std::optional<platform::OwnerLock> lockForSaving(QWidget* parent, const lang::StringTable& table,
                                                 const std::filesystem::path& folder,
                                                 const util::DocumentsAsRead& asRead) {
    // An engaged optional means "go on", even when it holds a default lock because there is no
    // folder.
    std::optional<platform::OwnerLock> lock;
    if (folder.empty()) {
        lock.emplace(); // no configuration: nothing to share
    } else {
        platform::ConfigurationWrite writing = platform::lockConfigurationForWriting(folder);
        // Refusal and error are both ruled out before the lock is moved out of the result.
        if (writing.refusal) {
            Messages::error(parent, qs(lang::lockRefusalText(table, *writing.refusal,
                                                             lang::added::kConfigurationInUse,
                                                             util::utf8Of(folder))));
            return std::nullopt;
        }
        if (writing.error) {
            Messages::error(parent, qs(lang::fileErrorText(table, *writing.error)));
            return std::nullopt;
        }
        lock.emplace(std::move(writing.lock));
    }
    // The lock stays held while the question is open; answering No destroys it on return.
    if (!replacingSavedElsewhereConfirmed(parent, table, asRead.changedOnDisk())) {
        return std::nullopt;
    }
    return lock;
}

} // namespace ui
