/*
 * Takes one HTTP transfer from checked arguments to a started platform connection, then routes the
 * connection's callbacks to the handlers, the status and the header map. Start binds those targets
 * first, so that even a refused request can complete its download handler; only then does it
 * validate, read the body and create the connection, with the record itself as callback argument.
 * The free callback functions cast that argument back and forward to the matching On method. The
 * error text and the target's contents are used under the target's guard, while the error code and
 * the abort flag are atomics.
 */
#include "runtime/network/web/WebRequestRecord.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/webconnection/WWWConnection.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/network/web/DownloadHandler.h"
#include "runtime/network/web/HeaderMap.h"
#include "runtime/network/web/NetworkWebLibrary.h"
#include "runtime/network/web/UploadHandler.h"

namespace
{
const char* const kMethodNames[] = {"GET", "POST", "PUT", "HEAD"};
constexpr char kUnknownMethod[] = "unknown";

// Both ends are inclusive: the row {-1016, -1015, 26} covers two codes, and a single code is
// written with first equal to last.
struct ErrorTranslation
{
    int32_t first;
    int32_t last;
    int32_t error;
};

// Platform URL-loading codes (negative) and HTTP statuses to record codes;
// every code not listed is 2.
constexpr ErrorTranslation kErrorTranslations[] = {
    {-999, -999, 17},   {-1003, -1003, 7},    {-1004, -1004, 8},  {-1007, -1007, 18}, {-1009, -1009, 38},
    {-1010, -1010, 30}, {-1016, -1015, 26},   {-1102, -1102, 12}, {-1200, -1200, 16}, {-1206, -1201, 23},
    {-3003, -3003, 11}, {-72007, -72007, 14}, {122, 122, 27},     {300, 300, 20},     {303, 303, 32},
    {305, 305, 5},      {306, 306, 6},
};

// A null guard (a record used without a request) locks nothing.
class GuardLock
{
public:
    explicit GuardLock(Mutex* mutex) : m_Mutex(mutex)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~GuardLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    GuardLock(const GuardLock&) = delete;
    GuardLock& operator=(const GuardLock&) = delete;

private:
    Mutex* m_Mutex;
};

// The pointer has to be the record that Start gave to the connection, because a static_cast cannot
// verify it.
WebRequestRecord& RecordOf(void* record)
{
    return *static_cast<WebRequestRecord*>(record);
}

void WriteDeviceLog(const char* message)
{
    ReportMessage(message, 0, "", 0, kLogModeLog, 0);
}
} // namespace

// The first matching row wins, and as no ranges overlap the order of the rows is free. For
// example, -1202 lies in -1206 to -1201 and gives 23, 303 gives 32, and 404 matches no row and
// gives 2.
int32_t GetWebRequestErrorCode(int32_t code)
{
    for (const ErrorTranslation& row : kErrorTranslations)
        if (code >= row.first && code <= row.last)
            return row.error;
    return kWebRequestErrorUnknown;
}

bool IsHttpToken(const EngineString& text)
{
    if (text.empty())
        return false;
    for (char c : text)
    {
        unsigned char byte = static_cast<unsigned char>(c);
        // Setting bit 0x20 folds upper case onto lower case, so one range test serves both: 'G' is
        // 0x47 and becomes 0x67, which is 'g'. Bytes from 0x80 up stay outside the range.
        bool alphanumeric = (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
        // strchr also finds the terminating NUL of its string, so byte 0 must be rejected before
        // the search or it would pass as a token character.
        if (!alphanumeric && (byte == 0 || std::strchr("!#$%&'*+-.^_`|~", byte) == nullptr))
            return false;
    }
    return true;
}

// An empty text passes, since a header value may be empty; Start tests the URL for emptiness
// separately.
bool IsSafeHeaderValue(const EngineString& text)
{
    for (char c : text)
        if (c == '\r' || c == '\n' || c == 0)
            return false;
    return true;
}

void InstallWebConnectionCallbacks()
{
    TavroWWWConnectionCallbacks callbacks;
    callbacks.setStatus = &TavroWWWSetStatus;
    callbacks.receivedResponse = &TavroWWWReceivedResponse;
    callbacks.receivedData = &TavroWWWReceivedData;
    callbacks.requestDone = &TavroWWWRequestDone;
    callbacks.sentBodyData = &TavroWWWSentBodyData;
    callbacks.deviceLog = &WriteDeviceLog;
    TavroSetWWWConnectionCallbacks(callbacks);
}

WebRequestRecord::~WebRequestRecord()
{
    if (m_Connection != nullptr)
    {
        // The connection holds this record as its callback argument, so it is destroyed while the
        // record still exists.
        TavroDestroyWWWConnection(m_Connection);
        m_Connection = nullptr;
    }
}

int32_t WebRequestRecord::Refuse(int32_t code, const char* text)
{
    {
        // The lock ends before CompleteContent is called below, because a handler may take the
        // same mutex there: iPhoneWWW passes its own m_Mutex as guard, and its download buffer
        // locks it on completion.
        GuardLock lock(m_Guard);
        m_ErrorText = text;
    }
    // Stored before the download completes, so that whoever sees the completion can already read
    // the code.
    m_ErrorCode.store(code);
    if (m_CompleteOnDone && m_Download != nullptr)
    {
        // Cleared before the call, so that neither a second refusal nor OnRequestDone completes
        // the handler again.
        m_CompleteOnDone = false;
        m_Download->CompleteContent();
    }
    m_Download = nullptr;
    return code;
}

int32_t WebRequestRecord::Start(const EngineString& url, int64_t expectedLengthMarker, int32_t method,
                                const EngineString& customMethod, const HeaderMap* headers,
                                UploadHandler* upload, DownloadHandler* download, WebResponseTarget* target,
                                bool wait)
{
    // A marker of -1 together with a download handler asks for CompleteContent when the transfer
    // ends; with any other marker this class does not complete the handler. Binding precedes the
    // checks because Refuse needs the guard and the handler.
    Bind(upload, download, target, expectedLengthMarker == -1 && download != nullptr);
    if (m_Aborted.load())
        return Refuse(kWebRequestErrorAborted, "The request was aborted before it started.");

    // Methods 0 to 3 index the name table and 4 takes the caller's text. Any other number,
    // negative ones included, becomes "unknown", which is itself a valid token and is sent.
    EngineString methodName = method >= 0 && method < 4     ? EngineString(kMethodNames[method])
                              : method == kWebRequestCustom ? customMethod
                                                            : EngineString(kUnknownMethod);
    // Text that would end a line of the request would let the caller's data
    // write request lines of its own: such a request is not sent at all.
    if (!IsSafeHeaderValue(url) || url.empty())
        return Refuse(kWebRequestErrorUnknown, "The URL holds a line break or a NUL byte.");
    // The built-in names pass, so only custom text can fail here, an empty one included.
    if (!IsHttpToken(methodName))
        return Refuse(kWebRequestErrorUnknown, "The request method is not a valid HTTP token.");
    if (headers != nullptr)
        for (const auto& field : headers->GetMap())
            if (!IsHttpToken(field.first) || !IsSafeHeaderValue(field.second))
                return Refuse(kWebRequestErrorUnknown,
                              "A request header name is not a valid HTTP token, or a name or value holds a "
                              "line break or a NUL byte.");

    std::vector<uint8_t> body;
    if (upload != nullptr)
    {
        uint64_t size = upload->GetRemaining();
        body.resize(size_t(size));
        uint64_t read = 0;
        // Asked at least once, so that a handler without any data is refused
        // even though nothing remains to read.
        do
        {
            // Each pass asks for the rest and appends it: with 10 bytes remaining, a first read of
            // 6 is followed by a request for 4 at offset 6.
            uint64_t count = upload->ReadBody(body.data() + read, 1, size - read);
            if (count == UploadHandler::kReadBodyUnavailable)
                return Refuse(kWebRequestErrorAborted, "The request body could not be read.");
            // Without this exit a handler that runs dry before size is reached would keep the loop
            // going forever.
            if (count == 0)
                break;
            read += count;
        } while (read < size);
        // Drops the zero-filled tail when fewer bytes arrived than were announced, so that it is
        // not sent as body.
        body.resize(size_t(read));
    }
    static std::once_flag installed;
    // The check runs once per process, and a table whose requestDone is already set is kept as it
    // is.
    std::call_once(installed,
                   []
                   {
                       if (TavroGetWWWConnectionCallbacks().requestDone == nullptr)
                           InstallWebConnectionCallbacks();
                   });

    TavroHeaderDictionary* dictionary = nullptr;
    if (headers != nullptr)
    {
        dictionary = CreateMutableDictionary(headers->Size());
        for (const auto& field : headers->GetMap())
            SetDictionaryString(dictionary, field.first.c_str(), field.second.c_str());
    }
    // From here the connection refers to this record by address, so the record must stay in place
    // until the connection is destroyed.
    m_Connection = TavroCreateWWWConnection(this, methodName.c_str(), dictionary, url.c_str());
    ReleaseMutableDictionary(dictionary);
    TavroStartWWWConnection(m_Connection, body.empty() ? nullptr : body.data(), body.size(), wait);
    // Without waiting, the transfer may still be running, so a 0 means only that no error has been
    // recorded yet.
    return m_ErrorCode.load();
}

void WebRequestRecord::Bind(UploadHandler* upload, DownloadHandler* download, WebResponseTarget* target,
                            bool completeOnDone)
{
    m_Upload = upload;
    m_Download = download;
    m_Target = target;
    m_Guard = target != nullptr ? target->guard : nullptr;
    m_CompleteOnDone = completeOnDone;
}

DownloadHandler* WebRequestRecord::Abort()
{
    if (m_Connection != nullptr)
    {
        TavroAbortWWWConnection(m_Connection);
        m_Aborted.store(true);
    }
    // OnRequestDone can clear m_Download on the connection thread; the copy keeps the test, the
    // call and the answer on one pointer.
    DownloadHandler* download = m_Download;
    if (download != nullptr)
        download->OnAbort();
    // Stored last, so that 17 replaces a code that a status callback may have stored during the
    // abort.
    m_ErrorCode.store(kWebRequestErrorAborted);
    return download;
}

void WebRequestRecord::Wait()
{
    TavroWaitForWWWConnection(m_Connection);
}

bool WebRequestRecord::IsDone() const
{
    return TavroWWWConnectionIsDone(m_Connection);
}

EngineString WebRequestRecord::GetErrorText() const
{
    GuardLock lock(m_Guard);
    return m_ErrorText;
}

void WebRequestRecord::AbortConnection()
{
    TavroAbortWWWConnection(m_Connection);
}

void WebRequestRecord::OnSetStatus(int32_t code, const char* text)
{
    GuardLock lock(m_Guard);
    if (m_Target != nullptr && m_Target->status != nullptr)
        m_Target->status->SetStatusCode(int64_t(code));
    // A null text keeps the earlier error text. The status helper gets the raw code and the record
    // the translated one: -1009 is kept as -1009 there and as 38 here.
    if (text != nullptr)
        m_ErrorText = text;
    m_ErrorCode.store(GetWebRequestErrorCode(code));
}

void WebRequestRecord::OnReceivedResponse(int64_t status, uint64_t expected, const char* headerText)
{
    {
        GuardLock lock(m_Guard);
        if (m_Target != nullptr)
        {
            if (m_Target->status != nullptr)
                m_Target->status->SetStatusCode(status);
            if (headerText != nullptr && m_Target->headers != nullptr)
                m_Target->headers->ParseHeaders(headerText);
        }
    }
    // Called after the guard is released, because the handler may lock the same mutex itself. A
    // zero length is not passed on from here.
    if (expected != 0 && m_Download != nullptr)
        m_Download->ReceiveContentLength(expected);
}

void WebRequestRecord::OnReceivedData(const uint8_t* bytes, uint64_t length, uint64_t expected)
{
    // Data that still arrives after an abort is dropped.
    if (m_Aborted.load())
        return;
    // Stands when there is no status to ask; it matches no redirect code, so the data is accepted.
    int64_t status = -1;
    {
        GuardLock lock(m_Guard);
        if (m_Target != nullptr && m_Target->status != nullptr)
            status = m_Target->status->GetStatusCode();
    }
    // The body of a redirect the platform follows is not the response's.
    if (status == 300 || status == 301 || status == 302 || status == 303 || status == 305 || status == 307)
        return;
    if (m_Download != nullptr)
    {
        // The length goes first because a handler may use it while taking the data, as iPhoneWWW's
        // buffer does for its time estimate.
        m_Download->ReceiveContentLength(expected);
        m_Download->ReceiveData(bytes, length);
    }
}

void WebRequestRecord::OnRequestDone()
{
    DownloadHandler* download = m_Download;
    if (m_CompleteOnDone && download != nullptr)
    {
        m_CompleteOnDone = false;
        download->CompleteContent();
    }
    // Later callbacks find no handler and leave it alone.
    m_Download = nullptr;
}

void WebRequestRecord::OnSentBodyData(uint64_t written, uint64_t)
{
    if (m_Upload != nullptr)
        m_Upload->OnBodyDataSent(written);
}

void TavroWWWSetStatus(void* record, int32_t code, const char* text)
{
    RecordOf(record).OnSetStatus(code, text);
}

void TavroWWWReceivedResponse(void* record, int64_t status, uint64_t expected, const char* headerText)
{
    RecordOf(record).OnReceivedResponse(status, expected, headerText);
}

void TavroWWWReceivedData(void* record, const uint8_t* bytes, uint64_t length, uint64_t expected)
{
    RecordOf(record).OnReceivedData(bytes, length, expected);
}

void TavroWWWRequestDone(void* record)
{
    RecordOf(record).OnRequestDone();
}

void TavroWWWSentBodyData(void* record, uint64_t written, uint64_t expected)
{
    RecordOf(record).OnSentBodyData(written, expected);
}
