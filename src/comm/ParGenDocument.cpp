/*
 * Reads, defaults and writes the parameter document, one XML element per entry. Reading gives raw
 * texts, dialogValues turns them into typed values over the defaults, and parGenDocument turns
 * such values back into text. All conversions walk the same entries through forEachEntry and
 * choose by the member's type: text, number or flag.
 */
#include "comm/ParGenDocument.h"

#include "platform/AtomicFile.h"
#include "util/Convert.h"
#include "util/Document.h"
#include "util/HotPath.h"
#include "util/Identity.h"

#include <pugixml.hpp>
#include <sstream>
#include <system_error>
#include <type_traits>

namespace comm {

TESSARON_HOT ParGenEntries readParGenEntries(const std::filesystem::path& path) {
    ParGenEntries out;
    // Keep an element holding only blanks as it was typed: the default flags would drop
    // whitespace-only text, and a field's text is stored unchanged.
    const util::DocumentRead read = util::readDocument(
        path, {pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8});
    if (read.error) {
        out.error = read.error;
        return out;
    }
    // A missing file is not an error: found is false and the texts stay unset.
    out.found = !read.missing();
    const pugi::xml_node root = read.root();
    for (std::size_t i = 0; i < kParGenEntryCount; ++i) {
        // An absent element leaves its text unset, while an empty one stores an empty string;
        // dialogValues puts the default only in place of the first.
        if (const pugi::xml_node node = root.child(kParGenEntries[i].name)) {
            out.text[i] = node.text().get();
        }
    }
    return out;
}

// Each default is kept as an int: 5 becomes "5" in a text member and true in a flag.
ParGenValues::ParGenValues() {
    forEachEntry(*this, [](ParGenEntry e, auto& member) {
        const int value = entryInfo(e).defaultValue;
        using T = std::remove_reference_t<decltype(member)>;
        if constexpr (std::is_same_v<T, std::string>) {
            member = std::to_string(value);
        } else if constexpr (std::is_same_v<T, int>) {
            member = value;
        } else {
            member = value != 0;
        }
    });
}

ParGenValues dialogValues(const ParGenEntries& entries) {
    ParGenValues values;
    forEachEntry(values, [&entries](ParGenEntry e, auto& member) {
        const std::optional<std::string>& text = entries[e];
        if (!text) {
            return; // the member already holds the default
        }
        using T = std::remove_reference_t<decltype(member)>;
        if constexpr (std::is_same_v<T, std::string>) {
            member = *text;
        } else if constexpr (std::is_same_v<T, int>) {
            // A number that cannot be read falls back to the default. Text members above keep what
            // was read, valid or not, and are judged by Controllo_Dati.
            member = util::toIntOr(*text, entryInfo(e).defaultValue);
        } else {
            // Only the exact text 1 sets a flag; "true" or "1 " gives false.
            member = *text == "1";
        }
    });
    return values;
}

std::string parGenDocument(const ParGenValues& values) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kParGenRoot);
    // Appended to the document, not to the root, so the comment follows the closing root tag.
    doc.append_child(pugi::node_comment).set_value(identity::kVersionComment);
    forEachEntry(values, [&root](ParGenEntry e, const auto& member) {
        using T = std::remove_cvref_t<decltype(member)>;
        std::string text;
        if constexpr (std::is_same_v<T, std::string>) {
            text = member;
        } else if constexpr (std::is_same_v<T, int>) {
            text = std::to_string(member);
        } else {
            text.assign(1, member ? '1' : '0');
        }
        root.append_child(entryInfo(e).name).text().set(text.c_str());
    });
    std::ostringstream out;
    // Raw format adds no indentation or line breaks between the elements.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

std::optional<util::FileError> writeParGen(const std::filesystem::path& path,
                                           const ParGenValues& values) {
    // The whole text is built in memory before the file is written.
    return platform::writeFileAtomic(path, parGenDocument(values));
}

} // namespace comm
