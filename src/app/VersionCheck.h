#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// How long the version request may take in all, connecting included.
inline constexpr long kVersionCheckTimeoutMs = 5000;

// The published answer is one short line ("VER. 1.401"); anything longer is not an answer.
inline constexpr std::size_t kVersionAnswerMaxBytes = 4096;

// Conv_Version: "VER. 1.401" -> 1401 (the digits of d.ddd after the first blank), -1 when the
// text is not a version.
int Conv_Version(std::string_view text);

// True when the server's answer (the body as received) publishes a version newer than ours.
bool isNewerVersion(std::string_view body);

// The query URL on the server at `baseUrl` ("http://host[:port]").
std::string versionQueryUrl(const std::string& baseUrl);

// Check_Version: asks the server at `baseUrl` for the published version. Every failure (no
// network, refused, time-out, error status, an answer too long) counts as no newer version.
// Setting `cancel` from another thread ends the request early (no newer version).
bool Check_Version(const std::string& baseUrl, long timeoutMs = kVersionCheckTimeoutMs,
                   const std::atomic<bool>* cancel = nullptr);

} // namespace app
