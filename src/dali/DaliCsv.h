#pragma once

#include "dali/CellInput.h"
#include "dali/DaliDocuments.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lang {
class StringTable;
}

// The three tables of DALI Access as spreadsheet files: written with the dialog's column
// headers and the cells' texts as it shows them, read back through the cells' own rules and
// the dialog's checks.
namespace dali::csv {

struct TableFile {
    DaliTable table;
    std::string_view fileName; // what export writes
    int caption;               // the string-table entry of the table's page
};

// In the order import applies them: the functions before the rules, whose Function list they
// make.
inline constexpr std::array<TableFile, 3> kTableFiles = {{
    {DaliTable::Devices, "devices.csv", 2555},
    {DaliTable::Functions, "functions.csv", 2557},
    {DaliTable::Rules, "rules.csv", 2556},
}};

// The file of one table: a UTF-8 byte-order mark, the header line (texts of `headers`), then
// one line per row, CR LF after each. Devices: all 64 rows; functions and rules: the rows up
// to the last that holds anything (a rule: also one whose check box is not ticked). Fields
// are quoted and protected from formulas as util::csv::field does.
std::string exportTable(DaliTable table, const DaliAccessValues& values,
                        const lang::StringTable& headers, char separator);

// One file given to import: its name as the user gave it, and its bytes.
struct ImportFile {
    std::string name;
    std::string bytes;
};

// A value or a header not taken: the file, its line and column (from 1; 0 when the whole line
// or file is meant) and why, in the user's words.
struct Refusal {
    std::string file;
    int line = 0;
    int column = 0;
    std::string reason;
};

// Reads the files into `values` (which holds the documents as read): each file is one table,
// known by its headers in any of `languages`, columns in any order, the separator detected,
// blank lines skipped. A file stands for its whole table: rows after its last are empty. Each
// value goes through enterText, as typed into its cell; the tables a file is not given for, and
// the functions after the 250th, stay. When every value is taken, the dialog's checks run
// (Controllo_dati with `decimalSeparator`, then the size of the document). Returns every
// refusal; `values` is then not to be written.
std::vector<Refusal> importTables(const std::vector<ImportFile>& files,
                                  const std::vector<const lang::StringTable*>& languages,
                                  const lang::StringTable& texts, char decimalSeparator,
                                  DaliAccessValues& values);

// "rules.csv, line 4, column 5: the reason", control characters escaped.
std::string refusalText(const lang::StringTable& texts, const Refusal& refusal);

} // namespace dali::csv
