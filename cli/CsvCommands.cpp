/*
 * Moves the DALI tables between a configuration's documents and spreadsheet files, in both
 * directions. Export reads both documents under a shared lock, makes the text of each table and
 * writes the files together. Import takes the exclusive lock, reads the spreadsheet files and the
 * documents, applies the tables to the values in memory and writes the documents only if nothing
 * was refused. The string table is filled before the first check that needs its texts, and each
 * helper prints its own reason, so the commands only choose the exit status.
 */
#include "CommandLanguage.h"
#include "Commands.h"
#include "Output.h"

#include "dali/DaliCsv.h"
#include "dali/DaliDocuments.h"
#include "dali/Numbers.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/LockText.h"
#include "lang/StringTable.h"
#include "lang/WorkspaceLanguage.h"
#include "platform/AtomicFile.h"
#include "platform/OwnerLock.h"
#include "platform/Process.h"
#include "util/Document.h"
#include "util/Identity.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kExportUsage =
    "Usage: tessaron-cli export [--language NAME] [--separator ';'|','] CONFIG_DIR OUT_DIR\n";
constexpr const char* kImportUsage = "Usage: tessaron-cli import CONFIG_DIR FILE.csv...\n";

fs::path languageFolder() {
    return platform::executableFolder() / lang::kLanguageFolder;
}

// For paths in messages: made printable and limited in length by kPrintableOutputMax.
std::string shown(const fs::path& path) {
    return util::printable(util::utf8Of(path), util::kPrintableOutputMax);
}

bool isConfigurationFolder(const fs::path& folder, const lang::StringTable& table) {
    // With the error code the test does not throw; a path that cannot be examined counts as no
    // folder and gets the same message.
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        return true;
    }
    cli::err() << table.text(lang::added::kNotAConfigurationFolder) << shown(folder) << '\n';
    return false;
}

// The folder's lock, or nothing after saying why not.
std::optional<platform::OwnerLock> lockFolder(const fs::path& folder, platform::LockMode mode,
                                              const lang::StringTable& table) {
    platform::LockAttempt attempt = platform::lockConfiguration(folder, mode);
    if (attempt.refusal) {
        cli::err() << lang::lockRefusalText(table, *attempt.refusal,
                                            lang::added::kConfigurationInUse, util::utf8Of(folder))
                   << '\n';
        return std::nullopt;
    }
    // Ownership passes to the caller. Both commands keep it in a local until they return, so their
    // reading and writing of the documents fall under one lock.
    return std::move(attempt.lock);
}

// The documents as the dialog reads them, or nothing after saying which cannot be read.
std::unique_ptr<dali::DaliAccessValues> readDocuments(const fs::path& folder,
                                                      const lang::StringTable& table) {
    auto values = std::make_unique<dali::DaliAccessValues>();
    const dali::ReadReport read = dali::readDaliDocuments(
        folder / identity::kDaliAccessFile, folder / identity::kDali2AccessFile, *values);
    if (!read.ok()) {
        // One failure is reported even if both documents have one, the daliAccess one first.
        // Reading dali2Access otherwise relies on a report that is not ok having at least one of
        // the two set.
        cli::err() << util::printableLines(lang::fileErrorText(
                          table, read.daliAccess ? *read.daliAccess : *read.dali2Access))
                   << '\n';
        return nullptr;
    }
    return values;
}

} // namespace

int exportCommand(const std::vector<std::string>& args) {
    std::optional<std::string> language;
    std::optional<char> separator;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Each option counts once and needs a following word. A repeated one, or one that ends the
        // line, fails this test and falls through to the "--" branch, which prints the usage.
        if (a == "--language" && i + 1 < args.size() && !language) {
            language = args[++i];
        } else if (a == "--separator" && i + 1 < args.size() && !separator &&
                   (args[i + 1] == ";" || args[i + 1] == ",")) {
            // The test above let only ";" or "," through, so the word has exactly one character to
            // take.
            separator = args[++i][0];
        } else if (a.rfind("--", 0) == 0) {
            // Only two dashes mark an option here; a word such as "-out" is taken as a path.
            cli::err() << kExportUsage;
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        cli::err() << kExportUsage;
        return 2;
    }
    const fs::path configDir = util::pathFromUtf8(positional[0]);
    const fs::path outDir = util::pathFromUtf8(positional[1]);

    // The headers in the language asked for, English without one.
    lang::StringTable table;
    table.Fill_English_Table();
    std::string name = language.value_or("English");
    // Whether a name was typed is passed along: a typed name must exist in the folder, while the
    // default "English" need not.
    if (!loadCommandLanguage(table, languageFolder(), name, language.has_value())) {
        return 2;
    }
    if (!isConfigurationFolder(configDir, table)) {
        return 2;
    }
    // One whole set: no writer changes a document between the two reads.
    const auto lock = lockFolder(configDir, platform::LockMode::Shared, table);
    // A configuration in use exits 1, apart from the 2 of unreadable or unusable paths, so that a
    // script can tell when trying again may help.
    if (!lock) {
        return 1;
    }
    const auto values = readDocuments(configDir, table);
    if (!values) {
        return 2;
    }
    std::error_code ec;
    // Makes missing parents too, and an existing folder is no error. It comes after the documents
    // are read, so a configuration that cannot be read leaves no new folder behind.
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir, ec)) {
        cli::err() << util::printableLines(lang::fileErrorText(
                          table, util::FileError::writing(util::FileError::Kind::FolderNotMade,
                                                          outDir, ec.message())))
                   << '\n';
        return 2;
    }
    // The texts are made in the order of kTableFiles, so the same index finds the file name for
    // each one below. Nothing is written until all of them exist.
    std::vector<std::string> texts;
    for (const dali::csv::TableFile& f : dali::csv::kTableFiles) {
        texts.push_back(dali::csv::exportTable(f.table, *values, table, separator.value_or(';')));
    }
    std::vector<platform::FileToWrite> files;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        files.push_back({outDir / std::string(dali::csv::kTableFiles[i].fileName), texts[i]});
    }
    if (const auto failed = platform::writeFilesAtomic(files)) {
        cli::err() << util::printableLines(lang::fileErrorText(table, *failed)) << '\n';
        return 2;
    }
    return 0;
}

int importCommand(const std::vector<std::string>& args) {
    // At least the folder and one file are needed. Import has no options, so a word beginning with
    // "--" is a mistake; such a file name can follow a "--", which makes the parser pass it on as
    // "./--name".
    if (args.size() < 2 || std::any_of(args.begin(), args.end(), [](const std::string& a) {
            return a.rfind("--", 0) == 0;
        })) {
        cli::err() << kImportUsage;
        return 2;
    }
    const fs::path configDir = util::pathFromUtf8(args[0]);

    // Messages in the workspace's language, as the configurator shows them; headers in any
    // shipped language.
    const fs::path workspace = platform::executableFolder();
    lang::StringTable table;
    table.Fill_English_Table();
    std::string name = lang::settingsFileLanguage(workspace / lang::kSettingsFile);
    if (const auto unusable = lang::loadLanguage(table, languageFolder(), name)) {
        cli::err() << util::printableLines(lang::fileErrorText(table, *unusable)) << '\n';
        return 2;
    }
    std::vector<std::unique_ptr<lang::StringTable>> shipped;
    // English goes in first and needs no file, so the list of header languages is never empty.
    shipped.push_back(std::make_unique<lang::StringTable>());
    shipped.back()->Fill_English_Table();
    std::error_code ec;
    std::vector<fs::path> languageFiles;
    // A folder that is missing or cannot be listed sets ec and ends the loop without an exception;
    // import then goes on with the languages found so far.
    for (fs::directory_iterator it(languageFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".lng" && it->is_regular_file(ec)) {
            languageFiles.push_back(it->path());
        }
    }
    // A directory is listed in no fixed order; sorting gives importTables the languages in the
    // same order on each run.
    std::sort(languageFiles.begin(), languageFiles.end());
    for (const fs::path& file : languageFiles) {
        auto t = std::make_unique<lang::StringTable>();
        // The file is loaded over a full English table, so texts it does not give remain English.
        t->Fill_English_Table();
        if (t->Load_Language_File(file)) { // one that cannot be read names no headers
            shipped.push_back(std::move(t));
        }
    }
    // These pointers do not own the tables. shipped does, so it must stay alive and unchanged
    // until importTables has returned.
    std::vector<const lang::StringTable*> languages;
    for (const auto& t : shipped) {
        languages.push_back(t.get());
    }

    if (!isConfigurationFolder(configDir, table)) {
        return 2;
    }
    // Exclusive and held from before the documents are read until they are written, so that no
    // other holder of the lock can change them in between and have its change overwritten.
    const auto lock = lockFolder(configDir, platform::LockMode::Exclusive, table);
    if (!lock) {
        return 1;
    }
    std::vector<dali::csv::ImportFile> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        dali::csv::ImportFile file{args[i], {}};
        if (const auto failed = util::readFile(util::pathFromUtf8(args[i]), file.bytes)) {
            cli::err() << util::printableLines(lang::fileErrorText(table, *failed)) << '\n';
            return 2;
        }
        files.push_back(std::move(file));
    }
    const auto values = readDocuments(configDir, table);
    if (!values) {
        return 2;
    }
    // The tables are applied to values in memory only. Returning on a refusal therefore leaves the
    // documents on disk as they were, even if other rows were accepted.
    const std::vector<dali::csv::Refusal> refusals =
        dali::csv::importTables(files, languages, table, dali::Get_Decimal_Separator(), *values);
    if (!refusals.empty()) {
        // All refusals are listed, so the user can correct the files in one pass.
        for (const dali::csv::Refusal& r : refusals) {
            cli::err() << dali::csv::refusalText(table, r) << '\n';
        }
        cli::err() << table.text(lang::added::kCsvNothingWritten) << '\n';
        return 1;
    }
    const dali::WriteReport report = dali::writeDaliDocuments(
        configDir / identity::kDaliAccessFile, configDir / identity::kDali2AccessFile, *values);
    if (!report.ok()) {
        cli::err() << util::printableLines(dali::writeErrorText(table, report)) << '\n';
        return 2;
    }
    return 0;
}

} // namespace cli
