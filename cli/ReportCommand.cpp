/*
 * Turns a configuration folder into one HTML or PDF file and returns the exit status.
 * reportCommand settles the arguments, the language, the folder and the output form first, then
 * reads a snapshot, builds the report and renders it to bytes in memory. The file is written only
 * once all the bytes exist. The report's own problems are looked at after that, so a configuration
 * that does not pass still gets its file.
 */
#include "ReportCommand.h"
#include "CommandLanguage.h"
#include "Output.h"

#include "dali/DaliChecks.h"
#include "dali/Numbers.h"
#include "image/ConfigurationSnapshot.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/StringTable.h"
#include "lang/WorkspaceLanguage.h"
#include "platform/AtomicFile.h"
#include "platform/LocalTime.h"
#include "platform/Module.h"
#include "platform/Process.h"
#include "report/Report.h"
#include "report/ReportHtml.h"
#include "report/pdf/ReportPdf.h"
#include "util/Convert.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace cli {

namespace {

// The PDF, from the module beside the program (loaded only now, see ReportPdf.h).
util::Expected<std::string> writePdf(const report::Report& r) {
    const util::Expected<void*> entry = platform::moduleFunction(
        platform::executableFolder() / report::pdf::kModuleFile, report::pdf::kModuleEntry);
    if (!entry) {
        return entry.failure();
    }
    // Starts as a failure, so a module that returns without filling it in is reported as an error
    // and not taken for a PDF.
    util::Expected<std::string> pdf = util::Failure{"the PDF module gave no answer"};
    // The entry comes as an untyped pointer, so the compiler cannot check this call: the module's
    // function must have exactly the type ReportPdfFn, and a change of that type needs the program
    // and the module built together.
    reinterpret_cast<report::pdf::ReportPdfFn> (*entry)(r, &pdf);
    return pdf;
}

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: tessaron-cli report [--language NAME] CONFIG_DIR OUT.html|OUT.pdf\n";

struct Arguments {
    std::optional<std::string> language;
    fs::path configDir;
    fs::path out;
};

// Returns nothing when the usage text is due. Reading starts at argv[0], so the caller must pass
// only the words after the command's name.
std::optional<Arguments> parse(int argc, char* argv[]) {
    Arguments a;
    std::vector<std::string> positional;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // A second "--language", or one that is the last word, fails this test and is refused by
        // the branch below. The word after an accepted one is taken as the name whatever it looks
        // like.
        if (arg == "--language" && i + 1 < argc && !a.language) {
            a.language = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        return std::nullopt;
    }
    a.configDir = util::pathFromUtf8(positional[0]);
    a.out = util::pathFromUtf8(positional[1]);
    return a;
}

std::string shown(const fs::path& path) {
    return util::printable(util::utf8Of(path), util::kPrintableOutputMax);
}

std::string localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local = platform::localTime(now);
    char buf[64];
    // strftime returns the length without the closing zero, or 0 if the text did not fit, and buf
    // is then unspecified; building the string from n gives an empty text in that case. The format
    // needs 25 characters for a four-digit year.
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %z", &local);
    return std::string(buf, n);
}

enum class Form { Html, Pdf };

// Only the last extension counts, in any case: "a.PDF" is Pdf, "a.pdf.html" is Html, and a name
// without an extension gives nothing.
std::optional<Form> formOf(const fs::path& out) {
    const std::string ext = util::toLowerAscii(util::utf8Of(out.extension()));
    if (ext == ".html" || ext == ".htm") {
        return Form::Html;
    }
    if (ext == ".pdf") {
        return Form::Pdf;
    }
    return std::nullopt;
}

} // namespace

int reportCommand(int argc, char* argv[]) {
    const std::optional<Arguments> args = parse(argc, argv);
    if (!args) {
        cli::err() << kUsage;
        return 2;
    }

    // The workspace is the folder of the executable, as for the configurator itself.
    const fs::path workspace = platform::executableFolder();
    const fs::path languageDir = workspace / lang::kLanguageFolder;
    lang::StringTable table;
    table.Fill_English_Table();
    // A language named on the command line wins over the one in the settings file. Whether it was
    // named is passed on separately, since the name alone no longer tells.
    std::string language = args->language
                               ? *args->language
                               : lang::settingsFileLanguage(workspace / lang::kSettingsFile);
    if (!loadCommandLanguage(table, languageDir, language, args->language.has_value())) {
        return 2;
    }

    std::error_code ec;
    // With an error code the test does not throw: a folder that cannot be looked at gives false
    // and the same message as a missing one.
    if (!fs::is_directory(args->configDir, ec)) {
        cli::err() << table.text(lang::added::kNotAConfigurationFolder) << shown(args->configDir)
                   << '\n';
        return 2;
    }
    const std::optional<Form> form = formOf(args->out);
    if (!form) {
        cli::err() << table.text(lang::added::kReportUnknownForm) << shown(args->out) << '\n';
        return 2;
    }

    // The report describes one whole set, read once under the folder's lock.
    const image::SnapshotRead read = image::readConfiguration(args->configDir);
    if (!read.snapshot) {
        cli::err() << util::printableLines(read.message(table)) << '\n';
        return 1;
    }
    // buildReport is given the folder and not the snapshot, so this scope has to be open before
    // the call for the report to be tied to the set just read. It is an optional so that it can
    // end right after the build, while r lives on.
    std::optional<util::HeldDocumentsScope> held;
    held.emplace(read.snapshot->documents());
    const report::Report r = report::buildReport(
        args->configDir, table, {localTime(), language, dali::Get_Decimal_Separator()});
    held.reset();
    std::string bytes;
    if (*form == Form::Html) {
        bytes = report::reportHtml(r);
    } else if (util::Expected<std::string> pdf = writePdf(r)) {
        bytes = std::move(*pdf);
    } else {
        // pdf was declared in the condition above and is still in scope here, where it holds the
        // failure.
        cli::err() << table.text(lang::added::kReportPdfFailed)
                   << util::printable(pdf.failure().reason, util::kPrintableOutputMax) << '\n';
        return 2;
    }
    if (const auto failed = platform::writeFileAtomic(args->out, bytes)) {
        cli::err() << table.text(lang::added::kReportNotWritten) << shown(args->out)
                   << table.text(lang::added::kReasonSeparator) << failed->reason << '\n';
        return 2;
    }
    // Values that reach the device as another list item: said beside the report.
    for (const std::string& line : dali::unlistedValueLines(args->configDir)) {
        cli::err() << "Warning: " << util::printableLines(line) << '\n';
    }
    // The file is already in place here; status 1 tells the caller that it states problems.
    if (!r.valid()) {
        cli::err() << table.text(lang::added::kReportRefused) << shown(args->out) << '\n';
        for (const std::string& p : r.problems) {
            cli::err() << util::printableLines(p) << '\n';
        }
        return 1;
    }
    return 0;
}

} // namespace cli
