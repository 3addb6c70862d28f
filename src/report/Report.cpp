/*
 * Gathers a configuration folder into one report of its title block, communication settings,
 * devices, rules and functions, together with the problems found on the way. Builder does the
 * work: build() runs the checks and builds the images, then turns the documents into sections,
 * whose parts hold a table or a note. Problems collect in the shared m_report throughout, so the
 * summary, which counts rows and states validity, is made last and inserted near the front.
 * displayText() and pageOfPages() stand apart from Builder and prepare single texts for output.
 */
#include "report/Report.h"

#include "comm/ParGenChecks.h"
#include "comm/ParGenDocument.h"
#include "comm/ParGenTexts.h"
#include "dali/DaliChecks.h"
#include "dali/DaliDocuments.h"
#include "dali/DaliFields.h"
#include "dali/DaliGrids.h"
#include "image/ImageBuilder.h"
#include "image/ParameterBlock.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/Message.h"
#include "lang/StringTable.h"
#include "util/Convert.h"
#include "util/Identity.h"
#include "util/Sha256.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

namespace report {

namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;

// A problem is stated once, though a document that cannot be read stops both its check and
// the build.
void addProblem(Report& r, std::string text) {
    if (std::find(r.problems.begin(), r.problems.end(), text) == r.problems.end()) {
        r.problems.push_back(std::move(text));
    }
}

// The last folder name of the path, as UTF-8. "config/" and "." normalize to a path ending in a
// separator, whose filename is empty; its parent path then ends in the name itself.
std::string configurationName(const fs::path& configDir) {
    std::error_code ec;
    fs::path p = fs::absolute(configDir, ec).lexically_normal();
    if (p.filename().empty()) {
        p = p.parent_path();
    }
    // u8string() holds char8_t, which does not convert to std::string, so the bytes are copied
    // over.
    const std::u8string name = p.filename().u8string();
    return std::string(name.begin(), name.end());
}

std::string hex32(std::uint32_t v) {
    // Ten characters and the terminating null are needed, so 16 is enough.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Made for a single build(), which moves m_report out and leaves nothing to build from a second
// time.
class Builder {
public:
    Builder(const fs::path& configDir, const lang::StringTable& table, const ReportContext& context)
        : m_dir(configDir), m_table(table), m_context(context) {}

    Report build() {
        m_report.configuration = configurationName(m_dir);
        m_report.title = text(lang::added::kReportTitle) + ": " + m_report.configuration;
        m_report.pageOfPages = text(lang::added::kReportPageOf);
        m_report.deviceGets = text(lang::added::kReportDeviceGets);
        m_report.problemsHeading = text(lang::added::kReportNotValid);
        // The checks first, as `check` runs them: each document's, then the build's.
        const comm::ParGenEntries parGen = comm::readParGenEntries(m_dir / identity::kParGenFile);
        checkParGen(parGen);
        const dali::DocumentsCheck daliCheck =
            dali::checkDocuments(m_dir, m_table, m_context.decimalSeparator);
        if (daliCheck.outcome != dali::DocumentsCheck::Outcome::Passed) {
            addProblem(m_report, daliCheck.message);
        }
        const auto images = buildImages();

        // summary() finds the tables by their position in this list: 2 is devices, 3 rules and 4
        // functions. A section added or moved before them must be matched there.
        m_report.sections.push_back(titleBlock(images.get()));
        m_report.sections.push_back(communication(parGen));
        dali::DeviceTable devices;
        const auto deviceError = dali::readDaliAccess(m_dir / identity::kDaliAccessFile, devices);
        m_report.sections.push_back(devicesSection(devices, deviceError.has_value()));
        dali::Dali2Rows rows;
        // Rules and functions come from the same document, so one error turns both sections into
        // notes.
        const auto rowsError = dali::readDali2Rows(m_dir / identity::kDali2AccessFile, rows);
        for (const auto& e : {deviceError, rowsError}) {
            if (e) {
                addProblem(m_report, lang::fileErrorText(m_table, *e));
            }
        }
        m_report.sections.push_back(rulesSection(rows, rowsError.has_value()));
        m_report.sections.push_back(functionsSection(rows, rowsError.has_value()));
        // after every problem is known; between the title block's first table and the images
        auto& title = m_report.sections.front().parts;
        title.insert(title.begin() + 1, summary());
        // A member is not moved by a plain return; without std::move the whole report would be
        // copied.
        return std::move(m_report);
    }

private:
    std::string text(int index) const { return m_table.text(index); }
    std::string yesNo(bool on) const {
        return text(on ? lang::added::kMessageYes : lang::added::kMessageNo);
    }
    // A heading from a caption that keeps blanks at its edges for the window (" DALI ").
    std::string heading(int index) const { return util::trimmed(text(index)); }

    // The values are checked just when the document could be read, so this adds one problem at
    // most: the read error or the failed check.
    void checkParGen(const comm::ParGenEntries& parGen) {
        if (parGen.error) {
            addProblem(m_report, lang::fileErrorText(m_table, *parGen.error));
        } else if (const auto failed = comm::Controllo_Dati(comm::dialogValues(parGen))) {
            addProblem(m_report, lang::messageText(m_table, *failed));
        }
    }

    // Null means that the build failed. A refused bin folder adds a problem too, but the images
    // exist and are still listed in the title block.
    std::unique_ptr<image::ConfigurationImages> buildImages() {
        image::ImageSources sources = image::sourcesIn(m_dir);
        sources.decimalSeparator = m_context.decimalSeparator;
        auto images = std::make_unique<image::ConfigurationImages>();
        if (const auto error = image::Build_Configuration_Images(sources, *images)) {
            addProblem(m_report, error->message(m_table));
            return nullptr;
        }
        // `build` would refuse to write into a bin that is not a real folder.
        if (const auto refused = image::binFolderRefusal(m_dir)) {
            addProblem(m_report, refused->message(m_table));
        }
        return images;
    }

    Section titleBlock(const image::ConfigurationImages* images) const {
        Section s;
        Part about;
        about.table.rows = {
            {text(lang::added::kReportConfiguration), configurationName(m_dir)},
            {text(lang::added::kReportDateTime), m_context.when},
            {text(lang::added::kReportProgram), util::trimmed(identity::kTitleText)},
            {text(lang::added::kReportVersion), identity::kSwVersion},
            {text(lang::added::kReportLanguage), m_context.language},
        };
        s.parts.push_back(std::move(about));

        Part files;
        files.heading = text(lang::added::kReportImages);
        files.empty = text(lang::added::kReportNoImages);
        files.table.header = {text(lang::added::kReportFile), text(lang::added::kReportSize),
                              text(lang::added::kReportChecksum), text(lang::added::kReportSha256)};
        // Counted from zero: the SHA-256 column of the header above.
        files.table.digestColumn = 3;
        // Without images the table keeps its header and has no rows; the note in files.empty is
        // there for that case.
        if (images != nullptr) {
            // block is the offset of the parameter block that holds the image's checksum. Without
            // one the checksum cell stays empty, as for the second ESP32 file.
            const auto file = [](const char* name, const image::ImageBuffer& bytes,
                                 std::optional<std::size_t> block) {
                std::string checksum;
                if (block) {
                    const std::uint32_t sum = image::get32(bytes, *block + image::par::kChecksum);
                    // The same number in both forms: 255 gives "255 (0x000000FF)".
                    checksum = std::to_string(sum) + " (" + hex32(sum) + ")";
                }
                const std::string_view data(reinterpret_cast<const char*>(bytes.data()),
                                            bytes.size());
                return Row{name, std::to_string(bytes.size()), checksum, util::sha256Hex(data)};
            };
            files.table.rows = {
                file(image::kBankFile, images->bank, image::kBankParameterBlock),
                file(image::kEsp32FirstFile, images->esp32First, 0),
                file(image::kEsp32SecondFile, images->esp32Second, std::nullopt),
            };
        }
        s.parts.push_back(std::move(files));
        return s;
    }

    // What is in use, and whether it all passes, before any table: the number of rows of each
    // table that follows (its note where its document could not be read).
    Part summary() const {
        Part part;
        part.heading = text(lang::added::kReportSummary);
        // A part without rows has two meanings, told apart by its note. With the "none" note the
        // document was read and the count is "0"; with another note it was not read, and that note
        // is shown in place of a number. Three listed devices give "3".
        const auto rowsOf = [&](std::size_t section) {
            const Part& p = m_report.sections[section].parts.front();
            return p.table.rows.empty() && !p.empty.empty() &&
                           p.empty != text(lang::added::kReportNone)
                       ? p.empty
                       : std::to_string(p.table.rows.size());
        };
        part.table.rows = {
            {text(lang::added::kReportDevices), rowsOf(2)},
            {text(lang::added::kReportRules), rowsOf(3)},
            {text(lang::added::kReportFunctions), rowsOf(4)},
            {text(lang::added::kReportValid), yesNo(m_report.valid())},
        };
        return part;
    }

    // The value each entry's control shows, in entry order.
    std::vector<std::string> shownValues(const comm::ParGenValues& values) const {
        // One slot for each entry, filled by comm::index(), so that communication() can pick the
        // values by entry, whatever order they are visited in.
        std::vector<std::string> shown(comm::kParGenEntryCount);
        comm::forEachEntry(values, [&](comm::ParGenEntry e, const auto& member) {
            using T = std::decay_t<decltype(member)>;
            std::string& out = shown[comm::index(e)];
            // The members differ in type, so the branch is chosen at compile time: a bool becomes
            // yes or no, an int is a position in a list of items, and the rest is taken as text.
            if constexpr (std::is_same_v<T, bool>) {
                out = yesNo(member);
            } else if constexpr (std::is_same_v<T, int>) {
                // Every int entry except the baud rate is looked up in the parity items; a further
                // int entry with its own list needs a case here.
                const std::span<const char* const> items =
                    e == comm::ParGenEntry::MODBUS_SLAVE_BAUDRATE
                        ? std::span<const char* const>(comm::kBaudRateItems)
                        : std::span<const char* const>(comm::kParityItems);
                // an index outside the list shows no item, as in the dialog
                if (member >= 0 && static_cast<std::size_t>(member) < items.size()) {
                    out = items[static_cast<std::size_t>(member)];
                }
            } else {
                out = member;
            }
        });
        return shown;
    }

    Section communication(const comm::ParGenEntries& parGen) const {
        Section s;
        s.heading = text(lang::added::kReportCommunication);
        if (parGen.error) {
            s.parts.push_back(Part{{}, {}, text(lang::added::kReportNotRead)});
            return s;
        }
        const std::vector<std::string> shown = shownValues(comm::dialogValues(parGen));
        // The lines are gone through once for each box, so the parts follow the order of the
        // captions even if the lines of a box are not next to each other.
        for (std::size_t box = 0; box < comm::kBoxCaptions.size(); ++box) {
            Part part;
            part.heading = heading(comm::kBoxCaptions[box]);
            for (const comm::ParGenLine& line : comm::kDialogLines) {
                if (static_cast<std::size_t>(line.box) != box) {
                    continue;
                }
                std::string value;
                for (int i = 0; i < line.count; ++i) {
                    value += (i > 0 ? "." : "") +
                             shown[comm::index(line.first) + static_cast<std::size_t>(i)];
                }
                // Label 0 means a line without a caption; its first cell stays empty, so the
                // values keep to one column.
                part.table.rows.push_back({line.label != 0 ? text(line.label) : "", value});
            }
            s.parts.push_back(std::move(part));
        }
        return s;
    }

    // A section of one table, or the note that its document could not be read.
    template <typename MakePart>
    Section tableSection(int heading, bool failed, MakePart make) const {
        Section s;
        s.heading = text(heading);
        // make() is not called after a failed read, so rows that were never properly filled do not
        // reach the report.
        if (failed) {
            s.parts.push_back(Part{{}, {}, text(lang::added::kReportNotRead)});
        } else {
            s.parts.push_back(make());
            // Set even when the table has rows. summary() compares with this same text to tell an
            // empty table from an unread document.
            s.parts.back().empty = text(lang::added::kReportNone);
        }
        return s;
    }

    Section devicesSection(const dali::DeviceTable& devices, bool failed) const {
        return tableSection(lang::added::kReportDevices, failed, [&] {
            // The dialog's own grid is built just for its texts, so the headers and device names
            // match what the dialog shows in the same language.
            dali::Grid grid = dali::makeDeviceGrid();
            dali::setDeviceGridTexts(grid, m_table);
            Part part;
            for (const int c : {0, dali::dev::kMinMax, dali::dev::kRecallLevel}) {
                part.table.header.push_back(grid.text(0, c));
            }
            for (std::size_t n = 0; n < devices.size(); ++n) {
                const dali::DeviceRow& d = devices[n];
                if (d.enable == "Y") {
                    // Grid row 0 holds the headers, so device n has its name in row n + 1. Devices
                    // not enabled are left out, and the others keep their own names.
                    part.table.rows.push_back({grid.text(static_cast<int>(n) + 1, 0),
                                               yesNo(d.minMax == "Y"), d.recallLevel});
                }
            }
            return part;
        });
    }

    // Rules or functions: the numbers of the rows listed, then their cells in the dialog's
    // columns, under the dialog's headers.
    template <typename RowT, std::size_t N, typename Listed>
    Part rowsPart(dali::Grid grid, void (*setTexts)(dali::Grid&, const lang::StringTable&),
                  const std::array<dali::fields::TextField<RowT>, N>& fields,
                  const std::vector<RowT>& rows, Listed listed) const {
        setTexts(grid, m_table);
        Part part;
        part.table.header.push_back(grid.text(0, 0));
        // Headers and cells both run over fields in the same order, which keeps each cell under
        // its header.
        for (const auto& field : fields) {
            part.table.header.push_back(grid.text(0, field.column));
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!listed(rows[i])) {
                continue;
            }
            // The number is the row's place in the document, not in the report: if just rows 1 and
            // 3 are listed, they are numbered 1 and 3.
            Row cells{std::to_string(i + 1)};
            for (const auto& field : fields) {
                // field.member is a pointer to a member of the row type, so one loop serves rules
                // and functions alike.
                cells.push_back(rows[i].*field.member);
            }
            part.table.rows.push_back(std::move(cells));
        }
        return part;
    }

    Section rulesSection(const dali::Dali2Rows& rows, bool failed) const {
        return tableSection(lang::added::kReportRules, failed, [&] {
            // Only enabled rules are listed; the numbers of the others are skipped.
            return rowsPart(dali::makeRulesGrid(), &dali::setRulesGridTexts, dali::fields::kRule,
                            rows.rules, [](const dali::RuleRow& r) { return r.enable; });
        });
    }

    Section functionsSection(const dali::Dali2Rows& rows, bool failed) const {
        return tableSection(lang::added::kReportFunctions, failed, [&] {
            return rowsPart(dali::makeFunctionsGrid(), &dali::setFunctionsGridTexts,
                            dali::fields::kFunction, rows.functions,
                            [](const dali::FunctionRow&) { return true; });
        });
    }

    fs::path m_dir;
    // Held by reference: the table must outlive the Builder. The folder and the context are
    // copies.
    const lang::StringTable& m_table;
    ReportContext m_context;
    Report m_report;
};

} // namespace

// Documents that cannot be read, failed checks and a failed build do not stop the report; they are
// stated in its problems.
Report buildReport(const fs::path& configDir, const lang::StringTable& table,
                   const ReportContext& context) {
    return Builder(configDir, table, context).build();
}

namespace {

// Writes the highest digit first. For 0x1B and 2 digits the shifts are 4 and 0, giving "1B".
// Digits above the given count are dropped, so the caller must ask for enough.
void appendHex(std::string& out, std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigits[(value >> shift) & 0x0F];
    }
}

// U+FDD0 to U+FDEF, and the last two code points of every plane.
bool isNonCharacter(std::uint32_t c) {
    // The mask drops the plane and the lowest bit, so 0x1FFFE and 0x1FFFF both come out as 0xFFFE.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

} // namespace

// Makes characters that would not show visible as escapes. Validity is judged for the text as a
// whole: a single malformed sequence makes every byte from 0x80 up appear as \x and two digits,
// even those of well-formed characters. Line breaks are kept.
std::string displayText(std::string_view text) {
    const bool utf8 = util::isValidUtf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // A tab becomes \x09. Once this test is passed, a byte from 0x80 up is known to begin a
        // valid sequence, which the decoding below relies on when it reads ahead.
        if ((b < 0x20 && b != '\n') || b == 0x7F || (b >= 0x80 && !utf8)) {
            out += "\\x";
            appendHex(out, b, 2);
            ++i;
            continue;
        }
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // well-formed UTF-8: a lead byte and its continuation bytes
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // The shift leaves the payload bits of the lead byte, and each further byte adds six. E2
        // 82 AC has length 3 and mask 0x0F: 2, then 0x82, then 0x20AC.
        std::uint32_t c = b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if ((c >= 0x80 && c <= 0x9F) || isNonCharacter(c)) {
            out += c > 0xFFFF ? "\\U" : "\\u";
            appendHex(out, c, c > 0xFFFF ? 8 : 4);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string pageOfPages(const Report& report, int page, int pages) {
    // The text comes from a language file: only its first two %d are filled in, nothing else
    // of it is read as a format.
    std::string out = report.pageOfPages;
    // Counts the places filled, which also picks the number: first the page, then the total. "Page
    // %d of %d" with 2 and 5 gives "Page 2 of 5". A text with fewer places is no error; the
    // numbers left over are not shown.
    int filled = 0;
    for (std::size_t at = out.find("%d"); at != std::string::npos && filled < 2;
         at = out.find("%d", at)) {
        const std::string number = std::to_string(filled == 0 ? page : pages);
        out.replace(at, 2, number);
        // Moves past the number just inserted, so the search goes on in the rest of the text.
        at += number.size();
        ++filled;
    }
    return out;
}

// Returns the first note for the cell, or null if it has none. The pointer leads into notes and
// holds only as long as that list is not changed.
const CellNote* Table::noteAt(std::size_t row, std::size_t column) const {
    for (const CellNote& n : notes) {
        if (n.row == row && n.column == column) {
            return &n;
        }
    }
    return nullptr;
}

} // namespace report
