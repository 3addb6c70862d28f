#include "lang/AddedTexts.h"

namespace lang {

namespace {

constexpr EnglishEntry kAdded[] = {
    // block 0: main window
    {added::kWorkspaceFolderNotCreated,
     "Error! This folder of the workspace could not be created: "},
    {added::kSettingsNotSaved, "Error! The program settings could not be saved to "},
    {added::kReasonSeparator, " : "},
    // block 3: message box buttons
    {added::kMessageYes, "Yes"},
    {added::kMessageNo, "No"},
    {added::kMessageOk, "OK"},
};

} // namespace

std::span<const EnglishEntry> addedEntries() {
    return kAdded;
}

} // namespace lang
