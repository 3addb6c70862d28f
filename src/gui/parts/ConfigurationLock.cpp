#include "gui/parts/ConfigurationLock.h"

#include "gui/parts/Messages.h"
#include "gui/parts/Text.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/LockText.h"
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

} // namespace ui
