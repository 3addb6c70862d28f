/*
 * Asks a web server for the published version and decides whether it is newer than the built-in
 * one. The answer's body goes to isNewerVersion, which turns both version texts into integers with
 * Conv_Version and compares those. A failed request or a text that gives no number ends as false.
 */
#include "app/VersionCheck.h"

#include "app/AppState.h"
#include "platform/HttpGet.h"
#include "util/Convert.h"

namespace app {

int Conv_Version(std::string_view text) {
    const std::size_t blank = text.find(' ');
    const std::string v =
        util::trimmed(blank == std::string_view::npos ? text : text.substr(blank + 1));
    // Index 4 is read below, so five characters must remain after the blank: "VER. 1.40" leaves
    // only four and gives -1.
    if (v.size() < 5) {
        return -1;
    }
    // d.ddd: the point (2nd character) is skipped whatever it is.
    const std::string digits{v[0], v[2], v[3], v[4]};
    return util::toIntOrMinus1(digits);
}

bool isNewerVersion(std::string_view body) {
    const std::string answer = util::toUpperAscii(util::trimmed(body));
    if (answer.empty() || answer == "VER. 0.000") {
        return false;
    }
    const int local = Conv_Version(kSwVersion);
    const int remote = Conv_Version(util::trimmed(body));
    // The -1 test on the local side matters, since any readable remote number would otherwise
    // count as newer.
    return local != -1 && remote != -1 && remote > local;
}

std::string versionQueryUrl(const std::string& baseUrl) {
    return baseUrl + "/home/download/GetversionSW.asp?nomesw=" + kSwCode;
}

bool Check_Version(const std::string& baseUrl, long timeoutMs, const std::atomic<bool>* cancel) {
    platform::HttpRequest request;
    request.url = versionQueryUrl(baseUrl);
    request.http10 = true;
    request.headers = {"Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"};
    request.userAgent = std::string("Tessaron/") + kSwVersion;
    request.timeoutMs = timeoutMs;
    request.maxBody = kVersionAnswerMaxBytes;
    request.cancel = cancel;
    const platform::HttpResponse response = platform::httpGet(request);
    return response.ok && isNewerVersion(response.body);
}

} // namespace app
