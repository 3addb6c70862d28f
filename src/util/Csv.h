#pragma once

#include <string>
#include <string_view>
#include <vector>

// Comma-separated files as spreadsheets write and read them: a field is quoted when it holds
// the separator, a quote, a line break or blanks at either end, and a quote inside is doubled.
namespace util::csv {

// One field, quoted where a spreadsheet needs it. With `protectFormula`, a text beginning
// with =, +, - or @ (which a spreadsheet would evaluate) or with an apostrophe gets an
// apostrophe in front, so the spreadsheet keeps it as text and unprotect() gives it back.
std::string field(std::string_view text, char separator, bool protectFormula = true);

// The text protect() was given: one leading apostrophe taken off a text that begins with an
// apostrophe followed by =, +, -, @ or another apostrophe.
std::string unprotect(std::string_view text);

// One record of a file: its fields and the line it starts on (from 1; a quoted field may run
// over several lines).
struct Record {
    std::vector<std::string> fields;
    int line = 0;
};

// What parse() read; `unclosedLine` is the line of a quoted field that never ends (0: none),
// the records before it are given.
struct Parsed {
    std::vector<Record> records;
    int unclosedLine = 0;
};

// Splits `text` (UTF-8, no byte-order mark) into records. Lines end in LF, CR LF or CR; a
// field's quotes are taken off. With `skipBlank`, blank lines (nothing but blanks and
// separators, as a spreadsheet writes an empty row) are skipped; without, only a last line
// break ends nothing.
Parsed parse(std::string_view text, char separator, bool skipBlank = true);

// The separator of a file: whichever of ';', ',' and a tab appears most often in its first
// line outside quotes; ';' when none does.
char detectSeparator(std::string_view text);

} // namespace util::csv
