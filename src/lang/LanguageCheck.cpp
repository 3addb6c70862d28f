/*
 * Checks a translation by loading it with the program's own loader and comparing the result with
 * English. The loader reports each line through a callback, which notes faulty lines at once and
 * remembers which line set each entry. After the load, the entries that were set are compared with
 * a fresh English table for their %d count and edge blanks. Both kinds of findings end up in one
 * list, sorted by line.
 */
#include "lang/LanguageCheck.h"

#include <algorithm>
#include <map>

namespace lang {

namespace {

// Steps two characters past each match, so "%d of %d" counts 2. Only the exact pair "%d" counts,
// the same pair formatMessage replaces.
int countPercentD(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d", at + 2)) {
        ++n;
    }
    return n;
}

bool startsWithBlank(const std::string& s) {
    return !s.empty() && s.front() == ' ';
}
bool endsWithBlank(const std::string& s) {
    return !s.empty() && s.back() == ' ';
}

// The end of the language question follows the language's name: a language whose verb comes
// last needs a blank there ("... auf Italiano umstellen?").
bool leadingBlankIsFree(int index) {
    return index == 318;
}

} // namespace

LanguageCheck checkLanguageFile(const std::filesystem::path& file) {
    LanguageCheck check;
    // English goes in first, so entries the file does not name read as they do in the running
    // program.
    check.table.Fill_English_Table();
    std::map<int, int> setBy; // entry -> the line that set it last
    auto problem = [&check](int line, std::string text) {
        check.problems.push_back({line, std::move(text)});
    };
    check.error = check.table.Load_Language_File(file, [&](const LanguageLine& l) {
        using Kind = LanguageLine::Kind;
        switch (l.kind) {
        case Kind::Other:
            return;
        case Kind::NotAnEntry:
            problem(l.number, "begins with \"STR\" but is not an entry (STR<index> = text)");
            return;
        case Kind::OutOfRange:
            problem(l.number, "index " + std::to_string(l.index) + " is outside 0 to " +
                                  std::to_string(String_Count - 1) + "; the line is ignored");
            return;
        case Kind::Set:
        // A line without text goes on to the separator check too, since its index may also have
        // lost a digit.
        case Kind::Kept:
            break;
        }
        // For example, in "STR12= x" the dropped character is the 2, so the line names entry 1
        // instead of 12.
        if (!l.separatorBlank) {
            problem(l.number, "the character before \"=\" is not a blank: the loader drops "
                              "it, so this line names entry " +
                                  std::to_string(l.index));
        }
        // A later line for the same entry overwrites the number, so a finding points at the line
        // whose text is in effect. A Kept line changes no text and must not take over.
        if (l.kind == Kind::Set) {
            setBy[l.index] = l.number;
        }
    });
    // Without a readable file no entry was set, so there is nothing to compare; the table stays
    // English.
    if (check.error) {
        return check;
    }
    StringTable english;
    english.Fill_English_Table();
    for (const auto& [index, line] : setBy) {
        const std::string& en = english.text(index);
        const std::string& t = check.table.text(index);
        if (en == " ") {
            continue; // an entry this model shows nowhere: nothing to compare with
        }
        const std::string entry = "entry " + std::to_string(index) + ": ";
        // With fewer %d than English a value would not be shown; with more, the surplus "%d" would
        // stay in the message as written.
        if (countPercentD(t) != countPercentD(en)) {
            problem(line, entry + std::to_string(countPercentD(t)) + " \"%d\" where English has " +
                              std::to_string(countPercentD(en)));
        }
        // Edge blanks matter because texts are joined directly to paths and reasons. The loader
        // trims a text before it removes the marks, so only blanks between marks survive.
        if (startsWithBlank(t) != startsWithBlank(en) && !leadingBlankIsFree(index)) {
            problem(line, entry + (startsWithBlank(en)
                                       ? "English begins with a blank, this text does not "
                                         "(write it between \xC2\xB6 marks)"
                                       : "this text begins with a blank, English does not"));
        }
        if (endsWithBlank(t) != endsWithBlank(en)) {
            problem(line,
                    entry + (endsWithBlank(en) ? "English ends with a blank, this text does not "
                                                 "(write it between \xC2\xB6 marks)"
                                               : "this text ends with a blank, English does not"));
        }
    }
    // The comparison ran in index order, after the loader's findings, so the lines are mixed here.
    // The stable sort keeps findings on one line in the order they were made.
    std::stable_sort(
        check.problems.begin(), check.problems.end(),
        [](const LanguageProblem& a, const LanguageProblem& b) { return a.line < b.line; });
    return check;
}

} // namespace lang
