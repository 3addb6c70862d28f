#pragma once

#include <cstddef>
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

// A cell whose value the device does not take as the dialog shows it: the report shows the
// value, marked, and what the device gets instead. `row` counts the rows without the header.
struct CellNote {
    std::size_t row = 0;
    std::size_t column = 0;
    std::string deviceGets;
};

// Rows of cells; with a header row, or label / value pairs without one.
struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    int digestColumn = -1; // a column of digests: a fixed-width font, never broken
    std::vector<CellNote> notes;

    // The note on one cell, or null.
    const CellNote* noteAt(std::size_t row, std::size_t column) const;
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
    std::string configuration; // its name, on every page
    std::string pageOfPages;   // "Page %d of %d": the page and how many there are
    std::string deviceGets;    // put before what the device gets, in a cell's note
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

// A text from a document or a language file made safe to show: the C0 controls (but the line
// break) and DEL as \xHH, the C1 controls and the non-characters as \uHHHH (\UHHHHHHHH above
// the first plane), and every byte above 0x7F of a text that is not well-formed UTF-8 as \xHH.
std::string displayText(std::string_view text);

// "Page %d of %d" with the two numbers in.
std::string pageOfPages(const Report& report, int page, int pages);

} // namespace report
