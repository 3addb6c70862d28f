#include "dali/DaliDocuments.h"

#include "dali/DaliFields.h"
#include "dali/DaliVocabulary.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/DocumentSet.h"
#include "util/Convert.h"
#include "util/Document.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <algorithm>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

namespace dali {

namespace {

// Recall levels a reader keeps; any other text reads as "None".
constexpr std::string_view kRecallMinMax = vocab::kRecallMinMax;
constexpr std::string_view kRecallOld = vocab::kRecallOldValue;

// Reads a document for the dialog: one without any element (empty, or only a comment) is no
// error, its tables read as empty.
util::DocumentRead readForDialog(const std::filesystem::path& file) {
    util::DocumentOptions options;
    options.emptyAllowed = true;
    return util::readDocument(file, options);
}

// A flag element of DALI_Access.xml is set only by the exact text "1".
bool isOne(const pugi::xml_node& node) {
    return node && std::string_view(node.text().get()) == "1";
}

// Reads a row's attributes by name into cells; a missing one leaves its cell blank. The search
// starts after the attribute found last, so a row in write order costs one comparison each.
class RowReader {
public:
    explicit RowReader(const pugi::xml_node& row) : m_row(row) {}
    void operator()(const char* name, std::string& cell) {
        const pugi::xml_attribute a = m_row.attribute(name, m_hint);
        if (a) {
            cell.assign(a.value());
        } else {
            cell.clear();
        }
    }
    const char* value(const char* name) {
        const pugi::xml_attribute a = m_row.attribute(name, m_hint);
        return a.value();
    }

private:
    pugi::xml_node m_row;
    pugi::xml_attribute m_hint;
};

// "1" when the cell, trimmed and in upper case, is "Y".
const char* flagOf(const std::string& cell) {
    return util::toUpperAscii(util::trimmed(cell)) == "Y" ? "1" : "0";
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// No declaration, no indentation, UTF-8; control characters in attributes are escaped by
// pugixml (&#10; and so on), so line breaks survive reading.
std::string save(const pugi::xml_document& doc) {
    StringWriter writer;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.out);
}

pugi::xml_node newDocument(pugi::xml_document& doc, const char* rootName) {
    pugi::xml_node root = doc.append_child(rootName);
    doc.append_child(pugi::node_comment).set_value(identity::kVersionComment);
    return root;
}

void setAttr(pugi::xml_node& row, const char* name, const std::string& value) {
    row.append_attribute(name).set_value(value.c_str());
}

// Each child element of `section` in turn fills the row `next()` gives, until it gives none.
template <typename Next, typename Fields, typename First>
void readRows(const pugi::xml_node& section, Next next, const Fields& textFields, First first) {
    for (const pugi::xml_node row : section.children()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        auto* values = next();
        if (values == nullptr) {
            break;
        }
        RowReader get(row);
        first(get, *values);
        for (const auto& field : textFields) {
            get(field.attribute, values->*field.member);
        }
    }
}

// The i-th child element fills table row i; rows beyond the table are ignored.
template <typename Table> auto tableRows(Table& table) {
    return
        [&table, i = std::size_t{0}]() mutable { return i < table.size() ? &table[i++] : nullptr; };
}

// The same, then rows beyond the table go to `more`.
template <typename Table, typename Row> auto tableRowsThen(Table& table, std::vector<Row>& more) {
    return [&table, &more, i = std::size_t{0}]() mutable {
        return i < table.size() ? &table[i++] : &more.emplace_back();
    };
}

// Every child element adds a row.
template <typename Row> auto allRows(std::vector<Row>& rows) {
    return [&rows]() { return &rows.emplace_back(); };
}

// One `row` per table row down to the first whose `key` cell, trimmed, is empty; `after(row,
// i)` adds to written row i what the table does not hold. The number of rows written.
template <typename Table, typename Key, typename Fields, typename First, typename After>
std::size_t writeRows(pugi::xml_node section, const Table& table, Key key, const Fields& textFields,
                      First first, After after) {
    std::size_t written = 0;
    for (const auto& values : table) {
        if (util::trimmed(values.*key).empty()) {
            break;
        }
        pugi::xml_node row = section.append_child(vocab::kRow);
        first(row, values);
        for (const auto& field : textFields) {
            setAttr(row, field.attribute, values.*field.member);
        }
        after(row, written++);
    }
    return written;
}

void writeFunctionRow(pugi::xml_node section, const FunctionRow& values) {
    pugi::xml_node row = section.append_child(vocab::kRow);
    for (const auto& field : fields::kFunction) {
        setAttr(row, field.attribute, values.*field.member);
    }
}

std::string pathText(const std::filesystem::path& file) {
    const std::u8string u8 = file.u8string();
    return std::string(u8.begin(), u8.end());
}

} // namespace

std::optional<util::FileError> readDaliAccess(const std::filesystem::path& file, DeviceTable& out) {
    std::fill(out.begin(), out.end(), DeviceRow{});
    const util::DocumentRead read = readForDialog(file);
    // The root element is read whatever its name.
    const pugi::xml_node root = read.root();
    if (!root) {
        return read.error;
    }
    // One pass over the children instead of 192 searches; of two with a name the first counts.
    std::unordered_map<std::string_view, pugi::xml_node> children;
    for (const pugi::xml_node child : root.children()) {
        if (child.type() == pugi::node_element) {
            children.try_emplace(child.name(), child);
        }
    }
    const auto child = [&children](const std::string& name) {
        const auto it = children.find(name);
        return it == children.end() ? pugi::xml_node() : it->second;
    };
    for (int n = 0; n < kDeviceCount; ++n) {
        const std::string base = vocab::kDevicePrefix + std::to_string(n);
        DeviceRow& device = out[static_cast<std::size_t>(n)];
        const pugi::xml_node enable = child(base);
        device.enable.assign(1, isOne(enable) ? 'Y' : 'N');
        if (const pugi::xml_node minMax = child(base + vocab::kMinMaxSuffix)) {
            device.minMax.assign(1, isOne(minMax) ? 'Y' : 'N');
        }
        if (const pugi::xml_node recall = child(base + vocab::kRecallSuffix)) {
            const std::string_view text = recall.text().get();
            device.recallLevel =
                text == kRecallMinMax || text == kRecallOld ? std::string(text) : "None";
        }
    }
    return std::nullopt;
}

std::optional<util::FileError> readDali2Access(const std::filesystem::path& file,
                                               FunctionTable& functions, RuleTable& rules,
                                               std::vector<FunctionRow>& more) {
    // Emptied in place: the tables are large.
    std::fill(functions.begin(), functions.end(), FunctionRow{});
    std::fill(rules.begin(), rules.end(), RuleRow{});
    more.clear();
    const util::DocumentRead read = readForDialog(file);
    if (read.error) {
        return read.error;
    }
    const pugi::xml_node root =
        read.xml ? read.xml->child(vocab::kDali2AccessRoot) : pugi::xml_node();
    readRows(root.child(vocab::kFunctionList), tableRowsThen(functions, more), fields::kFunction,
             [](RowReader&, FunctionRow&) {});
    readRows(root.child(vocab::kRuleList), tableRows(rules), fields::kRule,
             [](RowReader& get, RuleRow& r) {
                 r.enable = std::string_view(get.value(vocab::rule::kEnable)) != vocab::kNo;
             });
    return std::nullopt;
}

std::optional<util::FileError> readDali2Rows(const std::filesystem::path& file, Dali2Rows& out) {
    out = Dali2Rows{};
    const util::DocumentRead read = readForDialog(file);
    if (read.error) {
        return read.error;
    }
    const pugi::xml_node root =
        read.xml ? read.xml->child(vocab::kDali2AccessRoot) : pugi::xml_node();
    readRows(root.child(vocab::kFunctionList), allRows(out.functions), fields::kFunction,
             [](RowReader&, FunctionRow&) {});
    readRows(root.child(vocab::kRuleList), allRows(out.rules), fields::kRule,
             [](RowReader& get, RuleRow& r) {
                 r.enable = std::string_view(get.value(vocab::rule::kEnable)) == vocab::kYes;
             });
    return std::nullopt;
}

ReadReport readDaliDocuments(const std::filesystem::path& daliAccessFile,
                             const std::filesystem::path& dali2AccessFile, DaliAccessValues& out) {
    ReadReport report;
    report.daliAccess = readDaliAccess(daliAccessFile, out.devices);
    report.dali2Access =
        readDali2Access(dali2AccessFile, out.functions, out.rules, out.moreFunctions);
    return report;
}

std::string daliAccessXml(const DeviceTable& devices, const ReaderOnlyValues* extra) {
    pugi::xml_document doc;
    pugi::xml_node root = newDocument(doc, vocab::kDaliAccessRoot);
    for (int n = 0; n < kDeviceCount; ++n) {
        const DeviceRow& device = devices[static_cast<std::size_t>(n)];
        const std::string base = vocab::kDevicePrefix + std::to_string(n);
        root.append_child(base.c_str()).text().set(flagOf(device.enable));
        root.append_child((base + vocab::kMinMaxSuffix).c_str()).text().set(flagOf(device.minMax));
        root.append_child((base + vocab::kRecallSuffix).c_str())
            .text()
            .set(device.recallLevel.c_str());
        if (extra != nullptr && extra->startBreak[static_cast<std::size_t>(n)]) {
            root.append_child((base + vocab::kDimmingModeSuffix).c_str())
                .text()
                .set(vocab::kStartBreak);
        }
    }
    return save(doc);
}

std::string dali2AccessXml(const FunctionTable& functions, const RuleTable& rules,
                           const std::vector<FunctionRow>& more, const ReaderOnlyValues* extra) {
    pugi::xml_document doc;
    pugi::xml_node root = newDocument(doc, vocab::kDali2AccessRoot);

    // Each table ends at its first row without a Function / Dev/Sen.
    const pugi::xml_node functionList = root.append_child(vocab::kFunctionList);
    writeRows(
        functionList, functions, &FunctionRow::function, fields::kFunction,
        [](pugi::xml_node&, const FunctionRow&) {}, [](pugi::xml_node&, std::size_t) {});
    for (const FunctionRow& f : more) {
        writeFunctionRow(functionList, f);
    }
    writeRows(
        root.append_child(vocab::kRuleList), rules, &RuleRow::deviceSensor, fields::kRule,
        [](pugi::xml_node& row, const RuleRow& r) {
            setAttr(row, vocab::rule::kEnable, r.enable ? vocab::kYes : vocab::kNo);
        },
        [extra](pugi::xml_node& row, std::size_t i) {
            if (extra != nullptr && !extra->ruleEvents[i].empty()) {
                setAttr(row, vocab::rule::kEvent, extra->ruleEvents[i]);
            }
        });
    return save(doc);
}

WriteReport writeDaliDocuments(const std::filesystem::path& daliAccessFile,
                               const std::filesystem::path& dali2AccessFile,
                               const DaliAccessValues& values) {
    WriteReport report;
    const std::string devices = daliAccessXml(values.devices);
    const std::string tables = dali2AccessXml(values.functions, values.rules, values.moreFunctions);
    const std::filesystem::path folder = daliAccessFile.parent_path();
    if (dali2AccessFile.parent_path() == folder) {
        // One set: a stop at any moment leaves both old documents or both new ones.
        const platform::SetDocument set[] = {{util::utf8Of(daliAccessFile.filename()), devices},
                                             {util::utf8Of(dali2AccessFile.filename()), tables}};
        report.error = platform::writeDocumentSet(folder.empty() ? "." : folder, set);
        return report;
    }
    // Two folders cannot change in one step: one after the other.
    report.error = platform::writeFileAtomic(daliAccessFile, devices);
    if (report.error) {
        return report;
    }
    report.firstWritten = true;
    report.error = platform::writeFileAtomic(dali2AccessFile, tables);
    return report;
}

std::string writeErrorText(const lang::StringTable& table, const WriteReport& report) {
    if (!report.error) {
        return {};
    }
    std::string text = table.text(lang::added::kDaliDocumentNotSaved) +
                       pathText(report.error->path) + table.text(lang::added::kReasonSeparator) +
                       report.error->reason;
    if (report.firstWritten) {
        text += "\n" + table.text(lang::added::kDaliFirstSavedOnly);
    }
    return text;
}

} // namespace dali
