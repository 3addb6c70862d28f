#pragma once

#include "lang/EnglishTable.h"

namespace lang {

// Texts this program adds to the built-in table, in unused entries of each window's block.
std::span<const EnglishEntry> addedEntries();

// Indexes of the added texts, named where the code uses them.
namespace added {
// block 0: main window
inline constexpr int kWorkspaceFolderNotCreated = 41;
inline constexpr int kSettingsNotSaved = 42;
inline constexpr int kReasonSeparator = 43;
// block 3: the buttons of every message box (they follow the language like the rest)
inline constexpr int kMessageYes = 322;
inline constexpr int kMessageNo = 323;
inline constexpr int kMessageOk = 324;
} // namespace added

} // namespace lang
