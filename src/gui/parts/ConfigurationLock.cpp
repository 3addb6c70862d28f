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

std::optional<platform::OwnerLock> lockForSaving(QWidget* parent, const lang::StringTable& table,
                                                 const std::filesystem::path& folder) {
    if (folder.empty()) {
        return platform::OwnerLock(); // no configuration: nothing to share
    }
    platform::ConfigurationWrite writing = platform::lockConfigurationForWriting(folder);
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
    return std::move(writing.lock);
}

bool replacingSavedElsewhereConfirmed(QWidget* parent, const lang::StringTable& table,
                                      const std::vector<std::filesystem::path>& changed) {
    if (changed.empty()) {
        return true;
    }
    QString question;
    if (changed.size() == 1) {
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

} // namespace ui
