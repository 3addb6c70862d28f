// The Windows form of the writers' temporaries. The POSIX descriptor helpers of
// platform/Temporaries.h have no use here; only the naming is shared.
#include "platform/windows/Temporaries.h"

#include "platform/Temporaries.h"
#include "util/Utf8Path.h"

#include <random>
#include <system_error>

namespace platform {

// Accepts just the names freshName() can make. For target "a.xml", ".a.xml.tmp42" matches, while
// ".a.xml.tmp" (no digit) and ".a.xml.tmp4b" do not.
bool isTemporaryName(const std::string& entry, const std::string& target) {
    const std::string prefix = "." + target + ".tmp";
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        if (entry[i] < '0' || entry[i] > '9') {
            return false;
        }
    }
    return true;
}

} // namespace platform

namespace platform::windows {

namespace {

std::string freshName(const std::string& target) {
    // One generator for each thread, so no lock is needed.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return "." + target + ".tmp" + std::to_string(random() % 10'000'000'000ULL);
}

} // namespace

HANDLE createTemporaryFile(const std::filesystem::path& folder, const std::string& target,
                           std::filesystem::path& path) {
    // CREATE_NEW refuses a name that exists, and that is the one error worth another name. Other
    // errors return at once, with GetLastError() still telling the cause.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder / util::pathFromUtf8(freshName(target));
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& target) {
    std::error_code ec;
    // A folder that cannot be opened sets ec, and the loop ends without deleting anything.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& entry = it->path();
        // is_regular_file() follows links, so a link to a file would pass it; is_symlink() keeps
        // such an entry out.
        if (isTemporaryName(util::utf8Of(entry.filename()), target) && it->is_regular_file(ec) &&
            !it->is_symlink(ec)) {
            // Fails with a sharing violation while its writer holds it.
            ::DeleteFileW(entry.c_str());
        }
    }
}

} // namespace platform::windows
