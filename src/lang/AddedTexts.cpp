#include "lang/AddedTexts.h"

namespace lang {

namespace {

constexpr EnglishEntry kAdded[] = {
    // block 0: main window
    {added::kWorkspaceFolderNotCreated,
     "Error! This folder of the workspace could not be created: "},
    {added::kSettingsNotSaved, "Error! The program settings could not be saved to "},
    {added::kReasonSeparator, " : "},
    // configuration images
    {added::kDocumentNotWellFormed, "Error! This document is not well-formed XML: "},
    {added::kDocumentNotRead, "Error! This document could not be read: "},
    {added::kRuleMissingAttribute, "Error! The DALI-2 rule in row %d has no attribute "},
    {added::kInDocument, " in the document "},
    {added::kTooManyRules,
     "Error! %d DALI-2 rules are enabled, but the device takes at most %d. Document: "},
    {added::kTooManyFunctions,
     "Error! %d DALI-2 functions are defined, but the device takes at most %d. Document: "},
    {added::kBinFolderNotCreated,
     "Error! The bin folder of the configuration could not be created: "},
    {added::kImageNotWritten,
     "Error! This configuration image could not be written (no image was changed): "},
    {added::kImagePartlyWritten,
     "Error! This configuration image could not be written after the images before it were "
     "replaced. Build again before updating the device: "},
    {added::kFileNotRead, "Error! This file could not be read: "},
    {added::kNotAnImage, "Error! This file is not a configuration image (bank.bin 10496 bytes, "
                         "bank_ESP32_1.bin 2048 bytes, bank_ESP32_2.bin 8448 bytes): "},
    {added::kNotAConfigurationFolder, "Error! This is not a configuration folder: "},
};

} // namespace

std::span<const EnglishEntry> addedEntries() {
    return kAdded;
}

} // namespace lang
