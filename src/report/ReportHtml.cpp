/*
 * Turns a Report into one HTML string, built front to back in a single buffer that the helpers
 * append to. The head comes first, then the problems box if the report is not valid, then the
 * sections with their parts in the order they are stored. Texts of the report pass through
 * htmlText on their way in, while tags and the style sheet are written as they are.
 */
#include "report/ReportHtml.h"

namespace report {

namespace {

// Goes into the page unescaped. The class names pairs, problems and digest must match those
// written by the functions below. The table-header-group rule repeats a table's header row on each
// printed page it runs over.
constexpr const char* kStyle =
    "@page{size:A4;margin:15mm}"
    "body{font-family:'DejaVu Sans',Verdana,sans-serif;font-size:10pt;color:#000;"
    "background:#fff;margin:1em}"
    "h1{font-size:16pt}h2{font-size:13pt;margin-top:1.4em}h3{font-size:11pt}"
    "table{border-collapse:collapse;margin:0.4em 0 1em 0}"
    "th,td{border:1px solid #999;padding:2px 6px;text-align:left;vertical-align:top}"
    "th{background:#eee}"
    "thead{display:table-header-group}tr{page-break-inside:avoid}"
    ".pairs th{background:none;font-weight:normal;color:#333}"
    ".problems{border:2px solid #c00;color:#c00;padding:0.3em 1em;margin:1em 0}"
    ".problems p{font-weight:bold}"
    ".digest{font-family:'DejaVu Sans Mono',monospace;white-space:nowrap}";

// With firstIsLabel the first cell is a th whatever `tag` says: the cells "Port", "69" with tag td
// give a th and then a td.
void appendRow(std::string& out, const std::vector<std::string>& cells, const char* tag,
               bool firstIsLabel, int digestColumn = -1) {
    out += "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const char* t = firstIsLabel && i == 0 ? "th" : tag;
        out += '<';
        out += t;
        // Counted from 0, so 2 marks the third cell; the default -1 matches no cell.
        out += static_cast<int>(i) == digestColumn ? " class=\"digest\">" : ">";
        out += htmlText(cells[i]);
        out += "</";
        out += t;
        out += '>';
    }
    out += "</tr>\n";
}

void appendPart(std::string& out, const Part& part) {
    if (!part.heading.empty()) {
        out += "<h3>" + htmlText(part.heading) + "</h3>\n";
    }
    // Tested before the header, so a part with column titles but no rows shows its `empty` text
    // instead of a bare header row.
    if (part.table.rows.empty()) {
        out += "<p>" + htmlText(part.empty) + "</p>\n";
        return;
    }
    const bool pairs = part.table.header.empty();
    out += pairs ? "<table class=\"pairs\">\n" : "<table>\n";
    if (!pairs) {
        out += "<thead>";
        appendRow(out, part.table.header, "th", false);
        out += "</thead>\n";
    }
    out += "<tbody>\n";
    for (const auto& row : part.table.rows) {
        appendRow(out, row, "td", pairs, part.table.digestColumn);
    }
    out += "</tbody></table>\n";
}

} // namespace

std::string htmlText(std::string_view text) {
    // Must run before the escaping: the bytes it gives out are then checked for markup as well.
    const std::string shown = displayText(text);
    std::string out;
    out.reserve(shown.size() + shown.size() / 8);
    // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character are all
    // above 0x7F and match no case here. For example, a<b becomes a&lt;b.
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
    // The policy blocks whatever it does not name, so style-src has to allow the inline style
    // element that follows; without that the page would show unstyled.
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'\">\n<title>";
    out += htmlText(report.title);
    out += "</title>\n<style>";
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
            appendPart(out, part);
        }
    }
    out += "</body>\n</html>\n";
    return out;
}

} // namespace report
