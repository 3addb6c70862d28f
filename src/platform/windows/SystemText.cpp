/*
 * Converts text between UTF-8 and the UTF-16 of the system's wide functions, and turns error codes
 * into sentences that can stand inside a longer message. Both conversions call the system twice,
 * first to measure and then to fill. lastErrorText() passes the current error code to
 * systemText(), which has the system allocate the message, converts it with fromWide() and frees
 * it.
 */
#include "platform/windows/SystemText.h"

#include <windows.h>

namespace platform::windows {

std::wstring toWide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The length is passed instead of -1, so n counts no terminating null.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string fromWide(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string systemText(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                     reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result;
    if (n > 0 && text != nullptr) {
        result = fromWide(std::wstring_view(text, n));
    }
    if (text != nullptr) {
        ::LocalFree(text);
    }
    // "Access is denied.\r\n" becomes "Access is denied", so a caller can add its own punctuation.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    if (result.empty()) {
        result = "System error " + std::to_string(code);
    }
    return result;
}

std::string lastErrorText() {
    // Call it straight after the failure: another system call in between may replace the code.
    return systemText(::GetLastError());
}

} // namespace platform::windows
