#include "app/Settings.h"

#include "lang/WorkspaceLanguage.h"
#include "platform/AtomicFile.h"
#include "util/Document.h"

#include <pugixml.hpp>
#include <sstream>

namespace app {

namespace {

// Every text reads back exactly as written: a text of blanks only is kept, and line ends
// inside a text are not rewritten.
constexpr unsigned kSettingsParsing =
    (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

// Text of root/group/leaf, or nothing when either element is missing.
bool leafText(const pugi::xml_node& root, const char* group, const char* leaf, std::string& out) {
    const pugi::xml_node g = root.child(group);
    if (!g) {
        return false;
    }
    const pugi::xml_node l = g.child(leaf);
    if (!l) {
        return false;
    }
    out = l.text().get();
    return true;
}

bool flag(const pugi::xml_node& group, const char* leaf) {
    const pugi::xml_node l = group.child(leaf);
    return l && std::string_view(l.text().get()) == "1";
}

// A carriage return or a tab in a text is written as a character reference: any other XML
// reader turns a raw carriage return into a line feed (and may fold a raw tab), while a reference
// reads back as the character itself. The layout of the document uses neither, so every one
// in `xml` belongs to a text.
std::string withCharacterReferences(const std::string& xml) {
    std::string out;
    out.reserve(xml.size());
    for (const char c : xml) {
        if (c == '\r') {
            out += "&#13;";
        } else if (c == '\t') {
            out += "&#9;";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::optional<util::FileError> readSettings(AppState& state, const std::filesystem::path& file) {
    state.Project_Name.clear();
    state.Last_IP_Address = kDefaultIpAddress;
    state.Language_Name = kDefaultLanguage;
    state.Enable_Internet = false;
    state.Enable_Update = false;
    state.Enable_Jump_Field_Tables = false;
    state.Double_Click_Auto_Size = false;

    util::DocumentRead read = util::readDocument(file, util::DocumentOptions{kSettingsParsing});
    if (!read.xml) {
        return read.error;
    }
    const pugi::xml_node root = read.root();

    std::string text;
    if (leafText(root, "lastproj", "projectname", text)) {
        state.Project_Name = text;
    }
    if (leafText(root, "lastipadd", "ipaddress", text)) {
        state.Last_IP_Address = text;
    }
    if (const auto language = lang::settingsLanguage(root)) {
        state.Language_Name = *language;
    }
    if (const pugi::xml_node g = root.child("lastinternet")) {
        state.Enable_Internet = flag(g, "enable_internet");
        state.Enable_Update = flag(g, "enable_update");
        state.Enable_Jump_Field_Tables = flag(g, "enable_jump_field_tables");
        state.Double_Click_Auto_Size = flag(g, "Double_Click_Auto_Size");
    }
    return std::nullopt;
}

std::string settingsDocument(const AppState& state) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    auto leaf = [](pugi::xml_node parent, const char* name, const std::string& value) {
        parent.append_child(name).text().set(value.c_str());
    };
    auto bit = [](bool b) { return std::string(b ? "1" : "0"); };
    leaf(root.append_child("lastproj"), "projectname", state.Project_Name);
    leaf(root.append_child("lastipadd"), "ipaddress", state.Last_IP_Address);
    leaf(root.append_child("lastlang"), "language", state.Language_Name);
    pugi::xml_node net = root.append_child("lastinternet");
    leaf(net, "enable_internet", bit(state.Enable_Internet));
    leaf(net, "enable_update", bit(state.Enable_Update));
    leaf(net, "enable_jump_field_tables", bit(state.Enable_Jump_Field_Tables));
    leaf(net, "Double_Click_Auto_Size", bit(state.Double_Click_Auto_Size));

    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return withCharacterReferences(out.str());
}

std::optional<util::FileError> Save_Setting(const AppState& state) {
    return platform::writeFileAtomic(state.Exe_Dir / "Tessaron.xml", settingsDocument(state));
}

} // namespace app
