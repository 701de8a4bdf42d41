#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string_view>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/threads/Mutex.h"

class AudioClip;
class Object;
class StreamedBundleEntry;

// The request headers as the caller gives them, ordered by plain byte
// comparison of the names (names differing in case are separate entries).
using WWWHeaders = std::map<EngineString, EngineString>;

// The engine's web request: one fetch of a URL, with an optional body and
// request headers. Made by CreateWWW with one reference; the transport runs it
// at once. Created, read and released on the main thread; the transport fills
// it from its connection thread, under the request's mutex.
//
// Consumers: a request reports failure only through GetError and incomplete
// data, never by throwing or logging. Data, response headers and error are
// complete once IsDone answers true; progress may be polled at any time. To
// wait without blocking, CallWhenDone calls back in the first frame in which
// the request is done.
class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain();
    void Release();

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    // Bracket every read of partial data that may race the transport.
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // With a streamed bundle attached, its completion; else IsTransferDone.
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null when there is no error, never "". A failed bundle adds " URL: " and
    // the URL to its error text.
    virtual const char* GetError();
    virtual void SetError(const EngineString& error);
    // Never shows the user name or password the URL held.
    virtual const char* GetUrl() = 0;
    virtual EngineString GetResponseHeaders();
    virtual bool IsBodyComplete() = 0;
    virtual void BlockUntilDone() = 0;
    // 1: the data may be used.
    virtual int GetSecurityPolicy() { return 1; }
    // 1 plain, 2 cached (its data is only for asset bundles).
    virtual int GetType() = 0;
    StreamedBundleEntry* GetStreamedBundle() const { return m_StreamedBundle.load(); }
    virtual bool IsCached();
    int32_t GetPriority() const { return m_Priority; }
    void SetPriority(int32_t priority);
    AudioClip* GetAudioClip() const { return m_AudioClip; }
    void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }
    virtual bool IsTransferDone() = 0;

    // Calls callback(object, userData) once, on the main thread, in the first
    // frame in which the request is done (never at once, even when it is done
    // already); then cleanup(userData). The wait holds a reference; object
    // (may be null) owns the wait by its instance ID.
    using DoneCallback = void (*)(Object* object, void* userData);
    using DoneCleanup = void (*)(void* userData);
    static void CallWhenDone(WWW* request, DoneCallback callback, Object* object, void* userData,
                             DoneCleanup cleanup);
    // CallWhenDone for a coroutine that yielded the request: one coroutine at
    // a time may wait for a request; false, with nothing registered, while
    // another coroutine's wait is pending.
    static bool CallWhenDoneForCoroutine(WWW* request, DoneCallback callback, Object* object, void* userData,
                                         DoneCleanup cleanup);
    bool HasCoroutineWait() const { return m_CoroutineWait; }
    // The coroutine's wait ended (its clean-up).
    void EndCoroutineWait() { m_CoroutineWait = false; }

    // The streaming hook (connection thread): after every appended chunk, and
    // once with final at completion.
    void FeedStreamedBundle(bool final);
    // Detaches the streamed bundle (the registry's shutdown); afterwards the
    // request no longer touches it.
    void DetachStreamedBundle();

    bool GetCachedFlag() const { return m_Cached; }
    uint64_t GetHashLow() const { return m_HashLow; }
    uint64_t GetHashHigh() const { return m_HashHigh; }
    uint32_t GetCRC() const { return m_CRC; }

    // Released through Release; a transport's destructor aborts its transfer first.
    virtual ~WWW();

protected:
    WWW(bool cached, uint64_t hashLow, uint64_t hashHigh, uint32_t crc);

    Mutex m_Mutex; // guards the error text, the headers and the partial data
    EngineString m_ResponseHeaders;

private:
    std::atomic<StreamedBundleEntry*> m_StreamedBundle{nullptr};
    bool m_SignatureTested = false; // connection thread only
    uint64_t m_FedBytes = 0;        // connection thread only
    AudioClip* m_AudioClip = nullptr;
    EngineString m_Error;
    bool m_Cached;
    uint64_t m_HashLow;
    uint64_t m_HashHigh;
    uint32_t m_CRC;
    bool m_CoroutineWait = false; // main thread
    int32_t m_Priority = 2;
    std::atomic<int32_t> m_ReferenceCount{1};
};

// Makes a request (one reference, the caller's) and starts it. postLength is
// -1 without a body. URLs whose first four bytes are exactly "http" carry the
// engine version as "X-Tavro-Version". A URL, header name or value that could
// end a request line (CR, LF, NUL; names that are no token) makes a request
// that is done at once with an error and sends nothing.
WWW* CreateWWW(std::string_view url, const void* postData, int64_t postLength, const WWWHeaders& headers,
               bool cached = false, uint64_t hashLow = 0, uint64_t hashHigh = 0, uint32_t crc = 0);
