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
inline constexpr int kLinkNotOpened = 44;
// configuration images (Update Device UDP, tessaron-cli build and decode) and the file
// errors of every document
inline constexpr int kDocumentNotWellFormed = 50;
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
inline constexpr int kBinNotAFolder = 96;
// tessaron-cli
inline constexpr int kOutputNotWritten = 97;
// block 3: the buttons of every message box (they follow the language like the rest)
inline constexpr int kMessageYes = 322;
inline constexpr int kMessageNo = 323;
inline constexpr int kMessageOk = 324;
// blocks 4, 5: Set Communication
inline constexpr int kParGenNotSaved = 491;
inline constexpr int kParGenDefaultsShown = 492;
inline constexpr int kParGenReplaceUnreadable = 493;
inline constexpr int kParGenReplaceQuestion = 494;
inline constexpr int kParGenDocumentTooLarge = 495;
// block 7: DALI Access dialog (780-789 for the documents and checks)
inline constexpr int kDaliFunctionsKept = 780;
inline constexpr int kDaliDocumentNotSaved = 782;
inline constexpr int kDaliFirstSavedOnly = 783;
inline constexpr int kConfigurationFolderMissing = 784;
inline constexpr int kDaliBrightnessRange = 785;
inline constexpr int kDaliExitUnsaved = 786;
inline constexpr int kDaliReplaceUnreadable = 787;
inline constexpr int kDaliReplaceQuestion = 788;
inline constexpr int kDaliDocumentTooLarge = 789;
// block 15 (no window owns it): the as-built report of tessaron-cli report
inline constexpr int kReportTitle = 1500;
inline constexpr int kReportConfiguration = 1501;
inline constexpr int kReportDateTime = 1502;
inline constexpr int kReportProgram = 1503;
inline constexpr int kReportVersion = 1504;
inline constexpr int kReportImages = 1505;
inline constexpr int kReportFile = 1506;
inline constexpr int kReportSize = 1507;
inline constexpr int kReportChecksum = 1508;
inline constexpr int kReportSha256 = 1509;
inline constexpr int kReportCommunication = 1510;
inline constexpr int kReportDevices = 1511;
inline constexpr int kReportRules = 1512;
inline constexpr int kReportFunctions = 1513;
inline constexpr int kReportNone = 1514;
inline constexpr int kReportNotValid = 1515;
inline constexpr int kReportNoImages = 1516;
inline constexpr int kReportNotRead = 1517;
inline constexpr int kReportLanguage = 1518;
inline constexpr int kReportNoLanguage = 1520;
inline constexpr int kReportNotWritten = 1521;
inline constexpr int kReportUnknownForm = 1522;
inline constexpr int kReportPdfFailed = 1523;
inline constexpr int kReportRefused = 1524;
inline constexpr int kReportSummary = 1525;
inline constexpr int kReportValid = 1526;
inline constexpr int kReportPageOf = 1527;
inline constexpr int kReportDeviceGets = 1528;
// block 15, 1560-1574: the DALI tables as spreadsheet files (tessaron-cli export and import)
// and pasted from a spreadsheet into DALI Access
inline constexpr int kCsvLineColumn = 1560;
inline constexpr int kCsvLine = 1561;
inline constexpr int kCsvNotInList = 1562;
inline constexpr int kCsvNotAFlag = 1563;
inline constexpr int kCsvUnknownHeader = 1564;
inline constexpr int kCsvOtherTable = 1565;
inline constexpr int kCsvMissingColumn = 1566;
inline constexpr int kCsvTwice = 1567;
inline constexpr int kCsvNoCell = 1568;
inline constexpr int kCsvRowNumber = 1569;
inline constexpr int kCsvUnclosedQuote = 1570;
inline constexpr int kCsvNothingWritten = 1571;
inline constexpr int kPasteRefused = 1572;
inline constexpr int kPasteRow = 1573;
inline constexpr int kPasteLocked = 1574;
// block 15, 1575-1589: the locks between programs (one updater per device, one writer per
// configuration folder)
inline constexpr int kDeviceInUse = 1575;
inline constexpr int kConfigurationInUse = 1576;
inline constexpr int kLockHeldBy = 1577;
inline constexpr int kLockProcess = 1578;
inline constexpr int kLockNotTaken = 1579;
inline constexpr int kFileEmpty = 1580;
inline constexpr int kFileTooLarge = 1581;
inline constexpr int kFileSizes = 1582;
inline constexpr int kJobInUse = 1583;
inline constexpr int kJobBeingWritten = 1584;
// block 15, 1590-1594: a dialog's documents saved by another program since the dialog read them
inline constexpr int kSavedElsewhereOne = 1590;
inline constexpr int kSavedElsewhereMany = 1591;
inline constexpr int kReplaceSavedOne = 1592;
inline constexpr int kReplaceSavedMany = 1593;
// block 8: update dialog (840-849)
inline constexpr int kPingNotPermitted = 840;
inline constexpr int kJobNotWritten = 841;
inline constexpr int kProgramNotStarted = 842;
inline constexpr int kFirmwareFilesMissing = 843;
inline constexpr int kMasterFolder = 844;
inline constexpr int kChooseConfigurationOnly = 845;
inline constexpr int kNoRouteToDevice = 846;
inline constexpr int kPinging = 847;
inline constexpr int kUpdateRunning = 848;
inline constexpr int kUpdaterStillRunning = 849;
} // namespace added

} // namespace lang
