#pragma once

#include "platform/OwnerLock.h"
#include "util/DocumentsAsRead.h"

#include <filesystem>
#include <optional>

class QWidget;

namespace lang {
class StringTable;
}

namespace ui {

// The configuration folder's lock for a dialog's OK, which writes its documents: taken
// exclusively, what a stopped writer left settled. When it cannot be taken the user is told at
// once who holds it (ui::Messages), and nothing is returned: the dialog stays open with its
// edits, never waits. Under the lock, when another program has saved, created or removed the
// dialog's documents since it read them (`asRead`), the user is asked, naming them, whether to
// replace them with what the dialog shows; No, the default, releases the lock and returns
// nothing, so that nothing is written.
std::optional<platform::OwnerLock> lockForSaving(QWidget* parent, const lang::StringTable& table,
                                                 const std::filesystem::path& folder,
                                                 const util::DocumentsAsRead& asRead);

} // namespace ui
