#pragma once

#include "report/Report.h"

#include <string>
#include <string_view>

namespace report {

// The report as one self-contained HTML file: styles in the file, no script, no resource from
// elsewhere (a content security policy forbids both), printed on A4 landscape as the PDF is:
// a row, a table of a few rows and a heading with what follows it each kept on one page, the
// header row repeated, and the configuration's name and the page number at the foot of each
// page. Every text is escaped: a name written as markup shows as that text.
std::string reportHtml(const Report& report);

// `text` shown as HTML text: displayText, then &, <, >, " and ' as character references and
// line breaks as <br>.
std::string htmlText(std::string_view text);

} // namespace report
