// libcurl, opened at its first use instead of at the program's start: libcurl brings
// its TLS, LDAP, Kerberos and SSH libraries with it, which no first window needs.
// The functions of libcurl's interface that the program calls are defined here and
// hand each call to the library opened by LazyLibrary; the program is not linked with
// libcurl. A library that cannot be opened is a UserError ("No se pudo cargar …") at
// the first call, which starts every transfer (curl_global_init, curl_easy_init).

// The functions are defined here: curl's type-checking macros would rename them.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include "platform/LazyLibrary.h"

#include <cstdarg>

namespace quorbit {
namespace {

LazyLibrary& Curl()
{
#ifdef Q_OS_WIN
    static LazyLibrary library(QStringLiteral("la biblioteca de comunicaciones (libcurl)"),
                               {{QStringLiteral("libcurl"), -1}, {QStringLiteral("libcurl-x64"), -1}});
#else
    static LazyLibrary library(QStringLiteral("la biblioteca de comunicaciones (libcurl)"),
                               {{QStringLiteral("curl"), 4}});
#endif
    return library;
}

}  // namespace
}  // namespace quorbit

// The library's function of the same name, resolved once.
#define QUORBIT_CURL_FUNCTION(name) \
    static const auto real = reinterpret_cast<decltype(&name)>(quorbit::Curl().resolve(#name))

extern "C" {

CURLcode curl_global_init(long flags)
{
    QUORBIT_CURL_FUNCTION(curl_global_init);
    return real(flags);
}

CURL* curl_easy_init(void)
{
    QUORBIT_CURL_FUNCTION(curl_easy_init);
    return real();
}

// An option's value is a long, a pointer, a function or a curl_off_t, told by the
// option's number (CURLOPTTYPE_…): read as libcurl reads it and handed on as such.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    QUORBIT_CURL_FUNCTION(curl_easy_setopt);
    va_list arguments;
    va_start(arguments, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = real(curl, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        code = real(curl, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Function = void (*)(void);
        code = real(curl, option, va_arg(arguments, Function));
    } else if (option < CURLOPTTYPE_BLOB) {
        code = real(curl, option, va_arg(arguments, curl_off_t));
    } else {
        code = real(curl, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return code;
}

// Every kind of information is returned through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    QUORBIT_CURL_FUNCTION(curl_easy_getinfo);
    va_list arguments;
    va_start(arguments, info);
    void* target = va_arg(arguments, void*);
    va_end(arguments);
    return real(curl, info, target);
}

CURLcode curl_easy_perform(CURL* curl)
{
    QUORBIT_CURL_FUNCTION(curl_easy_perform);
    return real(curl);
}

void curl_easy_cleanup(CURL* curl)
{
    QUORBIT_CURL_FUNCTION(curl_easy_cleanup);
    real(curl);
}

const char* curl_easy_strerror(CURLcode code)
{
    QUORBIT_CURL_FUNCTION(curl_easy_strerror);
    return real(code);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    QUORBIT_CURL_FUNCTION(curl_slist_append);
    return real(list, text);
}

void curl_slist_free_all(curl_slist* list)
{
    QUORBIT_CURL_FUNCTION(curl_slist_free_all);
    real(list);
}

curl_mime* curl_mime_init(CURL* easy)
{
    QUORBIT_CURL_FUNCTION(curl_mime_init);
    return real(easy);
}

void curl_mime_free(curl_mime* mime)
{
    QUORBIT_CURL_FUNCTION(curl_mime_free);
    real(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime)
{
    QUORBIT_CURL_FUNCTION(curl_mime_addpart);
    return real(mime);
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name)
{
    QUORBIT_CURL_FUNCTION(curl_mime_name);
    return real(part, name);
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* filename)
{
    QUORBIT_CURL_FUNCTION(curl_mime_filename);
    return real(part, filename);
}

CURLcode curl_mime_type(curl_mimepart* part, const char* mimetype)
{
    QUORBIT_CURL_FUNCTION(curl_mime_type);
    return real(part, mimetype);
}

CURLcode curl_mime_encoder(curl_mimepart* part, const char* encoding)
{
    QUORBIT_CURL_FUNCTION(curl_mime_encoder);
    return real(part, encoding);
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size)
{
    QUORBIT_CURL_FUNCTION(curl_mime_data);
    return real(part, data, size);
}

CURLcode curl_mime_filedata(curl_mimepart* part, const char* filename)
{
    QUORBIT_CURL_FUNCTION(curl_mime_filedata);
    return real(part, filename);
}

}  // extern "C"
