#pragma once

#include "platform/OwnerLock.h"

#include <filesystem>
#include <optional>
#include <vector>

class QWidget;

namespace lang {
class StringTable;
}

namespace ui {

// The configuration folder's lock for a dialog's OK, which writes its documents: taken
// exclusively, what a stopped writer left settled. When it cannot be taken the user is told at
// once who holds it (ui::Messages), and nothing is returned: the dialog stays open with its
// edits, never waits.
std::optional<platform::OwnerLock> lockForSaving(QWidget* parent, const lang::StringTable& table,
                                                 const std::filesystem::path& folder);

// Asked at OK, under that lock, before anything is written: when another program has saved,
// created or removed documents of the dialog since it read them (`changed`, from
// util::DocumentsAsRead), the user is asked, naming them, whether to replace them with what the
// dialog shows. True to write: nothing changed, or Yes. No, the default, writes nothing.
bool replacingSavedElsewhereConfirmed(QWidget* parent, const lang::StringTable& table,
                                      const std::vector<std::filesystem::path>& changed);

} // namespace ui
