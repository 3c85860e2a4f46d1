/*
 * Performs one blocking libcurl request and gathers the answer in a FetchResult. fetch()
 * configures a fresh handle from the options, and curl_easy_perform then calls onlyLoopback before
 * each request, onHeader for header lines and onBody for body data. The two data callbacks share a
 * Transfer on fetch()'s stack, through which they write straight into the result. After the
 * transfer, fetch() sorts a deliberate stop at the byte limit from real failures and reads status,
 * redirect count and final URL from the handle.
 */
#include "tests/support/Fetch.h"

#include <strings.h>

#include <algorithm>
#include <memory>

#include "platform/runloop/RunLoop.h"

namespace zkxtest {
namespace {

struct EasyCleanup {
    void operator()(CURL* curl) const noexcept { curl_easy_cleanup(curl); }
};
struct SlistFree {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

// The callbacks' view of one fetch() call; stoppedAtLimit tells fetch() that a write error was
// provoked by onBody itself.
struct Transfer {
    FetchResult* result;
    std::size_t maxBytes;
    bool stoppedAtLimit = false;
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // Each response of a redirect chain starts with its status line.
    if (line.starts_with("HTTP/") || line.starts_with("ICY ")) {
        // Dropping the earlier headers leaves those of the last response: after a 302 and a 200,
        // the 302's Location is gone.
        transfer->result->headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        transfer->result->headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                               std::string(trimmed(line.substr(colon + 1))));
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string& body = transfer->result->body;
    size_t take = size * count;
    if (transfer->maxBytes > 0) {
        // The body never exceeds maxBytes, so the subtraction cannot wrap. With maxBytes 10 and 8
        // bytes held, a chunk of 5 adds 2 and ends the transfer.
        take = std::min(take, transfer->maxBytes - body.size());
    }
    body.append(data, take);
    if (transfer->maxBytes > 0 && body.size() >= transfer->maxBytes) {
        transfer->stoppedAtLimit = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

// Runs before each request goes out, once the address is known.
int onlyLoopback(void*, char* primaryIp, char*, int, int) {
    // The test is on the connected numeric address, not the URL's host, so a host name passes only
    // if it resolved to loopback.
    const std::string_view ip(primaryIp);
    return ip.starts_with("127.") || ip == "::1" ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

}  // namespace

std::string FetchResult::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    }
    return {};
}

FetchResult fetch(const std::string& url, const FetchOptions& options) {
    FetchResult result;
    std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
    if (!curl) {
        result.code = CURLE_FAILED_INIT;
        result.error = "curl_easy_init failed";
        return result;
    }
    std::unique_ptr<curl_slist, SlistFree> headers;
    for (const std::string& header : options.headers) {
        // Appending returns the list's head, normally the same pointer, so ownership is released
        // first; otherwise reset() would free the list it is about to keep.
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    }
    Transfer transfer{&result, options.maxBytes};
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, onlyLoopback);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(platform::RunLoop::scaledTimeout(options.timeout).count()));
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (!options.body.empty()) {
        // The explicit size lets a body contain zero bytes. curl does not copy the data, so
        // options.body must stay unchanged until the transfer ends.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, options.body.data());
    }
    if (options.method == "HEAD") {
        // Without this, curl would wait for a body that a HEAD response does not have.
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (options.method != (options.body.empty() ? "GET" : "POST")) {
        // This replaces only the verb: PUT with a body is still sent the way curl sends a POST.
        // GET without a body and POST with one are curl's defaults and need no override.
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, options.method.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    if (options.acceptGzip) curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
    if (!options.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.basicAuth.empty()) {
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(handle, CURLOPT_USERPWD, options.basicAuth.c_str());
    }

    const auto start = std::chrono::steady_clock::now();
    result.code = curl_easy_perform(handle);
    result.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // onBody's stop surfaces as a write error; the flag turns it into success, while other errors
    // keep their code.
    if (transfer.stoppedAtLimit && result.code == CURLE_WRITE_ERROR) result.code = CURLE_OK;
    // curl may leave the buffer empty, in which case the code's generic text is used.
    if (result.code != CURLE_OK) result.error = error[0] ? error : curl_easy_strerror(result.code);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &result.redirects);
    char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
        result.effectiveUrl = effective;
    }
    return result;
}

}  // namespace zkxtest
