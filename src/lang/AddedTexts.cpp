#include "lang/AddedTexts.h"

namespace lang {

namespace {

constexpr EnglishEntry kAdded[] = {
    // block 0: main window
    {added::kWorkspaceFolderNotCreated,
     "Error! This folder of the workspace could not be created: "},
    {added::kSettingsNotSaved, "Error! The program settings could not be saved to "},
    {added::kReasonSeparator, " : "},
    // block 7: DALI Access dialog
    {added::kDaliDocumentNotRead, "Error! This document could not be read: "},
    {added::kDaliDefaultsShown,
     "Its default values are shown; OK will replace the document with the values shown."},
    {added::kDaliDocumentNotSaved, "Error! This document could not be saved: "},
    {added::kDaliFirstSavedOnly,
     "DALI_Access.xml holds the new device settings; DALI2_Access.xml keeps its previous "
     "content."},
    {added::kConfigurationFolderMissing, "Error! This configuration folder does not exist: "},
};

} // namespace

std::span<const EnglishEntry> addedEntries() {
    return kAdded;
}

} // namespace lang
