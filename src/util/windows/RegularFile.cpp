// The Windows form of util/RegularFile.h.
#include "util/RegularFile.h"

#include <windows.h>

namespace util {

namespace {

// The system's message for a code, without its closing full stop and line break, so that it fits
// inside a longer message: "Access is denied.\r\n" becomes "Access is denied". A code without a
// message gives "System error " and the number.
std::string systemText(DWORD code) {
    char* text = nullptr;
    // ALLOCATE_BUFFER makes the system allocate the text, hence the pointer's address passed as
    // the buffer, and LocalFree once the text is copied.
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                     reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = n > 0 && text != nullptr ? std::string(text, n) : std::string();
    if (text != nullptr) {
        ::LocalFree(text);
    }
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result.empty() ? "System error " + std::to_string(code) : result;
}

} // namespace

RegularFile::~RegularFile() {
    if (m_handle != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    }
}

std::optional<RegularFile::Refusal> RegularFile::open(const std::filesystem::path& path,
                                                      std::size_t maxBytes, std::size_t& size) {
    if (m_handle != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // opened again: the file before goes
        m_handle = -1;
    }
    // Asked before opening, because CreateFileW with these flags refuses a folder with a mere
    // access error. For a link these are the link's own attributes, on which the dangling-link
    // test below relies.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Refusal{"Is a directory", true};
    }
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // The link itself was found above, so what is not found is its target.
        if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) &&
            attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return Refusal{"Symbolic link to a file that does not exist"};
        }
        return Refusal{systemText(error)};
    }
    // Stored before the checks, so that a refusal below leaves the handle to the destructor or the
    // next open.
    m_handle = reinterpret_cast<std::intptr_t>(file);
    // A device such as NUL can be opened like a file, but is not of the disk type.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        return Refusal{"Not a regular file"};
    }
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(file, &length)) {
        return Refusal{systemText(::GetLastError())};
    }
    if (static_cast<std::uint64_t>(length.QuadPart) > maxBytes) {
        return Refusal{"File too large"};
    }
    size = static_cast<std::size_t>(length.QuadPart);
    return std::nullopt;
}

bool RegularFile::missing(const std::filesystem::path& path) {
    // A dangling link has attributes of its own, so it counts as present. So does a path that
    // fails for another reason, such as denied access.
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

Expected<std::size_t> RegularFile::read(char* data, std::size_t n) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count: a plain cast would turn a request of 4 GiB into 0, and the 0
    // bytes read would look like the end of the file. A longer request is cut to 1 GiB, so a short
    // count does not mean the end.
    const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
    if (!::ReadFile(reinterpret_cast<HANDLE>(m_handle), data, chunk, &got, nullptr)) {
        return Failure{systemText(::GetLastError())};
    }
    return static_cast<std::size_t>(got);
}

} // namespace util
