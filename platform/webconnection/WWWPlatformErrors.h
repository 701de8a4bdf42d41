#pragma once

#include <cstdint>

// The URL-loading error codes the shell reports through setStatus (negative,
// as the platform numbers them), and the descriptions that go with them.
enum TavroWWWPlatformError : int32_t
{
    kWWWErrorUnknown = -1,
    kWWWErrorCancelled = -999,
    kWWWErrorBadURL = -1000,
    kWWWErrorTimedOut = -1001,
    kWWWErrorUnsupportedURL = -1002,
    kWWWErrorCannotFindHost = -1003,
    kWWWErrorCannotConnectToHost = -1004,
    kWWWErrorNetworkConnectionLost = -1005,
    kWWWErrorTooManyRedirects = -1007,
    kWWWErrorBadServerResponse = -1011,
    kWWWErrorUserCancelledAuthentication = -1012,
    kWWWErrorFileDoesNotExist = -1100,
    kWWWErrorNoPermissionsToReadFile = -1102,
    kWWWErrorDataLengthExceedsMaximum = -1103,
    kWWWErrorSecureConnectionFailed = -1200,
    kWWWErrorServerCertificateHasBadDate = -1201,
    kWWWErrorServerCertificateUntrusted = -1202,
    kWWWErrorServerCertificateHasUnknownRoot = -1203,
    kWWWErrorServerCertificateNotYetValid = -1204,
    kWWWErrorClientCertificateRejected = -1205,
    kWWWErrorClientCertificateRequired = -1206,
};

// The platform code of a libcurl result; verifyResult is the certificate
// check's result (CURLINFO_SSL_VERIFYRESULT), which tells the certificate
// failures apart.
int32_t TavroWWWErrorFromCurl(int curlCode, long verifyResult);
const char* TavroWWWErrorDescription(int32_t code);
// The reason text of an HTTP status ("not found"); a status the table does not
// know gets the text of its class.
const char* TavroWWWStatusText(int64_t status);
