/*
 * Writes the DALI tables as separated text for a spreadsheet and reads such files back into the
 * same values. Both directions go through a grid: gridOf puts the values in, cellText gives the
 * texts of an export, and enterText judges those of an import by the rules of the cell's editor.
 * An import settles each file's table from its header, fills functions before rules, then checks
 * the result as a whole. Each stage starts only when the earlier ones refused nothing. Refusals
 * gather in one list with file, line and column, so many cells can be mended at once.
 */
#include "dali/DaliCsv.h"

#include "dali/DaliChecks.h"
#include "dali/DaliGrids.h"
#include "dali/DaliVocabulary.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "util/Convert.h"
#include "util/Csv.h"
#include "util/Identity.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace dali::csv {

namespace {

// Lets a spreadsheet program recognise the export as UTF-8; without it some take the bytes for a
// local code page.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kLineEnd = "\r\n";

const TableFile& fileOf(DaliTable table) {
    for (const TableFile& f : kTableFiles) {
        if (f.table == table) {
            return f;
        }
    }
    return kTableFiles[0];
}

// A grid of the table holding `values`, its headers in the language of `texts`.
Grid gridOf(DaliTable table, const DaliAccessValues& values, const lang::StringTable& texts) {
    // Passing default values gives a grid that serves only for its columns and headers, as the
    // importer does in several places.
    Grid grid;
    switch (table) {
    case DaliTable::Devices:
        grid = makeDeviceGrid();
        putDevices(values.devices, grid);
        setDeviceGridTexts(grid, texts);
        break;
    case DaliTable::Functions:
        grid = makeFunctionsGrid();
        putFunctions(values.functions, grid);
        setFunctionsGridTexts(grid, texts);
        break;
    case DaliTable::Rules:
        grid = makeRulesGrid();
        putRules(values.rules, grid);
        setRulesGridTexts(grid, texts);
        break;
    }
    return grid;
}

void takeInto(DaliTable table, const Grid& grid, DaliAccessValues& values) {
    switch (table) {
    case DaliTable::Devices:
        values.devices = takeDevices(grid);
        break;
    case DaliTable::Functions:
        values.functions = takeFunctions(grid);
        break;
    case DaliTable::Rules:
        values.rules = takeRules(grid);
        break;
    }
}

// A row as the table starts it: blank, a rule's check box ticked, a device's defaults.
bool holdsAnything(DaliTable table, const Grid& grid, int row) {
    for (int c = 1; c < grid.colCount(); ++c) {
        const std::string text = cellText(grid, row, c);
        // An unticked box makes a rule count as filled, while in any other table a ticked one
        // does.
        const bool empty = grid.column(c).editor == Editor::CheckBox
                               ? text == (table == DaliTable::Rules ? vocab::kYes : vocab::kNo)
                               : text.empty();
        if (!empty) {
            return true;
        }
    }
    return false;
}

int exportedRows(DaliTable table, const Grid& grid) {
    // Devices go out in full. The other tables stop at the last row that holds anything, with
    // blank rows in between included, so that the order of lines still gives the row number: rows
    // 1 and 4 filled give four lines after the header.
    if (table == DaliTable::Devices) {
        return grid.rowCount() - 1;
    }
    int last = 0;
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (holdsAnything(table, grid, r)) {
            last = r;
        }
    }
    return last;
}

// The number a row label ends in: "12" for rule 12, "DALI ID Device 5" for device 5.
std::optional<int> trailingNumber(std::string_view label) {
    const std::string_view t = util::trimmedView(label);
    std::size_t start = t.size();
    // Steps back over the final digits: "DALI ID Device 12" leaves "12", while "Rule 3b" leaves
    // nothing and yields no number.
    while (start > 0 && t[start - 1] >= '0' && t[start - 1] <= '9') {
        --start;
    }
    if (start == t.size()) {
        return std::nullopt;
    }
    return util::parseInt(t.substr(start));
}

// Drops the folders but keeps the extension, in lower case for the comparison with fileName in
// kTableFiles.
std::string stemOf(const std::string& name) {
    return util::toLowerAscii(util::utf8Of(util::pathFromUtf8(name).filename()));
}

// One file read as far as its header: the table it is for and where each column goes.
struct Sheet {
    std::size_t file = 0;
    DaliTable table = DaliTable::Devices;
    std::vector<util::csv::Record> records; // after the header
    std::vector<int> columnOf;              // grid column of each file column; -1: ignored
    std::map<int, int> fileColumnOf;        // and back, from 1
    // Entry 0 belongs to table row 1; check uses it to turn a failed row into a file line.
    std::vector<int> lineOfRow;             // the file line of each table row filled
};

// Carries one import from files to values. It keeps references to the files and texts, which must
// outlive it, and gathers refusals without ever clearing them, so one object serves one run.
class Importer {
public:
    Importer(const std::vector<ImportFile>& files,
             const std::vector<const lang::StringTable*>& languages, const lang::StringTable& texts)
        : m_files(files), m_texts(texts) {
        // Headers are collected in every language passed in, so a file with headers in any of them
        // is understood. The outer index is the table's enum value, which ties the arrays of three
        // here and in readHeader to the three tables.
        for (const TableFile& f : kTableFiles) {
            auto& headers = m_headers[static_cast<std::size_t>(f.table)];
            headers.resize(languages.size());
            for (std::size_t l = 0; l < languages.size(); ++l) {
                const Grid grid = gridOf(f.table, DaliAccessValues{}, *languages[l]);
                for (int c = 0; c < grid.colCount(); ++c) {
                    headers[l].push_back(util::trimmed(grid.text(0, c)));
                }
            }
        }
    }

    std::vector<Refusal> run(char decimalSeparator, DaliAccessValues& values) {
        std::vector<Sheet> sheets;
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            // A file with a bad header yields no sheet, but the remaining files are still read so
            // that their refusals are listed too.
            if (auto sheet = readHeader(i)) {
                sheets.push_back(std::move(*sheet));
            }
        }
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (sheets[j].table == sheets[i].table) {
                    refuse(sheets[i].file, 1, 0,
                           m_texts.text(lang::added::kCsvTwice) + caption(sheets[i].table));
                }
            }
        }
        // Nothing has been written to values up to here.
        if (!m_refusals.empty()) {
            return m_refusals;
        }
        // The functions first: the rules' Function list is made from them.
        std::sort(sheets.begin(), sheets.end(),
                  [](const Sheet& a, const Sheet& b) { return order(a.table) < order(b.table); });
        for (Sheet& sheet : sheets) {
            fill(sheet, values);
        }
        // fill has stored its tables by now even if it refused cells, so values is fit for use
        // only when the returned list is empty.
        if (!m_refusals.empty()) {
            return m_refusals;
        }
        check(sheets, decimalSeparator, values);
        return m_refusals;
    }

private:
    static int order(DaliTable table) {
        // The place in kTableFiles is the order of filling, so Functions has to stand before Rules
        // there.
        for (std::size_t i = 0; i < kTableFiles.size(); ++i) {
            if (kTableFiles[i].table == table) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }

    std::string caption(DaliTable table) const { return m_texts.text(fileOf(table).caption); }

    // line and column count from 1; 0 means that there is none, and refusalText then leaves it
    // out.
    void refuse(std::size_t file, int line, int column, std::string reason) {
        m_refusals.push_back({m_files[file].name, line, column, std::move(reason)});
    }

    // The columns of the tables whose header is `header` in some language, the first language
    // that has it first.
    std::vector<std::pair<DaliTable, int>> columnsNamed(const std::string& header) const {
        // One header can belong to several tables, so all matches are returned. The same column
        // found again in another language is added once.
        std::vector<std::pair<DaliTable, int>> found;
        for (const TableFile& f : kTableFiles) {
            const auto& languages = m_headers[static_cast<std::size_t>(f.table)];
            for (const auto& headers : languages) {
                for (std::size_t c = 0; c < headers.size(); ++c) {
                    if (util::equalsIgnoreAsciiCase(headers[c], header)) {
                        const std::pair<DaliTable, int> at{f.table, static_cast<int>(c)};
                        if (std::find(found.begin(), found.end(), at) == found.end()) {
                            found.push_back(at);
                        }
                    }
                }
            }
        }
        return found;
    }

    std::optional<Sheet> readHeader(std::size_t index) {
        const std::string text = lang::decodeLanguageFile(m_files[index].bytes);
        util::csv::Parsed parsed = util::csv::parse(text, util::csv::detectSeparator(text));
        // With a quote left open the limits of the cells after it are unknown, so the file is
        // given up with the line reported.
        if (parsed.unclosedLine > 0) {
            refuse(index, parsed.unclosedLine, 0, m_texts.text(lang::added::kCsvUnclosedQuote));
            return std::nullopt;
        }
        if (parsed.records.empty()) {
            refuse(index, 1, 0, util::trimmed(m_texts.text(lang::added::kCsvMissingColumn)));
            return std::nullopt;
        }
        const util::csv::Record header = std::move(parsed.records.front());
        Sheet sheet;
        sheet.file = index;
        sheet.records.assign(std::make_move_iterator(parsed.records.begin() + 1),
                             std::make_move_iterator(parsed.records.end()));

        // The table: the one most headers name; on a tie the one the file's name says.
        std::vector<std::vector<std::pair<DaliTable, int>>> named;
        std::array<int, 3> votes{};
        for (const std::string& h : header.fields) {
            named.push_back(columnsNamed(util::trimmed(h)));
            // A header votes at most once per table, even when it matches two columns of it.
            std::array<bool, 3> counted{};
            for (const auto& [table, col] : named.back()) {
                counted[static_cast<std::size_t>(table)] = true;
            }
            for (std::size_t t = 0; t < 3; ++t) {
                votes[t] += counted[t] ? 1 : 0;
            }
        }
        std::optional<DaliTable> byName;
        for (const TableFile& f : kTableFiles) {
            if (stemOf(m_files[index].name) == f.fileName) {
                byName = f.table;
            }
        }
        // Starting at -1 lets the first table win even without votes, so sheet.table is always
        // settled. With votes of 3 and 3, the later table replaces the earlier only when the
        // file's name is its own.
        int best = -1;
        for (const TableFile& f : kTableFiles) {
            const int v = votes[static_cast<std::size_t>(f.table)];
            if (v > best || (v == best && byName == f.table)) {
                best = v;
                sheet.table = f.table;
            }
        }
        // The list may already hold refusals of earlier files; only growth from here on rejects
        // this one.
        const std::size_t before = m_refusals.size();
        if (byName && *byName != sheet.table && best > 0) {
            refuse(index, header.line, 0,
                   m_texts.text(lang::added::kCsvOtherTable) + caption(sheet.table));
        }
        const Grid layout = gridOf(sheet.table, DaliAccessValues{}, m_texts);
        // Each header adds exactly one entry to columnOf, refused ones as -1, because fill looks
        // the column up by the position of the field.
        for (std::size_t k = 0; k < header.fields.size(); ++k) {
            const int fileColumn = static_cast<int>(k) + 1;
            const std::string h = util::trimmed(header.fields[k]);
            int column = -1;
            for (const auto& [table, col] : named[k]) {
                if (table == sheet.table && column < 0) {
                    column = col;
                }
            }
            // A blank header passes only when no record has text below it; otherwise it falls
            // through and is refused as unknown.
            if (column < 0 && h.empty() && blankColumn(sheet, k)) {
                sheet.columnOf.push_back(-1); // a spreadsheet's trailing separator
                continue;
            }
            if (column < 0) {
                std::string reason = m_texts.text(lang::added::kCsvUnknownHeader) +
                                     util::printable(h, util::kPrintableMax);
                if (!named[k].empty()) {
                    reason += " (" + caption(named[k].front().first) + ")";
                }
                refuse(index, header.line, fileColumn, std::move(reason));
                sheet.columnOf.push_back(-1);
                continue;
            }
            if (sheet.fileColumnOf.count(column) != 0) {
                refuse(index, header.line, fileColumn,
                       m_texts.text(lang::added::kCsvTwice) + layout.text(0, column));
                sheet.columnOf.push_back(-1);
                continue;
            }
            sheet.columnOf.push_back(column);
            sheet.fileColumnOf[column] = fileColumn;
        }
        // Every column but the row labels: a missing one would leave its cells to guesswork.
        for (int c = 1; c < layout.colCount(); ++c) {
            if (sheet.fileColumnOf.count(c) == 0) {
                refuse(index, header.line, 0,
                       m_texts.text(lang::added::kCsvMissingColumn) + layout.text(0, c));
            }
        }
        if (m_refusals.size() != before) {
            return std::nullopt;
        }
        return sheet;
    }

    static bool blankColumn(const Sheet& sheet, std::size_t k) {
        for (const util::csv::Record& r : sheet.records) {
            if (k < r.fields.size() && !util::trimmedView(r.fields[k]).empty()) {
                return false;
            }
        }
        return true;
    }

    void fill(Sheet& sheet, DaliAccessValues& values) {
        // The grid starts with the current values, so a cell whose text equals the one shown stays
        // as it was, even if its editor would not offer that text.
        Grid grid = gridOf(sheet.table, values, m_texts);
        // Made from the functions in values, which at this point already hold those of an imported
        // Functions file.
        const std::vector<std::string> functionList =
            sheet.table == DaliTable::Rules
                ? Compile_Function(gridOf(DaliTable::Functions, values, m_texts))
                : std::vector<std::string>{};
        const int rows = grid.rowCount() - 1;
        std::vector<std::string> cells(static_cast<std::size_t>(grid.colCount()));
        for (std::size_t i = 0; i < sheet.records.size(); ++i) {
            const util::csv::Record& record = sheet.records[i];
            const int row = static_cast<int>(i) + 1;
            if (row > rows) {
                refuse(sheet.file, record.line, 0, m_texts.text(lang::added::kCsvNoCell));
                break;
            }
            sheet.lineOfRow.push_back(record.line);
            // The cells a short record lacks are entered as empty texts; without this they would
            // repeat those of the record before.
            std::fill(cells.begin(), cells.end(), std::string());
            for (std::size_t k = 0; k < record.fields.size(); ++k) {
                const int fileColumn = static_cast<int>(k) + 1;
                // Fields past the header or under an ignored column have no cell: blank ones pass,
                // others are refused.
                const int column = k < sheet.columnOf.size() ? sheet.columnOf[k] : -1;
                if (column < 0) {
                    if (!util::trimmedView(record.fields[k]).empty()) {
                        refuse(sheet.file, record.line, fileColumn,
                               m_texts.text(lang::added::kCsvNoCell));
                    }
                    continue;
                }
                cells[static_cast<std::size_t>(column)] = util::csv::unprotect(record.fields[k]);
            }
            // The row label, where given, must be this row's: a file sorted in a spreadsheet
            // would otherwise renumber the functions that rules and functions point at.
            if (const auto at = sheet.fileColumnOf.find(0); at != sheet.fileColumnOf.end()) {
                const std::string& label = cells[0];
                // Device labels count from 0, so row 6 must be labelled "DALI ID Device 5"; the
                // other tables count from 1. A label that does not end in a number never matches,
                // while a blank one is accepted.
                const int number = sheet.table == DaliTable::Devices ? row - 1 : row;
                if (!util::trimmedView(label).empty() && trailingNumber(label) != number) {
                    refuse(sheet.file, record.line, at->second,
                           lang::formatMessage(m_texts.text(lang::added::kCsvRowNumber), {number}));
                }
            }
            // In column order, as a row is filled from left to right: Dev/Sen before Type.
            for (int c = 1; c < grid.colCount(); ++c) {
                const std::string& text = cells[static_cast<std::size_t>(c)];
                const CellRefusal refusal =
                    enterText(grid, sheet.table, row, c, text, functionList);
                if (refusal != CellRefusal::None) {
                    // A locked cell is reported with the list reason too. The lookup below finds
                    // an entry for each column, since readHeader turned away files lacking one.
                    const int reason = refusal == CellRefusal::NotAFlag
                                           ? lang::added::kCsvNotAFlag
                                           : lang::added::kCsvNotInList;
                    refuse(sheet.file, record.line, sheet.fileColumnOf[c],
                           m_texts.text(reason) + util::printable(text, util::kPrintableMax));
                }
            }
        }
        // Refused cells go back with their former content, as enterText left them alone.
        takeInto(sheet.table, grid, values);
        // The file is the whole table: the rows after its last are empty.
        const std::size_t given = sheet.records.size();
        // With 3 records, index 3 onward is reset, which removes rows that were in values before
        // the import. The min keeps the start within the table when more records came than it has
        // rows.
        switch (sheet.table) {
        case DaliTable::Devices:
            std::fill(values.devices.begin() +
                          static_cast<std::ptrdiff_t>(std::min(given, values.devices.size())),
                      values.devices.end(), DeviceRow{});
            break;
        case DaliTable::Functions:
            std::fill(values.functions.begin() +
                          static_cast<std::ptrdiff_t>(std::min(given, values.functions.size())),
                      values.functions.end(), FunctionRow{});
            break;
        case DaliTable::Rules:
            std::fill(values.rules.begin() +
                          static_cast<std::ptrdiff_t>(std::min(given, values.rules.size())),
                      values.rules.end(), RuleRow{});
            break;
        }
    }

    // The dialog's checks on OK; a failure is named at the file's cell when a file gave it.
    void check(const std::vector<Sheet>& sheets, char decimalSeparator,
               const DaliAccessValues& values) {
        std::optional<CheckedCell> cell;
        std::string reason;
        // The document's size is looked at only after the tables pass the checks, and at most one
        // refusal comes from here.
        if (const auto failure = Controllo_dati(values.functions, values.rules, decimalSeparator)) {
            cell = failingCell(*failure);
            reason = lang::messageText(m_texts, *failure);
        } else if (const auto large = oversizeCell(values.functions, values.rules)) {
            cell = large;
            const Grid layout = gridOf(large->functions ? DaliTable::Functions : DaliTable::Rules,
                                       DaliAccessValues{}, m_texts);
            reason = lang::formatMessage(m_texts.text(lang::added::kDaliDocumentTooLarge),
                                         {large->row}) +
                     layout.text(0, large->column);
        } else {
            return;
        }
        if (cell) {
            const DaliTable table = cell->functions ? DaliTable::Functions : DaliTable::Rules;
            for (const Sheet& sheet : sheets) {
                if (sheet.table != table) {
                    continue;
                }
                const auto column = sheet.fileColumnOf.find(cell->column);
                // Row 4 of the grid takes its line from lineOfRow[3]. Rows beyond the file's
                // records, and tables that were not imported, fall through to the document's name.
                if (cell->row >= 1 && cell->row <= static_cast<int>(sheet.lineOfRow.size()) &&
                    column != sheet.fileColumnOf.end()) {
                    refuse(sheet.file, sheet.lineOfRow[static_cast<std::size_t>(cell->row - 1)],
                           column->second, reason);
                    return;
                }
            }
        }
        // A row no file gave: the document it stands in.
        m_refusals.push_back({identity::kDali2AccessFile, 0, 0, reason});
    }

    const std::vector<ImportFile>& m_files;
    const lang::StringTable& m_texts;
    // Per table, per language, the header of each grid column.
    std::array<std::vector<std::vector<std::string>>, 3> m_headers;
    std::vector<Refusal> m_refusals;
};

} // namespace

std::string exportTable(DaliTable table, const DaliAccessValues& values,
                        const lang::StringTable& headers, char separator) {
    const Grid grid = gridOf(table, values, headers);
    std::string out = kByteOrderMark;
    // Row 0 goes through the same steps as the data, since cellText gives header texts unchanged.
    // Check boxes come out as Y or N, the form enterText takes back.
    const auto line = [&](int row) {
        for (int c = 0; c < grid.colCount(); ++c) {
            if (c > 0) {
                out += separator;
            }
            out += util::csv::field(cellText(grid, row, c), separator);
        }
        out += kLineEnd;
    };
    line(0);
    const int rows = exportedRows(table, grid);
    for (int r = 1; r <= rows; ++r) {
        line(r);
    }
    return out;
}

// values goes in with the current tables: those no file is given for stay as they are and still
// take part in the final checks.
std::vector<Refusal> importTables(const std::vector<ImportFile>& files,
                                  const std::vector<const lang::StringTable*>& languages,
                                  const lang::StringTable& texts, char decimalSeparator,
                                  DaliAccessValues& values) {
    return Importer(files, languages, texts).run(decimalSeparator, values);
}

std::string refusalText(const lang::StringTable& texts, const Refusal& refusal) {
    std::string place;
    // The place has three forms: line and column, line alone, or neither, as for a document that
    // no imported file covers.
    if (refusal.line > 0 && refusal.column > 0) {
        place = lang::formatMessage(texts.text(lang::added::kCsvLineColumn),
                                    {refusal.line, refusal.column});
    } else if (refusal.line > 0) {
        place = lang::formatMessage(texts.text(lang::added::kCsvLine), {refusal.line});
    } else {
        place = ": ";
    }
    // The file name and the reason can carry text from outside, so both are made printable before
    // they are shown.
    return util::printable(refusal.file, util::kPrintableOutputMax) + place +
           util::printableLines(refusal.reason);
}

} // namespace dali::csv
