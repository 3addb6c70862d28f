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
// block 7: DALI Access dialog (780-789 for the documents and checks)
inline constexpr int kDaliDocumentNotRead = 780;
inline constexpr int kDaliDefaultsShown = 781;
inline constexpr int kDaliDocumentNotSaved = 782;
inline constexpr int kDaliFirstSavedOnly = 783;
inline constexpr int kConfigurationFolderMissing = 784;
} // namespace added

} // namespace lang
