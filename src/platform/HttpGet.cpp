/*
 * Performs one blocking HTTP GET through libcurl, whose functions are looked up at run time and
 * kept in a table of pointers shared by the whole process. Each httpGet call sets up its own
 * handle; while easy_perform runs, libcurl calls back into onData, which gathers the body, and
 * onProgress, which polls the caller's cancel flag. Either callback can end the transfer by its
 * return value, and httpGet then turns the outcome into a body or an error text.
 */
#include "platform/HttpGet.h"

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>

namespace platform {

namespace {

// The web client library is loaded at the first request: the program starts without the
// thirty-odd libraries it brings along, and the version check is its only user.
struct Curl {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    // Being variadic, it converts nothing: each argument must already have the type libcurl reads
    // for that option, hence the 1L literals and the cast to long below.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    bool loaded = false;
};

// F is deduced from the field passed in, so the untyped address takes that field's signature; a
// missing symbol leaves it null and gives false.
template <class F> bool bind(void* lib, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

const Curl& curl() {
    // Built once, even when several threads make the first request together. A failed load is kept
    // too, so later requests fail without trying again.
    static const Curl c = [] {
        Curl k;
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            return k;
        }
        // Stops at the first missing symbol and leaves the later pointers null, so nothing in the
        // table may be called unless loaded is true.
        k.loaded = bind(lib, "curl_global_init", k.global_init) &&
                   bind(lib, "curl_easy_init", k.easy_init) &&
                   bind(lib, "curl_easy_cleanup", k.easy_cleanup) &&
                   bind(lib, "curl_easy_setopt", k.easy_setopt) &&
                   bind(lib, "curl_easy_perform", k.easy_perform) &&
                   bind(lib, "curl_easy_getinfo", k.easy_getinfo) &&
                   bind(lib, "curl_easy_strerror", k.easy_strerror) &&
                   bind(lib, "curl_slist_append", k.slist_append) &&
                   bind(lib, "curl_slist_free_all", k.slist_free_all);
        if (k.loaded) {
            // Has to come before any easy_init; inside the static's initializer it runs once,
            // before another thread can get the table.
            k.global_init(CURL_GLOBAL_DEFAULT);
        }
        return k;
    }();
    return c;
}

struct Sink {
    std::string body;
    std::size_t max = 0;
    bool tooLong = false;
};

// Called once per piece of the body. With max 4096 and 4000 bytes held, a piece of 96 still fits,
// while one of 97 sets tooLong and is not appended.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->body.size() + n > sink->max) {
        sink->tooLong = true;
        return 0; // stops the transfer
    }
    sink->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0; // non-zero stops the transfer
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl().easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl().slist_free_all(l); }
};

} // namespace

HttpResponse httpGet(const HttpRequest& request) {
    HttpResponse response;
    const Curl& lib = curl();
    if (!lib.loaded) {
        response.error = "the web client library libcurl.so.4 is not available";
        return response;
    }
    std::unique_ptr<CURL, CurlDeleter> handle(lib.easy_init());
    if (!handle) {
        response.error = "cannot start the web client";
        return response;
    }
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const std::string& h : request.headers) {
        // On failure the old list is untouched and still owned by headers. On success the result
        // is usually the same head, so ownership is released before reset, which would otherwise
        // free the list just grown.
        curl_slist* grown = lib.slist_append(headers.get(), h.c_str());
        if (grown == nullptr) {
            response.error = "out of memory";
            return response;
        }
        (void)headers.release();
        headers.reset(grown);
    }
    Sink sink;
    sink.max = request.maxBody;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = handle.get();
    lib.easy_setopt(c, CURLOPT_URL, request.url.c_str());
    lib.easy_setopt(c, CURLOPT_HTTPGET, 1L);
    lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe with several
    // threads.
    lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A proxy from the environment is used, but never for the machine itself.
    lib.easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
    if (request.http10) {
        lib.easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    }
    if (!request.userAgent.empty()) {
        lib.easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    }
    // libcurl keeps only the pointer, so the list must live until the transfer has ended.
    if (headers) {
        lib.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    }
    lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &onData);
    lib.easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    lib.easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // Progress calls are off by default, so without NOPROGRESS set to 0 the cancel flag would not
    // be looked at. The const_cast only fits the void pointer; onProgress just reads the flag.
    if (request.cancel != nullptr) {
        lib.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        lib.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
        lib.easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
    }

    const CURLcode rc = lib.easy_perform(c);
    // Asked before rc is checked, so a transfer that broke off after the headers still reports its
    // status.
    lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    if (rc != CURLE_OK) {
        // tooLong is tested first because libcurl itself reports only a general write error for
        // it.
        response.error = sink.tooLong ? "answer too long"
                         : rc == CURLE_ABORTED_BY_CALLBACK
                             ? "cancelled"
                             : (errorText[0] != '\0' ? errorText : lib.easy_strerror(rc));
        return response;
    }
    // libcurl counts a 404 as a successful transfer, so the status is judged here; the body of
    // such an answer is dropped.
    if (response.status < 200 || response.status > 299) {
        response.error = "HTTP status " + std::to_string(response.status);
        return response;
    }
    response.ok = true;
    response.body = std::move(sink.body);
    return response;
}

} // namespace platform
