#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

class AssetBundleLoadFromStreamAsyncOperation;
class WWW;

// A download that turned out to be an asset bundle: its load operation is fed
// each chunk as it arrives (the archive converter works while the download
// runs), and the registry steps it once per frame. The flags and the error
// text are written by the feeding thread and read by the main thread: the
// flags are atomic and the error text is written before failed is raised.
class StreamedBundleEntry
{
public:
    // A linked entry with no reference; cached entries are written into the
    // asset-bundle cache under the entry of (url, hash).
    static StreamedBundleEntry* Create(const char* url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc,
                                       bool cached);

    void AddRef();
    // The last reference unlinks and destroys the entry.
    void Release();
    // The owning request's reference: AddRef and the request set as owner /
    // the owner forgotten and its reference dropped.
    void AttachOwner(WWW* owner);
    void ReleaseFromOwner();

    // Failed, or every byte fed and integrated by the registry.
    bool IsDone() const;
    bool IsFailed() const { return m_Failed.load(); }
    bool IsAllReceived() const { return m_AllReceived.load(); }
    bool IsIntegrated() const { return m_Integrated.load(); }
    bool GetCachedResult() const { return m_CachedResult.load(); }
    // Valid once IsFailed answers true.
    const EngineString& GetErrorText() const { return m_ErrorText; }
    uint64_t GetFedBytes() const { return m_FedBytes.load(); }
    // The archive's total size as its header states; 0 before it is known.
    uint64_t GetExpectedSize() const;
    void SetPriority(int32_t priority);
    // Feeding thread.
    void Feed(const uint8_t* data, uint64_t size, bool final);

    // The bundle's load operation: once IsDone and not failed, hand it to the
    // preload manager (or integrate it) to get the asset bundle.
    AssetBundleLoadFromStreamAsyncOperation* GetLoadOperation() const { return m_LoadOperation; }

    // Made by Create (or as the registry's sentinel), destroyed by the last Release.
    StreamedBundleEntry() = default;
    ~StreamedBundleEntry();

private:
    friend class StreamedBundleRegistry;
    void FailWith(const EngineString& text);

    StreamedBundleEntry* m_Previous = nullptr; // guarded by the registry mutex
    StreamedBundleEntry* m_Next = nullptr;     // guarded by the registry mutex
    int32_t m_ReferenceCount = 0;              // guarded by the registry mutex
    WWW* m_Owner = nullptr;                    // guarded by the registry mutex
    std::atomic<uint64_t> m_FedBytes{0};
    std::atomic<bool> m_Integrated{false};
    std::atomic<bool> m_AllReceived{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_CachedResult{false};
    EngineString m_ErrorText;
    AssetBundleLoadFromStreamAsyncOperation* m_LoadOperation = nullptr;
};

// Every streamed bundle of the process, in one list under one recursive mutex.
class StreamedBundleRegistry
{
public:
    // Once per frame, from the player loop, before finished background loads
    // are integrated: integrates every entry that has all its data.
    static void Update();
    static void Integrate(StreamedBundleEntry* entry);
    // Blocks until every byte of the entry has been fed, then integrates it.
    static void WaitForAllData(StreamedBundleEntry* entry);

    // Engine start-up and shutdown (registered with the static callbacks).
    // The shutdown drops the reference of every linked entry and detaches it
    // from its request, which then no longer touches it.
    static void Initialize();
    static void Shutdown();

    // Linked entries (tests).
    static int GetLinkedCount();

private:
    friend class StreamedBundleEntry;
    static void Link(StreamedBundleEntry* entry);
    static void Unlink(StreamedBundleEntry* entry);
};

// Whether bytes begin with one of the archive signatures followed by a NUL (or
// the end): false as long as more bytes could still change the answer, unless
// final. decided tells whether the answer is final.
bool TestArchiveSignature(const uint8_t* bytes, uint64_t size, bool final, bool& decided);
