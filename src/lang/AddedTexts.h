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
// configuration images (Update Device UDP, tessaron-cli build and decode)
inline constexpr int kDocumentNotWellFormed = 50;
inline constexpr int kDocumentNotRead = 51;
inline constexpr int kRuleMissingAttribute = 52;
inline constexpr int kInDocument = 53;
inline constexpr int kTooManyRules = 54;
inline constexpr int kTooManyFunctions = 55;
inline constexpr int kBinFolderNotCreated = 56;
inline constexpr int kImageNotWritten = 57;
inline constexpr int kImagePartlyWritten = 58;
inline constexpr int kFileNotRead = 59;
inline constexpr int kNotAnImage = 60;
inline constexpr int kNotAConfigurationFolder = 61;
} // namespace added

} // namespace lang
