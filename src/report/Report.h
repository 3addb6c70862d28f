#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lang {
class StringTable;
}

// The as-built report of a configuration: what each gateway was configured with, tied to its
// images by their sizes, checksums and SHA-256. A plain value model of texts in the chosen
// language, written out as HTML (ReportHtml.h) or PDF (report/pdf/).
namespace report {

// Rows of cells; with a header row, or label / value pairs without one.
struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    int digestColumn = -1; // a column of digests: a fixed-width font, never broken
};

// A sub-heading (may be empty) and its table; `empty` is shown instead of a table with no rows.
struct Part {
    std::string heading;
    Table table;
    std::string empty;
};

struct Section {
    std::string heading;
    std::vector<Part> parts;
};

struct Report {
    std::string title;
    // What the checks of the dialogs and the build refuse, in words; empty when it all passes.
    std::string problemsHeading;
    std::vector<std::string> problems;
    std::vector<Section> sections; // the title block first
    bool valid() const { return problems.empty(); }
};

// What the report is made from besides the configuration's documents.
struct ReportContext {
    std::string when;            // the date and time of the report
    std::string language;        // the name of the language the texts are in
    char decimalSeparator = ','; // the regional one, as the build and the checks read numbers
};

// Reads the documents of `configDir` as the dialogs and the image compiler do, runs the
// dialogs' checks and the build (writing nothing), and gives the report in the texts of
// `table`. A document that cannot be read, a failed check and a refused build are all among
// the problems; the rest of the report is still made.
Report buildReport(const std::filesystem::path& configDir, const lang::StringTable& table,
                   const ReportContext& context);

// A text from a document or a language file made safe to show: control characters (but the
// line break) as \xHH, and so every byte of text that is not well-formed UTF-8 above 0x7F.
std::string displayText(std::string_view text);

} // namespace report
