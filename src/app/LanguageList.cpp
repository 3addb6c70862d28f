#include "app/LanguageList.h"

#include "platform/FileAttributes.h"

#include <algorithm>

namespace app {

namespace {

constexpr std::string_view kExtension = ".lng";

bool isUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        if (c < 0x80) {
            len = 1;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
            len = 4;
        } else {
            return false;
        }
        if (i + len > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

std::string foldCase(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

} // namespace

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
        const std::string name = it->path().filename().string();
        if (name.size() <= kExtension.size() || !name.ends_with(kExtension) || !isUtf8(name)) {
            continue;
        }
        const platform::FileAttributes a = platform::fileAttributes(it->path());
        if (!a.regular || a.symlink || a.readOnly) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = foldCase(a);
        const std::string fb = foldCase(b);
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}

} // namespace app
