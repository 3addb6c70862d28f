/*
 * Builds the whole HTML document by appending to one string from top to bottom: the head with
 * title and styles, the problems if there are any, then the sections and their parts. reportHtml
 * drives this; appendPart chooses between a paragraph and a table, and appendRow writes header and
 * body rows alike. Texts are escaped according to where they land: htmlText for element content,
 * cssString for strings in the style element, where character references are not decoded. Both
 * escapers begin with displayText, and nothing is kept between calls.
 */
#include "report/ReportHtml.h"

#include <cstdint>
#include <cstdio>

namespace report {

namespace {

// Landscape as the PDF: the rules take twelve columns. A row, a small table and a heading with
// what follows it each stay on one page; a long word breaks rather than widen its table.
constexpr const char* kStyle =
    "body{font-family:'DejaVu Sans',Verdana,sans-serif;font-size:10pt;color:#000;"
    "background:#fff;margin:1em}"
    "h1{font-size:16pt}h2{font-size:13pt;margin-top:1.4em}h3{font-size:11pt}"
    "table{border-collapse:collapse;margin:0.4em 0 1em 0}"
    "th,td{border:1px solid #999;padding:2px 6px;text-align:left;vertical-align:top}"
    "th{background:#eee}"
    "thead{display:table-header-group}tr{break-inside:avoid;page-break-inside:avoid}"
    "h1,h2,h3{break-after:avoid;page-break-after:avoid}"
    "table.keep{break-inside:avoid;page-break-inside:avoid}"
    "td{overflow-wrap:anywhere}"
    ".changed{background:#fff3c4}.gets{font-style:italic;color:#7a4b00}"
    ".pairs th{background:none;font-weight:normal;color:#333}"
    ".problems{border:2px solid #c00;color:#c00;padding:0.3em 1em;margin:1em 0}"
    ".problems p{font-weight:bold}"
    ".digest{font-family:'DejaVu Sans Mono',monospace;white-space:nowrap}";

// A table of at most this many rows is kept on one page.
constexpr std::size_t kKeptRows = 12;

// `text` as a CSS string: everything but ASCII letters and digits as a six-digit escape, so
// that nothing in it can end the string or the style element (a blank too: one after an
// escape would be taken as the escape's end).
std::string cssString(std::string_view text) {
    const std::string shown = displayText(text); // well-formed UTF-8 whatever came in
    std::string out = "\"";
    for (std::size_t i = 0; i < shown.size();) {
        const auto b = static_cast<unsigned char>(shown[i]);
        // The lead byte gives the sequence length. Continuation bytes are not tested for here,
        // which relies on displayText returning well-formed UTF-8.
        const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // The shifted mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths
        // 2, 3 and 4. For the bytes C3 A9, 0xC3 gives 3, and (3 << 6) | 0x29 is 0xE9, written as
        // \0000E9.
        std::uint32_t c = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < shown.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(shown[i + k]) & 0x3F);
        }
        i += length;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            char buf[12];
            // Six digits is the longest escape CSS reads, so a digit or letter that follows is not
            // taken into it: "-1" becomes \00002D1.
            std::snprintf(buf, sizeof buf, "\\%06X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out + "\"";
}

// The footer of every printed page: the configuration's name, and "Page 1 of 3" with the
// numbers as the browser counts its pages.
std::string pageStyle(const Report& report) {
    std::string pages;
    std::string_view rest = report.pageOfPages;
    // The order matters: the first %d becomes the page number, the second the total. "Page %d of
    // %d" gives "Page\000020" counter(page) "\000020of\000020" counter(pages) "", which CSS joins
    // into one text. With fewer placeholders the loop stops early, and a third would stay as text.
    const char* counters[] = {" counter(page) ", " counter(pages) "};
    for (const char* counter : counters) {
        const std::size_t at = rest.find("%d");
        if (at == std::string_view::npos) {
            break;
        }
        pages += cssString(rest.substr(0, at)) + counter;
        rest.remove_prefix(at + 2);
    }
    pages += cssString(rest);
    return "@page{size:A4 landscape;margin:15mm 15mm 18mm 15mm;"
           "@bottom-left{content:" +
           cssString(report.configuration) +
           ";font:8pt 'DejaVu Sans',sans-serif;color:#555}"
           "@bottom-right{content:" +
           pages + ";font:8pt 'DejaVu Sans',sans-serif;color:#555}}";
}

// The defaults suit a header row, which has no notes and no digest cells. For body rows, `row`
// must be the index without the header, as noteAt looks notes up by it.
void appendRow(std::string& out, const std::vector<std::string>& cells, const char* tag,
               bool firstIsLabel, int digestColumn = -1, const Table* notes = nullptr,
               std::size_t row = 0, const std::string& deviceGets = {}) {
    out += "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const char* t = firstIsLabel && i == 0 ? "th" : tag;
        const CellNote* note = notes != nullptr ? notes->noteAt(row, i) : nullptr;
        out += '<';
        out += t;
        // A cell gets one class at most, and a note is tested before the digest column. A
        // digestColumn of -1 matches no cell.
        out += note != nullptr                       ? " class=\"changed\">"
               : static_cast<int>(i) == digestColumn ? " class=\"digest\">"
                                                     : ">";
        out += htmlText(cells[i]);
        if (note != nullptr) {
            // The two texts are joined with nothing between them, so deviceGets has to bring its
            // own space or punctuation.
            out += "<div class=\"gets\">" + htmlText(deviceGets + note->deviceGets) + "</div>";
        }
        out += "</";
        out += t;
        out += '>';
    }
    out += "</tr>\n";
}

void appendPart(std::string& out, const Part& part, const std::string& deviceGets) {
    if (!part.heading.empty()) {
        out += "<h3>" + htmlText(part.heading) + "</h3>\n";
    }
    // Without rows the header is not written either; the part's `empty` text stands in for the
    // table.
    if (part.table.rows.empty()) {
        out += "<p>" + htmlText(part.empty) + "</p>\n";
        return;
    }
    const bool pairs = part.table.header.empty();
    // The header row is not counted: 12 body rows are kept together, 13 may be split between
    // pages.
    const bool keep = part.table.rows.size() <= kKeptRows;
    out += pairs ? (keep ? "<table class=\"pairs keep\">\n" : "<table class=\"pairs\">\n")
                 : (keep ? "<table class=\"keep\">\n" : "<table>\n");
    if (!pairs) {
        // The style sheet makes thead a table-header-group, which is what lets a browser repeat it
        // on later pages.
        out += "<thead>";
        appendRow(out, part.table.header, "th", false);
        out += "</thead>\n";
    }
    out += "<tbody>\n";
    for (std::size_t r = 0; r < part.table.rows.size(); ++r) {
        appendRow(out, part.table.rows[r], "td", pairs, part.table.digestColumn, &part.table, r,
                  deviceGets);
    }
    out += "</tbody></table>\n";
}

} // namespace

std::string htmlText(std::string_view text) {
    const std::string shown = displayText(text);
    std::string out;
    out.reserve(shown.size() + shown.size() / 8);
    // Going byte by byte cannot damage a multi-byte character, since its bytes are all above 0x7F.
    // A single pass also keeps the & of a reference just written from being escaped again.
    for (const char ch : shown) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\n':
            out += "<br>";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

std::string reportHtml(const Report& report) {
    std::string out;
    out.reserve(1 << 20);
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'\">\n<title>";
    out += htmlText(report.title);
    out += "</title>\n<style>";
    // Goes in without htmlText, so texts from the report must already have passed through
    // cssString.
    out += pageStyle(report);
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<h1>";
    out += htmlText(report.title);
    out += "</h1>\n";
    if (!report.valid()) {
        out += "<div class=\"problems\">\n<p>" + htmlText(report.problemsHeading) + "</p>\n<ul>\n";
        for (const std::string& p : report.problems) {
            out += "<li>" + htmlText(p) + "</li>\n";
        }
        out += "</ul>\n</div>\n";
    }
    for (const Section& s : report.sections) {
        if (!s.heading.empty()) {
            out += "<h2>" + htmlText(s.heading) + "</h2>\n";
        }
        for (const Part& part : s.parts) {
            appendPart(out, part, report.deviceGets);
        }
    }
    out += "</body>\n</html>\n";
    return out;
}

} // namespace report
