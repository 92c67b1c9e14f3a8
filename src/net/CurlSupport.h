#pragma once

#include "platform/Errors.h"

#include <QString>

#include <curl/curl.h>

namespace quorbit {

// A request that got no answer: no connection, a dropped connection, a TLS failure or
// a time-out. The text says which, in Spanish, never with a token or a credential.
class HttpConnectionError : public UserError {
public:
    using UserError::UserError;
    HttpConnectionError(const QString& text, const QString& reason)
        : UserError(text)
        , m_reason(reason)
    {
    }
    // curl's own words for what failed ("Could not resolve host: …"); empty when the
    // request was not made.
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// Initialises libcurl once for the process (curl_global_init is not thread-safe and
// must run before any handle exists). Throws HttpConnectionError when it cannot.
void InitCurlOnce();

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// The transfer settings every request of the program uses: only HTTPS, for the
// request and for any redirect (followed only with followRedirects, at most five),
// the server's certificate and host name verified, `caFile` (PEM) trusted in place of
// the system's authorities when not empty, no signals, and both time-outs. Returns
// the first option curl refused (CURLE_OK when none).
CURLcode SetSecureTransfer(CURL* handle, const QString& caFile, long connectTimeoutMs, long totalTimeoutMs,
                           bool followRedirects);

// "host" or "host:port" of an address, never its user information or path.
QString HostOfUrl(const QString& url);

// The Spanish text of a request to `url` that ended with `code`; `detail` is curl's
// error buffer (may be empty).
QString CurlErrorText(CURLcode code, const QString& url, const char* detail);

// curl's own words for a request that ended with `code`: its error buffer `detail`,
// or the code's text when the buffer is empty.
QString CurlErrorReason(CURLcode code, const char* detail);

}  // namespace quorbit
