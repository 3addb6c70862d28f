#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string userAgent;
    bool http10 = false;        // protocol version 1.0 instead of the client's default
    long timeoutMs = 5000;      // the whole request, connecting included
    std::size_t maxBody = 4096; // a longer body fails the request
    // Set from another thread, it ends the request soon after (within about a second).
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
    bool ok = false;  // a complete answer with a 2xx status arrived
    long status = 0;  // HTTP status, 0 when none arrived
    std::string body; // empty unless ok
    std::string error;
};

// One GET request; never sends cookies, follows at most three redirects (http/https only).
HttpResponse httpGet(const HttpRequest& request);

} // namespace platform
