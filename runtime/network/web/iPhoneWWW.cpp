/*
 * Runs one web request on top of a WebRequestRecord and answers queries about its state. The
 * constructor wires status, headers and mutex into the response target, builds the handlers and
 * starts the transfer without waiting. The handlers then write the body, the upload progress and
 * the remaining time back into the request through their owner pointer. Body, headers and status
 * are read under m_Mutex, while the upload progress and the time estimate are atomics.
 */
#include "runtime/network/web/iPhoneWWW.h"

#include "platform/webconnection/WWWConnection.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/DownloadTimeRemaining.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/network/web/StreamedBundleRegistry.h"

void iPhoneWWWUploadHandler::OnBodyDataSent(uint64_t written)
{
    uint64_t size = GetSize();
    // An empty body counts as fully sent, which also avoids a division by zero; 50 of 200 bytes
    // stores 0.25.
    m_Owner->m_UploadProgress.store(size == 0 ? 1.0 : double(float(written) / float(size)));
}

uint64_t iPhoneWWWDownloadBuffer::ReceiveData(const uint8_t* data, uint64_t length)
{
    m_Owner->m_ResponseDataStarted.store(true);
    {
        AutoLock lock(m_Owner->m_Mutex);
        DownloadHandlerBuffer::ReceiveData(data, length);
        // Both lengths are taken as the 32-bit values the estimate works in.
        m_Owner->m_ETA.store(EstimateDownloadTimeRemaining(int32_t(GetSize()), int32_t(GetContentLength()),
                                                           m_Owner->m_StartTime));
    }
    // Comes after the append, so that this chunk is already in the buffer.
    m_Owner->FeedStreamedBundle(false);
    return length;
}

void iPhoneWWWDownloadBuffer::ReceiveContentLength(uint64_t length)
{
    // When the response gives no length, the size the bundle entry expects stands in for it;
    // without an entry the length stays 0.
    if (length == 0)
        if (StreamedBundleEntry* entry = m_Owner->GetStreamedBundle())
            length = entry->GetExpectedSize();
    AutoLock lock(m_Owner->m_Mutex);
    m_ExpectedLength = length;
    DownloadHandlerBuffer::ReceiveContentLength(length);
}

void iPhoneWWWDownloadBuffer::CompleteContent()
{
    m_Owner->FeedStreamedBundle(true);
    AutoLock lock(m_Owner->m_Mutex);
    DownloadHandlerBuffer::CompleteContent();
}

iPhoneWWW::iPhoneWWW(const EngineString& url, const void* postData, int64_t postLength,
                     const WWWHeaders& headers, bool cached, uint64_t hashLow, uint64_t hashHigh,
                     uint32_t crc)
    : WWW(cached, hashLow, hashHigh, crc), m_Url(url),
      m_DisplayUrl(TavroWWWURLWithoutCredentials(url.c_str()).c_str()), m_StartTime(GetMonotonicTimeSeconds())
{
    // The target must be complete before Start, since the callbacks use these pointers from the
    // connection thread.
    m_Target.status = &m_Status;
    m_Target.headers = &m_Headers;
    m_Target.guard = &m_Mutex;
    if (postData != nullptr && postLength > 0)
        m_Upload = TavroNew<iPhoneWWWUploadHandler>(kMemWebRequest, this, postData, uint64_t(postLength));

    // Of names equal but for case, the one that sorts first byte-wise is
    // sent (upper case before lower case).
    HeaderMap requestHeaders;
    for (const auto& header : headers)
        requestHeaders.InsertHeader(header.first, header.second);

    m_Download = TavroNew<iPhoneWWWDownloadBuffer>(kMemWebRequest, this);
    // The marker -1 makes the record complete the download buffer at the end. The method follows
    // the body: POST with one, GET without.
    m_Record.Start(m_Url, -1, m_Upload != nullptr ? kWebRequestPost : kWebRequestGet, EngineString(),
                   &requestHeaders, m_Upload, m_Download, &m_Target, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // Comes before the releases because the connection's callbacks reach both handlers through the
    // record.
    m_Record.AbortConnection();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Download->Release();
}

const uint8_t* iPhoneWWW::GetData()
{
    AutoLock lock(m_Mutex);
    return m_Download->GetData();
}

const uint8_t* iPhoneWWW::GetPartialData()
{
    AutoLock lock(m_Mutex);
    return m_Download->GetData();
}

uint64_t iPhoneWWW::GetSize()
{
    AutoLock lock(m_Mutex);
    return m_Download->GetSize();
}

uint64_t iPhoneWWW::GetPartialSize()
{
    AutoLock lock(m_Mutex);
    return m_Download->GetSize();
}

double iPhoneWWW::GetETA()
{
    return m_Download->IsDone() ? 0.0 : m_ETA.load();
}

void iPhoneWWW::Cancel()
{
    m_Record.Abort();
}

float iPhoneWWW::GetProgress()
{
    AutoLock lock(m_Mutex);
    return m_Download->GetProgress();
}

float iPhoneWWW::GetUploadProgress()
{
    // Once response data has arrived the upload counts as finished, even if its last report was
    // lower.
    return m_ResponseDataStarted.load() ? 1.0f : float(m_UploadProgress.load());
}

const char* iPhoneWWW::GetError()
{
    // Fetched before the lock below, because GetErrorText takes the same mutex through the
    // record's guard.
    EngineString text = m_Record.GetErrorText();
    if (text.empty())
        return WWW::GetError();
    AutoLock lock(m_Mutex);
    // The returned pointer refers to this copy and holds until a later GetError replaces the text.
    m_ErrorCopy = text;
    return m_ErrorCopy.c_str();
}

EngineString iPhoneWWW::GetResponseHeaders()
{
    AutoLock lock(m_Mutex);
    return m_Headers.BuildHeaderString();
}

void iPhoneWWW::BlockUntilDone()
{
    // The transfer is awaited first, since its data is what feeds the bundle.
    m_Record.Wait();
    if (StreamedBundleEntry* entry = GetStreamedBundle())
        StreamedBundleRegistry::WaitForAllData(entry);
}

bool iPhoneWWW::IsTransferDone()
{
    // An aborted transfer counts as done even if its buffer never completed.
    return m_Record.IsAborted() || (m_Record.IsDone() && m_Download->IsDone());
}

uint64_t iPhoneWWW::GetExpectedLength()
{
    AutoLock lock(m_Mutex);
    return m_Download->GetContentLength();
}

int64_t iPhoneWWW::GetStatusCode()
{
    AutoLock lock(m_Mutex);
    return m_Status.GetStatusCode();
}
