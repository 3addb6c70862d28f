// The as-built report on any documents: the input is ParGen.xml, DALI_Access.xml and
// DALI2_Access.xml in turn, separated by a NUL byte (a missing part: no such document). Every
// input gives a report, valid or with its problems, and its HTML is well formed: every element
// closed in order, attribute values quoted, no stray '<' or '&' in text.
#include "FuzzSupport.h"

#include "lang/StringTable.h"
#include "report/Report.h"
#include "report/ReportHtml.h"
#include "util/Identity.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// Elements that have no end tag, so htmlFault never puts them on its stack. The comparison is
// exact; the caller passes the name already in lower case.
bool isVoid(const std::string& name) {
    for (const char* v : {"meta", "br", "hr", "img", "link", "col", "wbr", "input"}) {
        if (name == v) {
            return true;
        }
    }
    return false;
}

// Accepts '&', an optional '#', at least one letter or digit, then ';'. For "&#39;" with i = 0,
// start is 2 and j stops at 4 on the ';', so the result is true; "&;" leaves j at start and is
// refused. The name is not looked up, so "&foo;" passes.
bool entityAt(std::string_view html, std::size_t i) {
    std::size_t j = i + 1;
    if (j < html.size() && html[j] == '#') {
        ++j;
    }
    const std::size_t start = j;
    // The cast is needed because isalnum is undefined for a negative value, which a byte of a
    // multi-byte character can be.
    while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])) != 0) {
        ++j;
    }
    return j > start && j < html.size() && html[j] == ';';
}

// Nothing when the HTML is well formed, else what is wrong.
const char* htmlFault(std::string_view html) {
    // Names of the elements still open, in lower case, the innermost last.
    std::vector<std::string> open;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '&') {
            if (!entityAt(html, i)) {
                return "a bare '&' in text";
            }
            // Only the '&' is stepped over; the rest of the entity then passes as ordinary text.
            ++i;
            continue;
        }
        if (c == '>') {
            return "a bare '>' in text";
        }
        if (c != '<') {
            ++i;
            continue;
        }
        // A declaration such as <!DOCTYPE html> is skipped to its '>' and opens no element.
        if (html.substr(i, 2) == "<!") {
            const std::size_t end = html.find('>', i);
            if (end == std::string_view::npos) {
                return "an unclosed declaration";
            }
            i = end + 1;
            continue;
        }
        const bool closing = html.substr(i, 2) == "</";
        std::size_t j = i + (closing ? 2 : 1);
        std::string name;
        while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])) != 0) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[j++])));
        }
        // In "a < b" no letter or digit follows the '<', so the name stays empty.
        if (name.empty()) {
            return "a bare '<' in text";
        }
        // Attributes: name="value", the value without '"' or '<'.
        while (j < html.size() && html[j] != '>') {
            // A quoted value is jumped over as a whole, so a '>' inside it does not end the tag.
            if (html[j] == '"') {
                const std::size_t end = html.find('"', j + 1);
                if (end == std::string_view::npos) {
                    return "an unclosed attribute value";
                }
                if (html.substr(j + 1, end - j - 1).find('<') != std::string_view::npos) {
                    return "a '<' in an attribute value";
                }
                j = end + 1;
                continue;
            }
            if (html[j] == '<') {
                return "a '<' inside a tag";
            }
            ++j;
        }
        if (j >= html.size()) {
            return "an unclosed tag";
        }
        i = j + 1;
        // An end tag must name the innermost open element: in "<b><i></b>" the top is "i" when
        // "</b>" comes, which is a fault.
        if (closing) {
            if (open.empty() || open.back() != name) {
                return "an element closed out of order";
            }
            open.pop_back();
        } else if (name == "style" || name == "script") {
            // Style and script text is not markup and may hold '<', '>' or '&', so the scan jumps
            // straight to the end tag and nothing is pushed.
            const std::size_t end = html.find("</" + name + ">", i);
            if (end == std::string_view::npos) {
                return "an unclosed raw text element";
            }
            // The 3 counts "</" and ">": for "</style>" it is 5 + 3 = 8 characters.
            i = end + name.size() + 3;
        } else if (!isVoid(name)) {
            open.push_back(name);
        }
    }
    return open.empty() ? nullptr : "an element left open";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Filled on the first call only and shared by all later inputs, which just read it.
    static const lang::StringTable table = [] {
        lang::StringTable t;
        t.Fill_English_Table();
        return t;
    }();
    const std::filesystem::path dir = fuzz::scratchFolder() / "report";
    // The folder is emptied first, or a document left by an earlier input would stand in for a
    // part this input lacks.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string_view input = fuzz::bytes(data, size);
    const char* const names[] = {identity::kParGenFile, identity::kDaliAccessFile,
                                 identity::kDali2AccessFile};
    std::size_t at = 0;
    for (const char* name : names) {
        // Without a further NUL, end is the input's size and at becomes size + 1, so the remaining
        // documents are not written. An input ending in NUL leaves at equal to the size, which
        // still writes one empty document: "AB" and a NUL give "AB", then an empty file.
        if (at > input.size()) {
            break;
        }
        const std::size_t end = std::min(input.find('\0', at), input.size());
        fuzz::asFile(input.substr(at, end - at), "report/" + std::string(name));
        at = end + 1;
    }
    const report::Report r = report::buildReport(dir, table, {"now", "English", '.'});
    fuzz::require(r.valid() || !r.problems.empty(), "a refused report says why");
    const std::string html = report::reportHtml(r);
    if (const char* fault = htmlFault(html)) {
        // The fault is printed first, since the text given to require is the same for every fault.
        std::fprintf(stderr, "%s\n", fault);
        fuzz::require(false, "the report's HTML is well formed");
    }
    return 0;
}
