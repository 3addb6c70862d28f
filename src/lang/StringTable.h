#pragma once

#include "util/FileError.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lang {

inline constexpr int String_Count = 2800;

// What one line of a language file did, as the loader read it.
struct LanguageLine {
    enum class Kind {
        Other,      // does not begin with "STR": a comment or free text
        Set,        // set entry `index`
        Kept,       // names entry `index` with no text: the entry keeps its text
        NotAnEntry, // begins with "STR" but has no "=" or no number before it
        OutOfRange, // names an index outside 0 to 2799
    };
    Kind kind = Kind::Other;
    int number = 0;             // line number, from 1
    int index = -1;             // the entry the line names (Set, Kept, OutOfRange)
    bool separatorBlank = true; // the character dropped before "=" is a blank
    std::string indexText;      // what stands between "STR" and that character, trimmed
};

// The process-wide table of the user's texts, by index (100 x block + offset), UTF-8.
class StringTable {
public:
    // Clears the table and appends the 2800 built-in English texts in index order.
    void Fill_English_Table();

    // Applies the lines of a language file; entries it does not name keep their text.
    // Returns false when the file cannot be read (the table is then unchanged).
    bool Load_Language_File(const std::filesystem::path& path);

    // The same, telling `onLine` what each line did; returns why the file cannot be read.
    [[nodiscard]] std::optional<util::FileError>
    Load_Language_File(const std::filesystem::path& path,
                       const std::function<void(const LanguageLine&)>& onLine);

    // Entry n; an index outside the table gives an empty text.
    const std::string& text(int index) const;
    const std::string& operator[](int index) const { return text(index); }

    void set(int index, std::string value);
    int size() const { return static_cast<int>(m_texts.size()); }

private:
    std::vector<std::string> m_texts;
};

// Replaces each "%d" in `format`, in order, by the next of `args`.
std::string formatMessage(const std::string& format, std::initializer_list<int> args);

// The lines of a language file as decoded UTF-8 text: a byte-order mark selects UTF-8 or
// UTF-16; without one, valid UTF-8 is taken as it is and anything else as Windows-1252.
std::string decodeLanguageFile(const std::string& bytes);

// The built-in English table written as a language file that Load_Language_File reads back
// to the same table: a UTF-8 byte-order mark, then STR<n> = ¶<text>¶ for every entry.
std::string englishTemplate();

// The built-in English table, filled the first time it is asked for: a command that never shows
// a message never pays for it.
const StringTable& englishTable();

// A table written as a language file in the same form as englishTemplate(). With
// `unlessEqualTo`, only the entries that differ from it are written.
std::string languageTemplate(const StringTable& table, const StringTable* unlessEqualTo = nullptr);

} // namespace lang
