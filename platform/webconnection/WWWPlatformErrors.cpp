/*
 * Turns transfer results into platform error codes, and codes and HTTP statuses into short English
 * texts, by linear search through constant tables. A libcurl result first becomes a code in
 * TavroWWWErrorFromCurl, and that code can then be given to TavroWWWErrorDescription; statuses
 * take a separate path through TavroWWWStatusText. Each lookup ends in a fallback, so neither text
 * function returns null. The tables are constant, so the functions share no changing state and may
 * run on several threads at once.
 */
#include "platform/webconnection/WWWPlatformErrors.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

namespace
{
// Several results share one platform code, so the mapping cannot be reversed: a failed send and a
// failed receive both become kWWWErrorNetworkConnectionLost. CURLE_WRITE_ERROR counts as
// cancelled; libcurl reports it when a write callback accepts fewer bytes than it was offered.
struct CurlError
{
    int curl;
    int32_t platform;
};

// Every libcurl result a transfer here can end with; the rest are unknown.
constexpr CurlError kCurlErrors[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, kWWWErrorUnsupportedURL},
    {CURLE_URL_MALFORMAT, kWWWErrorBadURL},
    {CURLE_COULDNT_RESOLVE_PROXY, kWWWErrorCannotFindHost},
    {CURLE_COULDNT_RESOLVE_HOST, kWWWErrorCannotFindHost},
    {CURLE_COULDNT_CONNECT, kWWWErrorCannotConnectToHost},
    {CURLE_WEIRD_SERVER_REPLY, kWWWErrorBadServerResponse},
    {CURLE_HTTP2, kWWWErrorBadServerResponse},
    {CURLE_PARTIAL_FILE, kWWWErrorNetworkConnectionLost},
    {CURLE_WRITE_ERROR, kWWWErrorCancelled},
    {CURLE_READ_ERROR, kWWWErrorNetworkConnectionLost},
    {CURLE_OUT_OF_MEMORY, kWWWErrorDataLengthExceedsMaximum},
    {CURLE_OPERATION_TIMEDOUT, kWWWErrorTimedOut},
    {CURLE_RANGE_ERROR, kWWWErrorBadServerResponse},
    {CURLE_SSL_CONNECT_ERROR, kWWWErrorSecureConnectionFailed},
    {CURLE_FILE_COULDNT_READ_FILE, kWWWErrorFileDoesNotExist},
    {CURLE_ABORTED_BY_CALLBACK, kWWWErrorCancelled},
    {CURLE_TOO_MANY_REDIRECTS, kWWWErrorTooManyRedirects},
    {CURLE_GOT_NOTHING, kWWWErrorNetworkConnectionLost},
    {CURLE_SEND_ERROR, kWWWErrorNetworkConnectionLost},
    {CURLE_RECV_ERROR, kWWWErrorNetworkConnectionLost},
    {CURLE_SSL_CERTPROBLEM, kWWWErrorClientCertificateRejected},
    {CURLE_SSL_CIPHER, kWWWErrorSecureConnectionFailed},
    {CURLE_PEER_FAILED_VERIFICATION, kWWWErrorServerCertificateUntrusted},
    {CURLE_BAD_CONTENT_ENCODING, kWWWErrorBadServerResponse},
    {CURLE_FILESIZE_EXCEEDED, kWWWErrorDataLengthExceedsMaximum},
    {CURLE_LOGIN_DENIED, kWWWErrorUserCancelledAuthentication},
    {CURLE_SSL_CACERT_BADFILE, kWWWErrorSecureConnectionFailed},
    {CURLE_SSL_SHUTDOWN_FAILED, kWWWErrorSecureConnectionFailed},
    {CURLE_SSL_ISSUER_ERROR, kWWWErrorServerCertificateHasUnknownRoot},
    {CURLE_SSL_CLIENTCERT, kWWWErrorClientCertificateRequired},
};

// Consulted only for CURLE_PEER_FAILED_VERIFICATION. An expired certificate and an expired
// revocation list share one platform code, as do the two ways of not finding the issuer.
struct VerifyError
{
    // A long, the type in which libcurl delivers CURLINFO_SSL_VERIFYRESULT.
    long verify;
    int32_t platform;
};

// Certificate check results that are more than "untrusted".
constexpr VerifyError kVerifyErrors[] = {
    {X509_V_ERR_CERT_HAS_EXPIRED, kWWWErrorServerCertificateHasBadDate},
    {X509_V_ERR_CRL_HAS_EXPIRED, kWWWErrorServerCertificateHasBadDate},
    {X509_V_ERR_CERT_NOT_YET_VALID, kWWWErrorServerCertificateNotYetValid},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, kWWWErrorServerCertificateHasUnknownRoot},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, kWWWErrorServerCertificateHasUnknownRoot},
};

struct Description
{
    int32_t code;
    const char* text;
};

// Covers each code of the enum except kWWWErrorUnknown, which gets the general text in
// TavroWWWErrorDescription. A new code without a row here gets that general text too.
constexpr Description kDescriptions[] = {
    {kWWWErrorCancelled, "The transfer was cancelled."},
    {kWWWErrorBadURL, "The URL is not well formed."},
    {kWWWErrorTimedOut, "The request timed out."},
    {kWWWErrorUnsupportedURL, "The URL's scheme is not supported."},
    {kWWWErrorCannotFindHost, "No server with the given host name was found."},
    {kWWWErrorCannotConnectToHost, "Could not connect to the server."},
    {kWWWErrorNetworkConnectionLost, "The network connection was lost."},
    {kWWWErrorTooManyRedirects, "Too many HTTP redirects."},
    {kWWWErrorBadServerResponse, "The server's response could not be understood."},
    {kWWWErrorUserCancelledAuthentication, "The server asked for credentials that were not given."},
    {kWWWErrorFileDoesNotExist, "The file does not exist."},
    {kWWWErrorNoPermissionsToReadFile, "The file may not be read."},
    {kWWWErrorDataLengthExceedsMaximum, "The resource is larger than allowed."},
    {kWWWErrorSecureConnectionFailed, "A secure connection to the server could not be made."},
    {kWWWErrorServerCertificateHasBadDate, "The server's certificate has expired."},
    {kWWWErrorServerCertificateUntrusted, "The server's certificate is not trusted."},
    {kWWWErrorServerCertificateHasUnknownRoot,
     "The server's certificate was signed by an unknown authority."},
    {kWWWErrorServerCertificateNotYetValid, "The server's certificate is not yet valid."},
    {kWWWErrorClientCertificateRejected, "The server rejected the client certificate."},
    {kWWWErrorClientCertificateRequired, "The server requires a client certificate."},
};

struct StatusText
{
    int64_t status;
    const char* text;
};

// Statuses are unique here, so row order does not affect the result. One without a row, such as
// 418, gets the text of its range in TavroWWWStatusText.
constexpr StatusText kStatusTexts[] = {
    {100, "continue"},
    {101, "switching protocols"},
    {200, "no error"},
    {201, "created"},
    {202, "accepted"},
    {203, "non-authoritative information"},
    {204, "no content"},
    {205, "reset content"},
    {206, "partial content"},
    {300, "multiple choices"},
    {301, "moved permanently"},
    {302, "found"},
    {303, "see other"},
    {304, "not modified"},
    {305, "needs proxy"},
    {307, "redirected"},
    {308, "permanent redirect"},
    {400, "bad request"},
    {401, "unauthorized"},
    {402, "payment required"},
    {403, "forbidden"},
    {404, "not found"},
    {405, "method not allowed"},
    {406, "unacceptable"},
    {407, "proxy authentication required"},
    {408, "request timed out"},
    {409, "conflict"},
    {410, "no longer exists"},
    {411, "length required"},
    {412, "precondition failed"},
    {413, "request too large"},
    {414, "requested URL too long"},
    {415, "unsupported media type"},
    {416, "requested range not satisfiable"},
    {417, "expectation failed"},
    {429, "too many requests"},
    {500, "internal server error"},
    {501, "unimplemented"},
    {502, "bad gateway"},
    {503, "service unavailable"},
    {504, "gateway timed out"},
    {505, "unsupported version"},
};
} // namespace

int32_t TavroWWWErrorFromCurl(int curlCode, long verifyResult)
{
    // Must come before the general table, whose row for this code would answer at once.
    // X509_V_ERR_CERT_HAS_EXPIRED gives -1201 here; a verify result without a row falls through to
    // the general table and gives -1202.
    if (curlCode == CURLE_PEER_FAILED_VERIFICATION)
        for (const VerifyError& error : kVerifyErrors)
            if (error.verify == verifyResult)
                return error.platform;
    for (const CurlError& error : kCurlErrors)
        if (error.curl == curlCode)
            return error.platform;
    // CURLE_OK has no row either, so a successful transfer would also come out as unknown; ask
    // only after a failure.
    return kWWWErrorUnknown;
}

// The returned text is a string literal: it lasts as long as the program and must not be freed.
const char* TavroWWWErrorDescription(int32_t code)
{
    for (const Description& description : kDescriptions)
        if (description.code == code)
            return description.text;
    return "The transfer could not be completed.";
}

const char* TavroWWWStatusText(int64_t status)
{
    for (const StatusText& text : kStatusTexts)
        if (text.status == status)
            return text.text;
    // The ranges apply only when no row matched: 299 gives "success" and 306 gives "redirected",
    // while 302 has already returned "found".
    if (status >= 100 && status < 200)
        return "informational";
    if (status >= 200 && status < 300)
        return "success";
    if (status >= 300 && status < 400)
        return "redirected";
    if (status >= 400 && status < 500)
        return "client error";
    // Takes whatever the ranges above leave: 520, but also a number below 100 or above 599.
    return "server error";
}
