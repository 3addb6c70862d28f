#include "dali/DaliDocuments.h"

#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "platform/AtomicFile.h"
#include "util/Convert.h"

#include <pugixml.hpp>
#include <string_view>

namespace dali {

namespace {

constexpr const char* kVersionComment = "SW_VERSION = 1.400";

// Recall levels a reader keeps; any other text reads as "None".
constexpr std::string_view kRecallMinMax = "Recall Min-Max Level for Switch";
constexpr std::string_view kRecallOld = "Recall Old Value Level for Switch";

// Loads an existing document. A missing file is no error and gives false with no error.
bool loadDocument(const std::filesystem::path& file, pugi::xml_document& doc,
                  std::optional<DocumentError>& error) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (ec || !exists) {
        return false;
    }
    std::string data;
    std::string reason;
    if (!platform::readWholeFile(file, data, reason)) {
        error = DocumentError{file, reason};
        return false;
    }
    const pugi::xml_parse_result result = doc.load_buffer(data.data(), data.size());
    if (!result) {
        error = DocumentError{file, std::string(result.description()) + " (byte " +
                                        std::to_string(result.offset) + ")"};
        doc.reset();
        return false;
    }
    return true;
}

std::string attr(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute a = node.attribute(name);
    return a ? std::string(a.value()) : std::string();
}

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
    doc.append_child(pugi::node_comment).set_value(kVersionComment);
    return root;
}

void setAttr(pugi::xml_node& row, const char* name, const std::string& value) {
    row.append_attribute(name).set_value(value.c_str());
}

std::string pathText(const std::filesystem::path& file) {
    const std::u8string u8 = file.u8string();
    return std::string(u8.begin(), u8.end());
}

} // namespace

std::optional<DocumentError> readDaliAccess(const std::filesystem::path& file, DeviceTable& out) {
    out = DeviceTable{};
    pugi::xml_document doc;
    std::optional<DocumentError> error;
    if (!loadDocument(file, doc, error)) {
        return error;
    }
    // The first top-level node is the root whatever its name (declarations and comments are
    // not nodes with the default parse flags).
    const pugi::xml_node root = doc.first_child();
    if (!root) {
        return std::nullopt;
    }
    for (int n = 0; n < kDeviceCount; ++n) {
        const std::string base = "DALI_ID_DEVICE_" + std::to_string(n);
        DeviceRow& device = out[static_cast<std::size_t>(n)];
        const pugi::xml_node enable = root.child(base.c_str());
        device.enable = enable && std::string_view(enable.text().get()) == "1" ? "Y" : "N";
        if (const pugi::xml_node minMax = root.child((base + "_MIN_MAN_VALUE").c_str())) {
            device.minMax = std::string_view(minMax.text().get()) == "1" ? "Y" : "N";
        }
        if (const pugi::xml_node recall = root.child((base + "_RECALL_LEVEL").c_str())) {
            const std::string_view text = recall.text().get();
            device.recallLevel =
                text == kRecallMinMax || text == kRecallOld ? std::string(text) : "None";
        }
    }
    return std::nullopt;
}

std::optional<DocumentError> readDali2Access(const std::filesystem::path& file,
                                             FunctionTable& functions, RuleTable& rules) {
    functions = FunctionTable{};
    rules = RuleTable{};
    pugi::xml_document doc;
    std::optional<DocumentError> error;
    if (!loadDocument(file, doc, error)) {
        return error;
    }
    const pugi::xml_node root = doc.child("DALI2_Access");

    std::size_t i = 0;
    for (const pugi::xml_node row : root.child("DALI2_Functions_Rules").children()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        if (i == functions.size()) {
            break;
        }
        FunctionRow& f = functions[i++];
        f.function = attr(row, "Function");
        f.condition = attr(row, "Condition");
        f.value = attr(row, "Value");
        f.channel = attr(row, "Channel");
        f.val = attr(row, "Val");
        f.nextFunction = attr(row, "Next_Function");
        f.mnemonic = attr(row, "Mnemonic");
    }

    i = 0;
    for (const pugi::xml_node row : root.child("DALI2_SetAccess_Rules").children()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        if (i == rules.size()) {
            break;
        }
        RuleRow& r = rules[i++];
        r.enable = std::string_view(row.attribute("Enable").value()) != "N";
        r.deviceSensor = attr(row, "DeviceSensor");
        r.type = attr(row, "Type");
        r.channelNumber = attr(row, "ChannelNumber");
        r.instance = attr(row, "Instance");
        r.command = attr(row, "Command");
        r.timeSend = attr(row, "TimeSend");
        r.timeOut = attr(row, "TimeOut");
        r.function = attr(row, "Function");
        r.position = attr(row, "Position");
        r.numBytes = attr(row, "NumBytes");
        r.mnemonic = attr(row, "Mnemonic");
    }
    return std::nullopt;
}

ReadReport readDaliDocuments(const std::filesystem::path& daliAccessFile,
                             const std::filesystem::path& dali2AccessFile, DaliAccessValues& out) {
    ReadReport report;
    report.daliAccess = readDaliAccess(daliAccessFile, out.devices);
    report.dali2Access = readDali2Access(dali2AccessFile, out.functions, out.rules);
    return report;
}

std::string daliAccessXml(const DeviceTable& devices) {
    pugi::xml_document doc;
    pugi::xml_node root = newDocument(doc, "DALI_Access");
    for (int n = 0; n < kDeviceCount; ++n) {
        const DeviceRow& device = devices[static_cast<std::size_t>(n)];
        const std::string base = "DALI_ID_DEVICE_" + std::to_string(n);
        root.append_child(base.c_str()).text().set(flagOf(device.enable));
        root.append_child((base + "_MIN_MAN_VALUE").c_str()).text().set(flagOf(device.minMax));
        root.append_child((base + "_RECALL_LEVEL").c_str()).text().set(device.recallLevel.c_str());
    }
    return save(doc);
}

std::string dali2AccessXml(const FunctionTable& functions, const RuleTable& rules) {
    pugi::xml_document doc;
    pugi::xml_node root = newDocument(doc, "DALI2_Access");

    // Each table ends at its first row without a Function / Dev/Sen.
    pugi::xml_node fs = root.append_child("DALI2_Functions_Rules");
    for (const FunctionRow& f : functions) {
        if (util::trimmed(f.function).empty()) {
            break;
        }
        pugi::xml_node row = fs.append_child("row");
        setAttr(row, "Function", f.function);
        setAttr(row, "Condition", f.condition);
        setAttr(row, "Value", f.value);
        setAttr(row, "Channel", f.channel);
        setAttr(row, "Val", f.val);
        setAttr(row, "Next_Function", f.nextFunction);
        setAttr(row, "Mnemonic", f.mnemonic);
    }

    pugi::xml_node rs = root.append_child("DALI2_SetAccess_Rules");
    for (const RuleRow& r : rules) {
        if (util::trimmed(r.deviceSensor).empty()) {
            break;
        }
        pugi::xml_node row = rs.append_child("row");
        setAttr(row, "Enable", r.enable ? "Y" : "N");
        setAttr(row, "DeviceSensor", r.deviceSensor);
        setAttr(row, "Type", r.type);
        setAttr(row, "ChannelNumber", r.channelNumber);
        setAttr(row, "Instance", r.instance);
        setAttr(row, "Command", r.command);
        setAttr(row, "TimeSend", r.timeSend);
        setAttr(row, "TimeOut", r.timeOut);
        setAttr(row, "Function", r.function);
        setAttr(row, "Position", r.position);
        setAttr(row, "NumBytes", r.numBytes);
        setAttr(row, "Mnemonic", r.mnemonic);
    }
    return save(doc);
}

WriteReport writeDaliDocuments(const std::filesystem::path& daliAccessFile,
                               const std::filesystem::path& dali2AccessFile,
                               const DaliAccessValues& values) {
    WriteReport report;
    std::string reason;
    if (!platform::writeFileAtomic(daliAccessFile, daliAccessXml(values.devices), reason)) {
        report.error = DocumentError{daliAccessFile, reason};
        return report;
    }
    report.firstWritten = true;
    if (!platform::writeFileAtomic(dali2AccessFile, dali2AccessXml(values.functions, values.rules),
                                   reason)) {
        report.error = DocumentError{dali2AccessFile, reason};
    }
    return report;
}

std::string readErrorText(const lang::StringTable& table, const DocumentError& error) {
    return table.text(lang::added::kDaliDocumentNotRead) + pathText(error.file) +
           table.text(lang::added::kReasonSeparator) + error.reason;
}

std::string dialogReadErrorText(const lang::StringTable& table, const DocumentError& error) {
    return readErrorText(table, error) + "\n" + table.text(lang::added::kDaliDefaultsShown);
}

std::string writeErrorText(const lang::StringTable& table, const WriteReport& report) {
    if (!report.error) {
        return {};
    }
    std::string text = table.text(lang::added::kDaliDocumentNotSaved) +
                       pathText(report.error->file) + table.text(lang::added::kReasonSeparator) +
                       report.error->reason;
    if (report.firstWritten) {
        text += "\n" + table.text(lang::added::kDaliFirstSavedOnly);
    }
    return text;
}

} // namespace dali
