#include "gui/parts/ConfigurationLock.h"

#include "gui/parts/Messages.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/LockText.h"
#include "platform/DocumentSet.h"

namespace ui {

std::optional<platform::OwnerLock> lockForSaving(QWidget* parent, const lang::StringTable& table,
                                                 const std::filesystem::path& folder) {
    if (folder.empty()) {
        return platform::OwnerLock(); // no configuration: nothing to share
    }
    platform::ConfigurationWrite writing = platform::lockConfigurationForWriting(folder);
    if (writing.refusal) {
        const std::u8string u8 = folder.u8string();
        Messages::error(parent, qs(lang::lockRefusalText(table, *writing.refusal,
                                                         lang::added::kConfigurationInUse,
                                                         std::string(u8.begin(), u8.end()))));
        return std::nullopt;
    }
    if (writing.error) {
        Messages::error(parent, qs(lang::fileErrorText(table, *writing.error)));
        return std::nullopt;
    }
    return std::move(writing.lock);
}

} // namespace ui
