/*
 * Holds the part of a web request that does not depend on the transport: references, error text,
 * waits for completion and the hand-over to a streamed asset bundle. CreateWWW builds the concrete
 * request, whose transport calls FeedStreamedBundle as data arrives; once a bundle is attached,
 * IsDone and IsCached answer from its entry. Waits are repeating delayed calls that poll IsDone
 * and hold a reference to the request until their clean-up. The error text and response headers
 * are read under the request's mutex.
 */
#include "runtime/network/web/WWW.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/network/web/StreamedBundleRegistry.h"
#include "runtime/network/web/iPhoneWWW.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "runtime/scene/DelayedCallManager.h"

namespace
{
constexpr char kVersionHeader[] = "X-Tavro-Version";
// Not before the next frame, on the frame's time base.
constexpr uint32_t kDoneCheckFlags = kDelayedCallNextFrame | kDelayedCallFrameTime;
constexpr float kEveryFrame = -1.0f;

// One pending wait, owned by its delayed call and deleted in EndWait. The object may be null,
// while instanceID then names the delayed-call manager.
struct DoneWait
{
    WWW* request;
    WWW::DoneCallback callback;
    Object* object;
    void* userData;
    WWW::DoneCleanup cleanup;
    int32_t instanceID;
    bool coroutine;
};

bool IsThisWait(void* userData, void* matchData)
{
    return userData == matchData;
}

void CheckDone(Object*, void* userData)
{
    auto* wait = static_cast<DoneWait*>(userData);
    if (!wait->request->IsDone())
        return;
    // The callback gets the caller's object, null included, not the manager that stands in as
    // owner. Cancelling comes last because EndWait, the clean-up, deletes the wait; matching by
    // its address spares other waits of the same owner.
    wait->callback(wait->object, wait->userData);
    CancelDelayedCalls(wait->instanceID, &CheckDone, &IsThisWait, wait);
}

void EndWait(void* userData)
{
    auto* wait = static_cast<DoneWait*>(userData);
    // The flag is cleared before Release, which may destroy the request.
    if (wait->coroutine)
        wait->request->EndCoroutineWait();
    wait->request->Release();
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->userData);
    TavroDelete(wait, kMemWebRequest);
}
} // namespace

WWW::WWW(bool cached, uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
    : m_Cached(cached), m_HashLow(hashLow), m_HashHigh(hashHigh), m_CRC(crc)
{
}

WWW::~WWW()
{
    // After DetachStreamedBundle the pointer is null and nothing is released here, since the
    // registry's shutdown drops that reference itself.
    if (StreamedBundleEntry* entry = m_StreamedBundle.exchange(nullptr))
        entry->ReleaseFromOwner();
}

void WWW::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst);
}

void WWW::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        TavroDelete(this, kMemWebRequest);
}

bool WWW::IsDone()
{
    if (StreamedBundleEntry* entry = m_StreamedBundle.load())
        return entry->IsDone();
    return IsTransferDone();
}

const char* WWW::GetError()
{
    AutoLock lock(m_Mutex);
    StreamedBundleEntry* entry = m_StreamedBundle.load();
    // An error already set wins over the bundle's. The bundle's text is stored in m_Error, so the
    // returned pointer outlives this call but not a later change of the error.
    if (m_Error.empty() && entry != nullptr && entry->IsFailed())
        m_Error = entry->GetErrorText() + " URL: " + GetUrl();
    return m_Error.empty() ? nullptr : m_Error.c_str();
}

void WWW::SetError(const EngineString& error)
{
    AutoLock lock(m_Mutex);
    m_Error = error;
}

EngineString WWW::GetResponseHeaders()
{
    AutoLock lock(m_Mutex);
    return m_ResponseHeaders;
}

bool WWW::IsCached()
{
    if (StreamedBundleEntry* entry = m_StreamedBundle.load())
        return entry->GetCachedResult();
    return m_Cached;
}

void WWW::SetPriority(int32_t priority)
{
    // Remembered as well, for a bundle that FeedStreamedBundle attaches later.
    m_Priority = priority;
    if (StreamedBundleEntry* entry = m_StreamedBundle.load())
        entry->SetPriority(priority);
}

void WWW::CallWhenDone(WWW* request, DoneCallback callback, Object* object, void* userData,
                       DoneCleanup cleanup)
{
    // A wait needs a live owner in the delayed calls: without an object of its
    // own it belongs to the delayed-call manager.
    DelayedCallManager* manager = GetDelayedCallManager();
    Object* owner = object != nullptr ? object : manager;
    if (manager == nullptr || owner == nullptr)
    {
        // Without a manager the callback never comes, but userData is still cleaned up and no
        // reference is taken.
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    request->Retain();
    DoneWait* wait = TavroNew<DoneWait>(kMemWebRequest, DoneWait{request, callback, object, userData, cleanup,
                                                                 owner->GetInstanceID(), false});
    QueueDelayedCall(&CheckDone, wait->instanceID, wait, &EndWait, kDoneCheckFlags, 0.0f, kEveryFrame);
}

// A refusal leaves userData untouched, so the caller still has to dispose of it. True means the
// wait was not refused; without a manager that includes the case where just the clean-up ran.
bool WWW::CallWhenDoneForCoroutine(WWW* request, DoneCallback callback, Object* object, void* userData,
                                   DoneCleanup cleanup)
{
    if (request->m_CoroutineWait)
        return false;
    DelayedCallManager* manager = GetDelayedCallManager();
    Object* owner = object != nullptr ? object : manager;
    if (manager == nullptr || owner == nullptr)
    {
        if (cleanup != nullptr)
            cleanup(userData);
        return true;
    }
    request->Retain();
    request->m_CoroutineWait = true;
    DoneWait* wait = TavroNew<DoneWait>(
        kMemWebRequest, DoneWait{request, callback, object, userData, cleanup, owner->GetInstanceID(), true});
    QueueDelayedCall(&CheckDone, wait->instanceID, wait, &EndWait, kDoneCheckFlags, 0.0f, kEveryFrame);
    return true;
}

// Nothing is fed until the signature is decided, and m_FedBytes stays 0, so the first Feed also
// gets the bytes held back. If 64 bytes are in at that point, Feed gets all 64; with 100 in at the
// next call it gets 36 from offset 64. A final call without new bytes still feeds zero bytes,
// which finishes the bundle.
void WWW::FeedStreamedBundle(bool final)
{
    if (!m_SignatureTested)
    {
        // Decided once enough bytes are in (the longest signature and its
        // NUL, an earlier NUL, or the end), not on a short first chunk.
        LockPartialData();
        bool decided = false;
        bool bundle = TestArchiveSignature(GetPartialData(), GetPartialSize(), final, decided);
        UnlockPartialData();
        if (!decided)
            return;
        // Tested once per request, so a bundle detached by the shutdown is not created again.
        m_SignatureTested = true;
        if (bundle)
        {
            StreamedBundleEntry* entry =
                StreamedBundleEntry::Create(GetUrl(), m_HashLow, m_HashHigh, m_CRC, m_Cached);
            entry->SetPriority(m_Priority);
            // AttachOwner takes the registry mutex, so it must run outside the partial-data lock.
            // Shutdown holds that mutex while DetachStreamedBundle takes the partial-data lock,
            // and nesting them the other way round here could deadlock.
            entry->AttachOwner(this);
            LockPartialData();
            m_StreamedBundle.store(entry);
            UnlockPartialData();
        }
    }
    // Held through the whole Feed, so the buffer stays put while it is read and
    // DetachStreamedBundle waits for a running Feed before the registry drops the entry.
    LockPartialData();
    if (StreamedBundleEntry* entry = m_StreamedBundle.load())
    {
        uint64_t size = GetPartialSize();
        entry->Feed(GetPartialData() + m_FedBytes, size - m_FedBytes, final);
        m_FedBytes = size;
    }
    UnlockPartialData();
}

void WWW::DetachStreamedBundle()
{
    LockPartialData();
    m_StreamedBundle.store(nullptr);
    UnlockPartialData();
}

WWW* CreateWWW(std::string_view url, const void* postData, int64_t postLength, const WWWHeaders& headers,
               bool cached, uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
{
    WWWHeaders copy = headers;
    if (url.size() >= 4 && url.substr(0, 4) == "http")
        copy[EngineString(kVersionHeader)] = GetTavroVersionString();
    return TavroNew<iPhoneWWW>(kMemWebRequest, EngineString(url), postData, postLength, copy, cached, hashLow,
                               hashHigh, crc);
}
