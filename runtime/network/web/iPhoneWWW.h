#pragma once

#include "runtime/network/web/DownloadHandler.h"
#include "runtime/network/web/HeaderMap.h"
#include "runtime/network/web/UploadHandler.h"
#include "runtime/network/web/WWW.h"
#include "runtime/network/web/WebRequestRecord.h"

class iPhoneWWW;

// The body, reporting the upload's progress into its request.
class iPhoneWWWUploadHandler : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW* owner, const void* source, uint64_t length)
        : UploadHandlerRaw(source, length), m_Owner(owner)
    {
    }
    void OnBodyDataSent(uint64_t written) override;

private:
    iPhoneWWW* m_Owner; // not a counted reference
};

// The response body; every change happens under the request's mutex, and
// each chunk feeds the streaming hook.
class iPhoneWWWDownloadBuffer : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW* owner) : m_Owner(owner) {}
    uint64_t ReceiveData(const uint8_t* data, uint64_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;
    uint64_t GetContentLength() const override { return m_ExpectedLength; }

private:
    iPhoneWWW* m_Owner; // not a counted reference
    uint64_t m_ExpectedLength = 0;
};

// The only transport: a request over the shell's connections. Every request
// CreateWWW makes is one.
class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const EngineString& url, const void* postData, int64_t postLength, const WWWHeaders& headers,
              bool cached, uint64_t hashLow, uint64_t hashHigh, uint32_t crc);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    uint64_t GetSize() override;
    uint64_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override { m_Mutex.Lock(); }
    void UnlockPartialData() override { m_Mutex.Unlock(); }
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    // The transfer's error text, else a failed bundle's (see WWW).
    const char* GetError() override;
    const char* GetUrl() override { return m_DisplayUrl.c_str(); }
    EngineString GetResponseHeaders() override;
    bool IsBodyComplete() override { return m_Download->IsDone(); }
    void BlockUntilDone() override;
    int GetType() override { return 1; }
    bool IsTransferDone() override;
    uint64_t GetExpectedLength();

    // The status of the last response (0 before one).
    int64_t GetStatusCode();
    WebRequestRecord& GetRecord() { return m_Record; }

private:
    friend class iPhoneWWWUploadHandler;
    friend class iPhoneWWWDownloadBuffer;

    iPhoneWWWUploadHandler* m_Upload = nullptr; // null without a body
    iPhoneWWWDownloadBuffer* m_Download = nullptr;
    WebResponseTarget m_Target;
    EngineString m_Url;        // as given, for the transport
    EngineString m_DisplayUrl; // without credentials
    StatusHelper m_Status;
    HeaderMap m_Headers;
    WebRequestRecord m_Record;
    double m_StartTime;
    std::atomic<double> m_ETA{0.0};
    std::atomic<double> m_UploadProgress{0.0};
    std::atomic<bool> m_ResponseDataStarted{false};
    EngineString m_ErrorCopy; // what GetError last answered
};
