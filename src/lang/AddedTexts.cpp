/*
 * Supplies English texts for messages, button labels, report headings and fragments of longer
 * sentences, each paired with an identifier from the added namespace. The texts live in one
 * constant table that is private to this source file, and a single accessor hands out a read-only
 * view of it. Nothing is computed, looked up or formatted here: placeholders and open sentence
 * ends leave as they are, for the user of the entry to complete. The table is fixed at compile
 * time and has no mutable state, so the accessor can be called at any moment and in any order.
 */
#include "lang/AddedTexts.h"

namespace lang {

namespace {

// Each row pairs an identifier with its text. Numbers go in through %d, the only placeholder used,
// so their count, order and integer type are a contract with the code that formats the text: in
// kTooManyRules the enabled count comes first and the limit second, so 130 rules against a limit
// of 128 would read "130 DALI-2 rules are enabled, but the device takes at most 128". Swapping the
// two still compiles and gives a false message. Names and paths have no placeholder. The text ends
// in a space or a colon and a space where one is to follow, so trimming that end would run the
// words together.
constexpr EnglishEntry kAdded[] = {
    // block 0: main window
    {added::kWorkspaceFolderNotCreated,
     "Error! This folder of the workspace could not be created: "},
    {added::kSettingsNotSaved, "Error! The program settings could not be saved to "},
    {added::kReasonSeparator, " : "},
    {added::kLinkNotOpened, "Error! This link could not be opened: "},
    // block 0: configuration images
    {added::kDocumentNotWellFormed, "Error! This document is not well-formed XML: "},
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
    {added::kBinNotAFolder,
     "Error! The bin folder of the configuration must be a folder inside it, not a symbolic "
     "link. No image was written: "},
    // tessaron-cli
    {added::kOutputNotWritten, "Error! The standard output could not be written"},
    // block 3: message box buttons
    {added::kMessageYes, "Yes"},
    {added::kMessageNo, "No"},
    {added::kMessageOk, "OK"},
    // blocks 4, 5: Set Communication
    {added::kParGenNotSaved, "Error! The communication parameters could not be saved to "},
    {added::kParGenDefaultsShown,
     ". The default values are shown; the file is not changed until you press OK."},
    {added::kParGenReplaceUnreadable,
     "This document could not be read when the window was opened: "},
    {added::kParGenReplaceQuestion,
     "Do you want to replace it with the values shown? Its present content will be lost."},
    {added::kParGenDocumentTooLarge,
     "Error! The document would be larger than 16 MiB and could not be read again. Nothing was "
     "saved. Shorten this field: "},
    // block 7: DALI Access dialog
    {added::kDaliFunctionsKept,
     "This document holds %d functions after row 250, more than this window shows. They are "
     "kept as they are and written back after the last function when you press OK."},
    {added::kDaliDocumentNotSaved, "Error! This document could not be saved: "},
    {added::kDaliFirstSavedOnly,
     "DALI_Access.xml holds the new device settings; DALI2_Access.xml keeps its previous "
     "content."},
    {added::kConfigurationFolderMissing, "Error! This configuration folder does not exist: "},
    {added::kDaliBrightnessRange,
     "Functions - Error Row %d!! Brightness must be empty or between 0 and 255"},
    {added::kDaliExitUnsaved, "Do you want to exit without saving changes?"},
    {added::kDaliReplaceUnreadable, "This document could not be read when the window was opened: "},
    {added::kDaliReplaceQuestion,
     "Do you want to replace it with the values shown? Its present content will be lost."},
    {added::kDaliDocumentTooLarge,
     "Error! The document would be larger than 16 MiB and could not be read again. Nothing was "
     "saved. Shorten the text in row %d, column: "},
    // block 15: the as-built report
    {added::kReportTitle, "As-built report"},
    {added::kReportConfiguration, "Configuration"},
    {added::kReportDateTime, "Date and time of the report"},
    {added::kReportProgram, "Program"},
    {added::kReportVersion, "Version"},
    {added::kReportImages, "Configuration images"},
    {added::kReportFile, "File"},
    {added::kReportSize, "Size (bytes)"},
    {added::kReportChecksum, "Parameter block checksum"},
    {added::kReportSha256, "SHA-256"},
    {added::kReportCommunication, "Communication parameters"},
    {added::kReportDevices, "Enabled DALI devices"},
    {added::kReportRules, "Enabled DALI-2 rules"},
    {added::kReportFunctions, "DALI-2 functions"},
    {added::kReportNone, "None"},
    {added::kReportNotValid,
     "NOT VALID: this configuration does not pass the checks or does not build. What is "
     "wrong:"},
    {added::kReportNoImages, "No configuration image could be built (see the top of the report)."},
    {added::kReportNotRead, "Not shown: the document could not be read (see the top of the "
                            "report)."},
    {added::kReportLanguage, "Language"},
    {added::kReportNoLanguage, "Error! There is no such language file in the LANGUAGE folder of "
                               "the workspace: "},
    {added::kReportNotWritten, "Error! The report could not be written to "},
    {added::kReportUnknownForm, "Error! The report's file name must end in .html or .pdf: "},
    {added::kReportPdfFailed, "Error! The PDF could not be made: "},
    // block 15: the DALI tables as spreadsheet files and pasted from a spreadsheet
    {added::kCsvLineColumn, ", line %d, column %d: "},
    {added::kCsvLine, ", line %d: "},
    {added::kCsvNotInList, "the list of this cell does not hold the value: "},
    {added::kCsvNotAFlag, "this cell takes Y or N, not: "},
    {added::kCsvUnknownHeader,
     "no column of the file's DALI table has this header, in any of the languages: "},
    {added::kCsvOtherTable,
     "the file's name says another DALI table than its headers, which are those of: "},
    {added::kCsvMissingColumn, "the file has no column "},
    {added::kCsvTwice, "this is given twice: "},
    {added::kCsvNoCell, "the table has no cell here for the value"},
    {added::kCsvRowNumber, "the row number must be %d, this line's row"},
    {added::kCsvUnclosedQuote, "a value opens a quote that does not close"},
    {added::kCsvNothingWritten, "Nothing was written: the DALI documents are as they were."},
    {added::kPasteRefused, "These values were not pasted, and their cells are as they were:"},
    {added::kPasteRow, "Row %d, "},
    {added::kPasteLocked, "this cell cannot be changed"},
    // block 15: the locks between programs
    {added::kDeviceInUse, "Error! Another program is already working on this device, which takes "
                          "one program at a time. Try again when it has finished: "},
    {added::kConfigurationInUse,
     "Error! Another program is writing or reading this configuration, which takes one writer at "
     "a time. Try again when it has finished: "},
    {added::kLockHeldBy, " - held by "},
    {added::kLockProcess, ", process %d"},
    {added::kLockNotTaken,
     "Error! The lock that keeps other programs away could not be taken, so nothing was done: "},
    {added::kFileEmpty, "Error! This file is empty (0 bytes), so nothing was sent to the device. A "
                        "file that was not copied whole looks like this: "},
    {added::kFileTooLarge,
     "Error! This file is larger than its place in the device's memory and would overwrite what "
     "follows it, so nothing was sent to the device: "},
    {added::kFileSizes, " (%d bytes; the place from its start address to the next one holds %d "
                        "bytes)"},
    {added::kJobInUse,
     "Error! An update started from this program's folder is still running. Its job is not "
     "written again until that update has ended: "},
    {added::kJobBeingWritten,
     "Error! Another program is writing this update job. Try again when it has finished: "},
    {added::kSavedElsewhereOne,
     "Another program has saved or removed this document since this window read it: "},
    {added::kSavedElsewhereMany,
     "Another program has saved or removed these documents since this window read them:"},
    {added::kReplaceSavedOne, "Do you want to replace it with what this window shows? What the "
                              "other program saved will be lost."},
    {added::kReplaceSavedMany, "Do you want to replace them with what this window shows? What the "
                               "other program saved will be lost."},
    {added::kReportRefused,
     "The report was written and says why: this configuration does not pass. Report: "},
    {added::kReportSummary, "Summary"},
    {added::kReportValid, "Passes the checks and builds"},
    {added::kReportPageOf, "Page %d of %d"},
    {added::kReportDeviceGets, "The device gets: "},
    // block 8: update dialog
    {added::kPingNotPermitted,
     "Error! This program may not send a ping: the system lets it open no ICMP socket. To allow "
     "it for every user, run as administrator: sysctl -w net.ipv4.ping_group_range=\"0 "
     "2147483647\" (and add the line net.ipv4.ping_group_range = 0 2147483647 to "
     "/etc/sysctl.conf to keep it)."},
    {added::kJobNotWritten, "Error! The update job could not be written, the device was not "
                            "updated: "},
    {added::kProgramNotStarted, "Error! This program could not be started: "},
    {added::kFirmwareFilesMissing,
     "Error! These firmware files are missing from the folder MASTER, so nothing was sent to "
     "the device: "},
    {added::kMasterFolder, "Folder MASTER: "},
    {added::kChooseConfigurationOnly, "To update only the configuration, choose the option: "},
    {added::kNoRouteToDevice,
     "Device Not Found! The network of this computer cannot reach this address (there is no "
     "route to it; check the address and this computer's network settings): "},
    {added::kPinging, "Pinging the device..."},
    {added::kUpdateRunning, "Update running: its progress is in the updater's window."},
    {added::kUpdaterStillRunning,
     "Error! The updater started before is still running. A new update can start once it has "
     "ended (its window shows the progress)."},
};

} // namespace

// Gives the whole table as a view that owns nothing and copies no entry. The array has static
// storage duration, so the view may be kept for as long as the program runs, and the const element
// type keeps a caller from changing a text. The entries come in the order they are written, which
// is not sorted by block number: the rows of block 8 stand after those of block 15. A position in
// the span therefore says nothing about an entry, and its identifier has to be used to tell which
// text it is.
std::span<const EnglishEntry> addedEntries() {
    // The array converts to the span implicitly and its length comes from the array's type, so a
    // new row is included with no count to adjust. Limits written out inside the texts do not
    // follow the code in that way: kNotAnImage spells out the image sizes, where 10496 for
    // bank.bin is 2048 plus 8448, the sizes of the two ESP32 images, and 2048 is also
    // kParameterBlockSize. A change to such a size leaves the message stating the old number until
    // the text is edited too. The same holds for row 250 in kDaliFunctionsKept and for the 16 MiB
    // in the texts about documents too large.
    return kAdded;
}

} // namespace lang
