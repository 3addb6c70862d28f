#include "lang/AddedTexts.h"

namespace lang {

namespace {

constexpr EnglishEntry kAdded[] = {
    // block 0: main window
    {added::kWorkspaceFolderNotCreated,
     "Error! This folder of the workspace could not be created: "},
    {added::kSettingsNotSaved, "Error! The program settings could not be saved to "},
    {added::kReasonSeparator, " : "},
    // blocks 4, 5: Set Communication
    {added::kParGenNotRead, "Error! The communication parameters could not be read from "},
    {added::kParGenNotSaved, "Error! The communication parameters could not be saved to "},
    {added::kParGenDefaultsShown,
     ". The default values are shown; the file is not changed until you press OK."},
};

} // namespace

std::span<const EnglishEntry> addedEntries() {
    return kAdded;
}

} // namespace lang
