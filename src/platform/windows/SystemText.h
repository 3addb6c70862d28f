#pragma once

// Helpers of the Windows forms of the platform services (this folder only).

#include <string>
#include <string_view>

namespace platform::windows {

// UTF-8 to UTF-16 and back, for the system's wide functions; invalid sequences become U+FFFD.
std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view wide);

// The system's words for an error code of GetLastError() or WSAGetLastError(), without the
// line break the system ends them with.
std::string systemText(unsigned long code);

// The system's words for the error GetLastError() reports now.
std::string lastErrorText();

} // namespace platform::windows
