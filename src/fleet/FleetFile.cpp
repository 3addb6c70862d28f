#include "fleet/FleetFile.h"

#include "fleet/GatewayTransfer.h"
#include "util/Convert.h"
#include "util/Document.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <array>
#include <optional>

namespace fleet {

namespace {

// These values index both kColumnNames and the position array in parseFleet, so a new column goes
// before kColumnCount and at the same place in the names. The names are lower case because header
// fields are lowered before the comparison.
enum Column { kConfiguration, kAddress, kOption, kReadBack, kColumnCount };
constexpr std::array<const char*, kColumnCount> kColumnNames = {"configuration", "address",
                                                                "option", "read_back"};

// Splits one line into its fields; nullopt when a quote is not closed or text follows a
// closing quote. Not util::csv::parse, which takes text after a closing quote into the field
// and keeps blanks around one: here such a line is refused rather than guessed at, and the
// blanks around a field are padding (trimmed; a quoted field keeps what its quotes hold).
std::optional<std::vector<std::string>> splitFields(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        // Blanks before an opening quote do not count.
        std::size_t start = at;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
            ++start;
        }
        std::string field;
        if (start < line.size() && line[start] == '"') {
            std::size_t i = start + 1;
            bool closed = false;
            while (i < line.size()) {
                // A doubled quote inside a quoted field stands for one quote: "a ""b""" gives a
                // "b". Blanks inside the quotes are kept, unlike those around an unquoted field.
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (!closed) {
                return std::nullopt;
            }
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
                ++i;
            }
            if (i < line.size() && line[i] != separator) {
                return std::nullopt;
            }
            fields.push_back(std::move(field));
            at = i;
        } else {
            // An unquoted field runs to the next separator or the line's end. A quote further
            // inside it is ordinary text.
            const std::size_t end = std::min(line.find(separator, at), line.size());
            fields.push_back(util::trimmed(line.substr(at, end - at)));
            at = end;
        }
        // The end is tested before the separator is stepped over, so a trailing separator yields
        // one more, empty field: "a;" gives "a" and "".
        if (at >= line.size()) {
            return fields;
        }
        ++at; // the separator
    }
}

// UTF-8 text without control characters other than tabs.
bool validUtf8(std::string_view text) {
    std::string tabless(text);
    std::replace(tabless.begin(), tabless.end(), '\t', ' ');
    // The text passes only if util::printable hands it back unchanged. Tabs are swapped for blanks
    // first so that they don't count as a difference.
    return util::printable(tabless, tabless.size() + 1) == tabless;
}

// The header's separator: the one that gives known column names.
char headerSeparator(std::string_view header) {
    const auto known = [&](char separator) {
        const auto fields = splitFields(header, separator);
        if (!fields) {
            return 0;
        }
        int count = 0;
        for (const std::string& f : *fields) {
            const std::string name = util::toLowerAscii(f);
            count += std::find(kColumnNames.begin(), kColumnNames.end(), name) != kColumnNames.end()
                         ? 1
                         : 0;
        }
        return count;
    };
    // "configuration;address" scores 2 with the semicolon and 0 with the comma. A tie, such as a
    // header with a single column, goes to the comma.
    return known(';') > known(',') ? ';' : ',';
}

} // namespace

FleetFile parseFleet(std::string_view bytes, const std::filesystem::path& folder) {
    FleetFile out;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    std::array<int, kColumnCount> position{};
    position.fill(-1);
    std::size_t headerFields = 0;
    bool haveHeader = false;
    std::size_t gatewayLines = 0;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string content = util::trimmed(line);
        if (content.empty() || content.front() == '#') {
            continue;
        }
        auto problem = [&](std::string text) {
            out.problems.push_back({lineNumber, std::move(text)});
        };
        if (haveHeader && ++gatewayLines > kMaxGatewayLines) {
            problem("the fleet file holds more than " + std::to_string(kMaxGatewayLines) +
                    " gateway lines: split it into several fleets");
            break;
        }
        if (line.size() > kMaxLineBytes) {
            problem("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
            if (!haveHeader) {
                haveHeader = true; // no column can be known, nor any line after it
                break;
            }
            continue;
        }
        if (!validUtf8(line)) {
            problem("the line is not UTF-8 text or holds control characters: " +
                    util::printable(line, 80));
            continue;
        }
        if (!haveHeader) {
            haveHeader = true;
            out.separator = headerSeparator(line);
            const auto names = splitFields(line, out.separator);
            if (!names) {
                problem("the header line has a quote that is not closed");
                continue;
            }
            headerFields = names->size();
            for (std::size_t i = 0; i < names->size(); ++i) {
                const std::string name = util::toLowerAscii((*names)[i]);
                const auto known = std::find(kColumnNames.begin(), kColumnNames.end(), name);
                if (known == kColumnNames.end()) {
                    problem("unknown column \"" + util::printable((*names)[i], 80) +
                            "\" (the columns are configuration, address, option, read_back)");
                    continue;
                }
                int& slot = position[static_cast<std::size_t>(known - kColumnNames.begin())];
                if (slot >= 0) {
                    problem("the column " + name + " is named twice");
                    continue;
                }
                slot = static_cast<int>(i);
            }
            if (position[kConfiguration] < 0) {
                problem("the header line names no column configuration");
            }
            continue;
        }
        const auto fields = splitFields(line, out.separator);
        if (!fields) {
            problem("a quote is not closed, or text follows a closing quote");
            continue;
        }
        // Spreadsheets pad short rows with separators: empty fields past the header count not.
        std::size_t used = fields->size();
        while (used > headerFields && (*fields)[used - 1].empty()) {
            --used;
        }
        if (used > headerFields) {
            problem("the line has " + std::to_string(used) + " fields, the header " +
                    std::to_string(headerFields));
            continue;
        }
        const auto field = [&](Column c) -> std::string {
            const int p = position[c];
            return p >= 0 && static_cast<std::size_t>(p) < fields->size()
                       ? (*fields)[static_cast<std::size_t>(p)]
                       : std::string();
        };
        FleetLine entry;
        entry.lineNumber = lineNumber;
        entry.configuration = field(kConfiguration);
        entry.address = field(kAddress);
        entry.option = field(kOption);
        entry.readBack = field(kReadBack);
        if (entry.configuration.empty()) {
            if (position[kConfiguration] >= 0) {
                problem("no configuration folder");
            }
            continue;
        }
        const std::filesystem::path named = util::pathFromUtf8(entry.configuration);
        entry.configDir = named.is_absolute() ? named : folder / named;
        out.lines.push_back(std::move(entry));
    }
    if (!haveHeader) {
        out.problems.push_back({0, "the fleet file has no header line"});
    } else if (out.lines.empty() && out.problems.empty()) {
        out.problems.push_back({0, "the fleet file names no gateway"});
    }
    return out;
}

FleetFile readFleetFile(const std::filesystem::path& file) {
    std::string bytes;
    if (const auto fault = util::readFile(file, bytes)) {
        FleetFile out;
        // The command names the file before each problem.
        out.problems.push_back({0, "the file cannot be read: " + fault->reason});
        return out;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
    return parseFleet(bytes, folder);
}

std::string problemText(const FleetProblem& problem) {
    return problem.lineNumber > 0
               ? "line " + std::to_string(problem.lineNumber) + ": " + problem.text
               : problem.text;
}

} // namespace fleet
