/*
 * Finds the language files in a folder and turns a file name into its language name. Entries are
 * filtered by name first and by file attributes second, then sorted, so the result does not depend
 * on the directory's order. languageName cuts off the last four characters without checking them,
 * so it expects names from this list.
 */
#include "app/LanguageList.h"

#include "platform/FileAttributes.h"
#include "util/Convert.h"
#include "util/Utf8Path.h"

#include <algorithm>

namespace app {

namespace {

constexpr std::string_view kExtension = ".lng";

} // namespace

// "English.lng" has 11 characters and keeps the first 7; a name shorter than the extension gives
// an empty text.
std::string languageName(const std::string& fileName) {
    return fileName.size() >= kExtension.size()
               ? fileName.substr(0, fileName.size() - kExtension.size())
               : std::string();
}

std::vector<std::string> languageFileNames(const std::filesystem::path& languageDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(languageDir, ec);
    if (ec) {
        return names;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        const std::string name = util::utf8Of(it->path().filename());
        // The "<=" drops a file named just ".lng". The extension must be in lower case.
        if (name.size() <= kExtension.size() || !name.ends_with(kExtension) ||
            !util::isValidUtf8(name)) {
            continue;
        }
        const platform::FileAttributes a = platform::fileAttributes(it->path());
        if (!a.regular || a.symlink || a.readOnly) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = util::toLowerAscii(a);
        const std::string fb = util::toLowerAscii(b);
        // Names that differ only in case are ordered by their bytes, which keeps the order
        // definite.
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}

} // namespace app
