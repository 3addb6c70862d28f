// The Windows form of platform/HttpGet.h. The POSIX form loads libcurl when first asked; the
// Windows programs ship without a web client for now, so the version check reports that it
// cannot ask (as it does where libcurl is missing), and no request is ever sent.
#include "platform/HttpGet.h"

namespace platform {

HttpResponse httpGet(const HttpRequest&) {
    HttpResponse response;
    response.error = "no web client in this build";
    return response;
}

} // namespace platform
