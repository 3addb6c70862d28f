/*
 * Writes single CSV fields and splits CSV text into records. field() puts an apostrophe before
 * text a spreadsheet would evaluate and then quotes where needed. On the way back parse() takes
 * off the quotes but leaves the apostrophe, so a caller that wants the original text passes the
 * field through unprotect(). detectSeparator() looks at the first line alone and gives a separator
 * parse() can take. The functions share no state.
 */
#include "util/Csv.h"

#include "util/Convert.h"

namespace util::csv {

namespace {

// A leading =, +, - or @ makes a spreadsheet evaluate the cell, and so does one after a
// leading tab or carriage return, which spreadsheets drop.
bool isFormulaStart(char c) {
    return std::string_view("=+-@\t\r").find(c) != std::string_view::npos;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::string field(std::string_view text, char separator, bool protectFormula) {
    std::string value(text);
    // The apostrophe goes in before quoting is decided, so it ends up inside the quotes: with ';'
    // the text =a;b becomes "'=a;b". A leading apostrophe of the text's own is doubled, or
    // unprotect() would turn '=x into =x.
    if (protectFormula && !value.empty() &&
        (isFormulaStart(value.front()) || value.front() == '\'')) {
        value.insert(value.begin(), '\'');
    }
    const bool quote =
        value.find_first_of(std::string{separator, '"', '\n', '\r'}) != std::string::npos ||
        (!value.empty() && (isBlank(value.front()) || isBlank(value.back())));
    if (!quote) {
        return value;
    }
    std::string out = "\"";
    for (const char c : value) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string unprotect(std::string_view text) {
    // An apostrophe before any other character belongs to the text: 'abc stays as it is, while
    // ''abc gives 'abc.
    if (text.size() >= 2 && text[0] == '\'' && (isFormulaStart(text[1]) || text[1] == '\'')) {
        text.remove_prefix(1);
    }
    return std::string(text);
}

Parsed parse(std::string_view text, char separator, bool skipBlank) {
    Parsed parsed;
    Record record;
    std::string current;
    bool quoted = false;      // inside quotes
    bool fieldQuoted = false; // the current field began with a quote
    bool any = false;         // the record holds more than blanks and separators
    int line = 1;
    record.line = 1;
    const auto endField = [&] {
        record.fields.push_back(std::move(current));
        current.clear();
        fieldQuoted = false;
    };
    bool started = false; // anything read since the last line break
    const auto endRecord = [&] {
        // The last field of a record has no separator after it, so it is closed here.
        endField();
        if (any || (!skipBlank && started)) {
            parsed.records.push_back(std::move(record));
        }
        record = Record{};
        any = false;
        // With this cleared, a text that ends in a line break gets no extra empty record.
        started = false;
    };
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        const bool lineBreak = !quoted && (c == '\r' || c == '\n');
        started = started || !lineBreak;
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    current += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // CR LF inside quotes counts as one line, at its LF; a lone CR counts by itself.
                if (c == '\n' || (c == '\r' && !(i + 1 < n && text[i + 1] == '\n'))) {
                    ++line;
                }
                any = any || !isBlank(c);
                current += c;
            }
            continue;
        }
        // fieldQuoted stays set after the closing quote, so a later quote in the same field is
        // plain text: "a"b"c gives ab"c.
        if (c == '"' && !fieldQuoted && util::trimmedView(current).empty()) {
            // A quote opens a field (blanks before it are a spreadsheet's padding).
            current.clear();
            quoted = true;
            fieldQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (lineBreak) {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
                ++i;
            }
            started = true; // the line break ends a record, empty or not
            endRecord();
            ++line;
            record.line = line;
        } else {
            any = any || !isBlank(c);
            current += c;
        }
    }
    // The record in progress is dropped; the line reported is the one it starts on.
    if (quoted) {
        parsed.unclosedLine = record.line;
        return parsed;
    }
    if (started) {
        endRecord();
    }
    return parsed;
}

char detectSeparator(std::string_view text) {
    int semicolons = 0;
    int commas = 0;
    int tabs = 0;
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote flips this twice and so changes nothing.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            break;
        } else if (!quoted) {
            semicolons += c == ';';
            commas += c == ',';
            tabs += c == '\t';
        }
    }
    // A tab must outnumber both others; a tie of commas and semicolons, as in a;b,c, gives ';'.
    if (tabs > semicolons && tabs > commas) {
        return '\t';
    }
    return commas > semicolons ? ',' : ';';
}

} // namespace util::csv
