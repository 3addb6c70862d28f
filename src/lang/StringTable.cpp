/*
 * Keeps the user's texts by index and reads and writes them as language files. A table is filled
 * with English first; a language file then goes through readFile, decodeLanguageFile and a line
 * splitter, and applyLine overwrites one entry for each valid line. Entries the file leaves out
 * therefore keep their earlier text. languageTemplate writes the form applyLine reads, with marks
 * around each text that protect its edge blanks, and formatMessage fills in the numbers when a
 * text is shown.
 */
#include "lang/StringTable.h"

#include "lang/AddedTexts.h"
#include "lang/EnglishTable.h"
#include "util/Convert.h"
#include "util/Document.h"

#include <cstdint>

namespace lang {

namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6"; // the marker of a text's edges

// Writes one code point in one to four bytes; 0x20AC, for example, becomes E2 82 AC. Callers must
// replace surrogates beforehand, as they are not checked here.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string decodeUtf16(std::string_view s, bool bigEndian) {
    std::string out;
    out.reserve(s.size());
    // An odd last byte is half a unit and is left out.
    const std::size_t n = s.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const auto b0 = static_cast<unsigned char>(s[2 * i]);
        const auto b1 = static_cast<unsigned char>(s[2 * i + 1]);
        std::uint32_t u = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            const auto c0 = static_cast<unsigned char>(s[2 * (i + 1)]);
            const auto c1 = static_cast<unsigned char>(s[2 * (i + 1) + 1]);
            const std::uint32_t lo = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The second unit is then skipped, as it is used up.
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            } else {
                // A high half without its low half becomes the replacement character; the unit
                // after it is still decoded on its own.
                u = 0xFFFD;
            }
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

std::string decodeWindows1252(std::string_view s) {
    // 0x80 to 0x9F differ from Latin-1; undefined positions map to U+FFFD.
    static constexpr std::uint16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            appendUtf8(out, kHigh[c - 0x80]);
        } else {
            // From 0xA0 up the byte equals the code point, so 0xE9 becomes C3 A9.
            appendUtf8(out, c);
        }
    }
    return out;
}

// One line of a language file, applied as the loader's rules say.
LanguageLine applyLine(std::vector<std::string>& table, std::string_view rawLine) {
    LanguageLine result;
    const std::string line = util::trimmed(rawLine);
    if (line.rfind("STR", 0) != 0) {
        return result;
    }
    result.kind = LanguageLine::Kind::NotAnEntry;
    const std::size_t eq = line.find('=');
    // The smallest usable position is 4; below that, eq - 4 would wrap around, being unsigned. In
    // "STR12 = x" eq is 6, so the two characters from position 3 give "12".
    if (eq == std::string::npos || eq < 4) {
        return result;
    }
    // The index runs from the fourth character up to the one before "=", which is dropped
    // whatever it is (the separator).
    result.indexText = util::trimmed(std::string_view(line).substr(3, eq - 4));
    result.separatorBlank = line[eq - 1] == ' ' || line[eq - 1] == '\t';
    const std::optional<int> index = util::parseInt(result.indexText);
    if (!index) {
        return result;
    }
    result.index = *index;
    if (*index < 0 || *index >= String_Count) {
        result.kind = LanguageLine::Kind::OutOfRange;
        return result;
    }
    result.kind = LanguageLine::Kind::Kept;
    std::string text = util::trimmed(std::string_view(line).substr(eq + 1));
    // Only a line with nothing after "=" keeps the old text. An entry written as two marks with
    // nothing between them passes this test and is set to an empty text.
    if (text.empty()) {
        return result;
    }
    // Cuts a trailing remark. This comes before the marks are handled, so "/#/" ends the text even
    // between them.
    if (const std::size_t c = text.find("/#/"); c != std::string::npos) {
        text = util::trimmed(std::string_view(text).substr(0, c));
    }
    // The outer blanks are already trimmed, so removing the marks now leaves the blanks inside
    // them: "¶ x ¶" becomes " x ".
    if (text.rfind(kPilcrow, 0) == 0) {
        text.erase(0, kPilcrow.size());
    }
    if (const std::size_t m = text.find(kPilcrow); m != std::string::npos) {
        text.resize(m);
    }
    table[static_cast<std::size_t>(*index)] = std::move(text);
    result.kind = LanguageLine::Kind::Set;
    return result;
}

} // namespace

void StringTable::Fill_English_Table() {
    // The single blank marks an entry without a text; checkLanguageFile skips entries whose
    // English is exactly that.
    m_texts.assign(String_Count, " ");
    for (const EnglishEntry& e : englishEntries()) {
        m_texts[static_cast<std::size_t>(e.index)] = std::string(e.text);
    }
    for (const EnglishEntry& e : addedEntries()) {
        m_texts[static_cast<std::size_t>(e.index)] = std::string(e.text);
    }
}

std::string decodeLanguageFile(const std::string& bytes) {
    std::string_view s(bytes);
    if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") {
        return std::string(s.substr(3));
    }
    if (s.size() >= 2 && s.substr(0, 2) == "\xFF\xFE") {
        return decodeUtf16(s.substr(2), false);
    }
    if (s.size() >= 2 && s.substr(0, 2) == "\xFE\xFF") {
        return decodeUtf16(s.substr(2), true);
    }
    // This test must come before the fallback, because decodeWindows1252 accepts every byte
    // sequence and would garble UTF-8 accents.
    if (util::isValidUtf8(s)) {
        return bytes;
    }
    return decodeWindows1252(s);
}

bool StringTable::Load_Language_File(const std::filesystem::path& path) {
    return !Load_Language_File(path, {});
}

std::optional<util::FileError>
StringTable::Load_Language_File(const std::filesystem::path& path,
                                const std::function<void(const LanguageLine&)>& onLine) {
    std::string bytes;
    // Reading comes before any change, so a failure leaves the table as it was.
    if (auto failed = util::readFile(path, bytes)) {
        return failed;
    }
    // applyLine checks an index against String_Count only, so a table never filled must reach that
    // size first.
    if (m_texts.size() != static_cast<std::size_t>(String_Count)) {
        m_texts.resize(String_Count, " ");
    }
    const std::string text = decodeLanguageFile(bytes);
    std::size_t start = 0;
    int number = 1;
    const std::size_t n = text.size();
    // Runs one step past the end so that a last line without a line break is applied too.
    for (std::size_t i = 0; i <= n; ++i) {
        if (i == n || text[i] == '\r' || text[i] == '\n') {
            LanguageLine line = applyLine(m_texts, std::string_view(text).substr(start, i - start));
            if (onLine) {
                line.number = number;
                onLine(line);
            }
            ++number;
            // Takes CR LF as one line end; counted as two, the line numbers would run ahead of
            // those in an editor.
            if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    return std::nullopt;
}

// The reference points into the table, so a later fill, load or set can change or invalidate it.
const std::string& StringTable::text(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_texts.size()) {
        static const std::string empty; // made on first use: a run that shows no text has none
        return empty;
    }
    return m_texts[static_cast<std::size_t>(index)];
}

void StringTable::set(int index, std::string value) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_texts.size()) {
        m_texts[static_cast<std::size_t>(index)] = std::move(value);
    }
}

std::string formatMessage(const std::string& format, std::initializer_list<int> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Once the values run out, further "%d" stay as written, and surplus values are ignored:
        // "%d of %d" with 3 and 8 gives "3 of 8", with 3 alone "3 of %d".
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' &&
            next != args.end()) {
            out += std::to_string(*next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string languageTemplate(const StringTable& table, const StringTable* unlessEqualTo) {
    // The byte-order mark makes decodeLanguageFile take the file as UTF-8 without guessing.
    std::string out = "\xEF\xBB\xBF";
    for (int i = 0; i < String_Count; ++i) {
        if (unlessEqualTo != nullptr && unlessEqualTo->text(i) == table.text(i)) {
            continue;
        }
        out += "STR" + std::to_string(i) + " = ";
        out += kPilcrow;
        out += table.text(i);
        out += kPilcrow;
        out += "\r\n";
    }
    return out;
}

std::string englishTemplate() {
    return languageTemplate(englishTable());
}

const StringTable& englishTable() {
    static const StringTable table = [] {
        StringTable t;
        t.Fill_English_Table();
        return t;
    }();
    return table;
}

} // namespace lang
