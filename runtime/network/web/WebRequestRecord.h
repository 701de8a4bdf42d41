#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

class DownloadHandler;
class HeaderMap;
class Mutex;
class UploadHandler;
struct TavroWWWConnection;
struct WebResponseTarget;

// Request methods of WebRequestRecord::Start; any other number sends "unknown".
enum WebRequestMethod : int32_t
{
    kWebRequestGet = 0,
    kWebRequestPost = 1,
    kWebRequestPut = 2,
    kWebRequestHead = 3,
    kWebRequestCustom = 4,
};

// Error codes of a record (see GetWebRequestErrorCode).
enum WebRequestError : int32_t
{
    kWebRequestErrorNone = 0,
    kWebRequestErrorUnknown = 2,
    kWebRequestErrorAborted = 17,
    kWebRequestErrorSSLCertificate = 23,
};

// One transfer through the shell's connections: it starts the connection,
// keeps its handle and error state, and turns the shell's callbacks into calls
// on the handlers, the status and the header map. Start, Abort, Wait and the
// destructor run on the main thread; the callbacks on the connection thread,
// each under the response target's guard.
class WebRequestRecord
{
public:
    WebRequestRecord() = default;
    ~WebRequestRecord();
    WebRequestRecord(const WebRequestRecord&) = delete;
    WebRequestRecord& operator=(const WebRequestRecord&) = delete;

    // Answers the error code: 17 when aborted or when the body cannot be read,
    // 2 when the URL, the custom method or a header is unsafe to send (CR, LF
    // or NUL anywhere, a name or method that is no token): nothing is sent
    // then, the error text says why and the download handler is complete.
    int32_t Start(const EngineString& url, int64_t expectedLengthMarker, int32_t method,
                  const EngineString& customMethod, const HeaderMap* headers, UploadHandler* upload,
                  DownloadHandler* download, WebResponseTarget* target, bool wait);
    // What the callbacks fill in (Start does it; a record fed without the
    // shell, as in tests, is bound directly). The guard is the target's.
    void Bind(UploadHandler* upload, DownloadHandler* download, WebResponseTarget* target,
              bool completeOnDone);
    DownloadHandler* Abort();
    void Wait();
    // True when the connection is done, or when none was started.
    bool IsDone() const;
    // A copy, read under the guard.
    EngineString GetErrorText() const;
    int32_t GetErrorCode() const { return m_ErrorCode.load(); }
    bool IsAborted() const { return m_Aborted.load(); }
    void AbortConnection();

    // The shell's callbacks (connection thread).
    void OnSetStatus(int32_t code, const char* text);
    void OnReceivedResponse(int64_t status, uint64_t expected, const char* headerText);
    void OnReceivedData(const uint8_t* bytes, uint64_t length, uint64_t expected);
    void OnRequestDone();
    void OnSentBodyData(uint64_t written, uint64_t expected);

private:
    // A request that never reaches the shell: the error is kept and the
    // download completes, so that the request reads done.
    int32_t Refuse(int32_t code, const char* text);

    UploadHandler* m_Upload = nullptr;
    DownloadHandler* m_Download = nullptr; // cleared by OnRequestDone
    WebResponseTarget* m_Target = nullptr;
    Mutex* m_Guard = nullptr;
    EngineString m_ErrorText; // guarded
    TavroWWWConnection* m_Connection = nullptr;
    std::atomic<bool> m_Aborted{false};
    bool m_CompleteOnDone = false;
    std::atomic<int32_t> m_ErrorCode{0};
};

// The record error code of a platform or HTTP status code.
int32_t GetWebRequestErrorCode(int32_t code);

// Whether a text may stand in a request as a header name or a method (an HTTP
// token) / as a header value or URL (no CR, LF or NUL).
bool IsHttpToken(const EngineString& text);
bool IsSafeHeaderValue(const EngineString& text);

// The shell's callbacks as the engine answers them, udata being the record.
void TavroWWWSetStatus(void* record, int32_t code, const char* text);
void TavroWWWReceivedResponse(void* record, int64_t status, uint64_t expected, const char* headerText);
void TavroWWWReceivedData(void* record, const uint8_t* bytes, uint64_t length, uint64_t expected);
void TavroWWWRequestDone(void* record);
void TavroWWWSentBodyData(void* record, uint64_t written, uint64_t expected);
