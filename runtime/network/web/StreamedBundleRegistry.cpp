/*
 * Feeds downloads that are asset bundles into their load operations while bytes still arrive, and
 * marks them integrated once complete. A request tests its first bytes with TestArchiveSignature,
 * creates an entry, attaches itself and passes chunks to Feed, which raises atomic flags; Update
 * or WaitForAllData then sets the integrated flag and unlinks the entry. The list is a ring around
 * a sentinel, and its links, the reference counts and the owners change under one recursive mutex.
 * Shutdown detaches the requests before it drops their references.
 */
#include "runtime/network/web/StreamedBundleRegistry.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/network/web/WWW.h"
#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/archive/ArchiveStorageHeader.h"
#include "runtime/persistence/assetbundle/AssetBundleLoadFromStreamAsyncOperation.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "runtime/persistence/files/MemoryFile.h"

namespace
{
// How long WaitForAllData sleeps between two looks at the flag.
constexpr double kWaitStepSeconds = 0.001;
// The longest signature and its NUL: enough bytes to decide.
constexpr uint64_t kSignatureDecidingBytes = kArchiveLongestSignature + 1;
// Used by FailWith when the load operation reports a failure without a text.
constexpr char kUnreadableBundle[] = "The downloaded asset bundle could not be read.";

// Recursive; exists from static initialization on and is never destroyed, so
// that a request released after shutdown can still take it.
Mutex& RegistryMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}

// The list's sentinel: null before start-up and after shutdown.
StreamedBundleEntry* g_Sentinel = nullptr;

void InitializeRegistry(void*)
{
    StreamedBundleRegistry::Initialize();
}

void CleanupRegistry(void*)
{
    StreamedBundleRegistry::Shutdown();
}

StaticInitAndCleanupRegistration g_RegistryRegistration(&InitializeRegistry, &CleanupRegistry);
} // namespace

// A NUL ends any signature, so one NUL decides however short the data is. Three bytes without a
// NUL, not final, leave decided false; no bytes at all with final set are decided and no bundle.
// The size test also keeps memchr from seeing a pointer to no data.
bool TestArchiveSignature(const uint8_t* bytes, uint64_t size, bool final, bool& decided)
{
    decided = final || size >= kSignatureDecidingBytes ||
              (size != 0 && std::memchr(bytes, 0, size_t(size)) != nullptr);
    if (!decided || size == 0)
        return false;
    // The bytes are read in place, through the file system's memory files.
    FileSystemEntry entry;
    CreateMemoryFileEntry(entry, kMemTempAlloc, kFileOpenRead, const_cast<uint8_t*>(bytes), size, false);
    FileAccessor accessor;
    bool bundle = false;
    if (accessor.Open(entry, kFileOpenRead) && accessor.Seek(0, kFileSeekBegin))
        bundle = IsArchiveFileSignature(accessor);
    accessor.Close();
    return bundle;
}

// The entry comes back with a count of zero, so the caller has to take a reference, as
// FeedStreamedBundle does through AttachOwner.
StreamedBundleEntry* StreamedBundleEntry::Create(const char* url, uint64_t hashLow, uint64_t hashHigh,
                                                 uint32_t crc, bool cached)
{
    StreamedBundleEntry* entry = TavroNew<StreamedBundleEntry>(kMemFile);
    entry->m_LoadOperation = CreateAsyncOperation<AssetBundleLoadFromStreamAsyncOperation>(kMemFile, url);
    if (cached)
    {
        // The low half fills bytes 0 to 7 and the high half bytes 8 to 15, each in the machine's
        // own byte order.
        Hash128 hash;
        std::memcpy(hash.bytes, &hashLow, 8);
        std::memcpy(hash.bytes + 8, &hashHigh, 8);
        entry->m_LoadOperation->SetCacheEntryName(GetCacheEntryName(url, hash).c_str());
    }
    entry->m_LoadOperation->SetExpectedCRC(crc);
    entry->m_LoadOperation->SetThreadedConversion(true);
    // Linked last, because from here on Update can reach the entry from another thread and must
    // find its load operation set up.
    StreamedBundleRegistry::Link(entry);
    return entry;
}

StreamedBundleEntry::~StreamedBundleEntry()
{
    // The sentinel has no load operation, so there is nothing to release for it.
    if (m_LoadOperation != nullptr)
    {
        // It starts with two references, both the entry's.
        m_LoadOperation->Release();
        m_LoadOperation->Release();
    }
}

void StreamedBundleEntry::AddRef()
{
    AutoLock lock(RegistryMutex());
    ++m_ReferenceCount;
}

// The count falls and the entry leaves the list under one hold of the mutex, so a walk of the list
// cannot meet an entry whose last reference is gone. Unlink locks again inside, which the
// recursive mutex allows. The destructor runs after this hold has ended.
void StreamedBundleEntry::Release()
{
    Mutex& mutex = RegistryMutex();
    mutex.Lock();
    if (--m_ReferenceCount > 0)
    {
        mutex.Unlock();
        return;
    }
    StreamedBundleRegistry::Unlink(this);
    mutex.Unlock();
    TavroDelete(this, kMemFile);
}

void StreamedBundleEntry::AttachOwner(WWW* owner)
{
    // The reference and the owner change together, so Shutdown, which drops one reference per
    // linked entry, sees both or neither.
    AutoLock lock(RegistryMutex());
    ++m_ReferenceCount;
    m_Owner = owner;
}

void StreamedBundleEntry::ReleaseFromOwner()
{
    {
        // The owner is forgotten before the reference goes; another holder may keep the entry
        // linked, and Shutdown must not call into a request that has let go.
        AutoLock lock(RegistryMutex());
        m_Owner = nullptr;
    }
    Release();
}

// Receiving everything is not enough: after the last chunk the entry stays undone until Integrate
// has run. A failure counts as done at once, even while chunks still arrive.
bool StreamedBundleEntry::IsDone() const
{
    return m_Failed.load() || (m_AllReceived.load() && m_Integrated.load());
}

uint64_t StreamedBundleEntry::GetExpectedSize() const
{
    return m_LoadOperation != nullptr ? m_LoadOperation->GetArchiveSize() : 0;
}

void StreamedBundleEntry::SetPriority(int32_t priority)
{
    if (m_LoadOperation != nullptr)
        m_LoadOperation->SetPriority(priority);
}

void StreamedBundleEntry::FailWith(const EngineString& text)
{
    // The text has to be complete before the flag is stored, since a reader that sees the flag may
    // read the text without a lock.
    m_ErrorText = text.empty() ? EngineString(kUnreadableBundle) : text;
    m_Failed.store(true);
}

void StreamedBundleEntry::Feed(const uint8_t* data, uint64_t size, bool final)
{
    if (m_LoadOperation == nullptr)
        return;
    // Bytes are counted even after a failure, although the load operation no longer gets them.
    m_FedBytes.fetch_add(size);
    if (!m_Failed.load() && !m_LoadOperation->FeedData(data, size))
        FailWith(m_LoadOperation->GetErrorMessage());
    if (!m_Failed.load() && final)
    {
        // The cached result is stored ahead of m_AllReceived, so a reader that sees the entry done
        // also sees the right answer. It is true when the finished operation has a cache entry
        // name.
        if (m_LoadOperation->FinishData())
            m_CachedResult.store(!m_LoadOperation->GetCacheEntryName().empty());
        else
            FailWith(m_LoadOperation->GetErrorMessage());
    }
    // Raised for failed entries too, otherwise WaitForAllData would never return for them.
    if (final)
        m_AllReceived.store(true);
}

void StreamedBundleRegistry::Initialize()
{
    AutoLock lock(RegistryMutex());
    if (g_Sentinel != nullptr)
        return;
    // A sentinel that points to itself is the empty ring, which spares Link and Unlink any special
    // case for the ends. A second call changes nothing.
    g_Sentinel = TavroNew<StreamedBundleEntry>(kMemFile);
    g_Sentinel->m_Previous = g_Sentinel;
    g_Sentinel->m_Next = g_Sentinel;
}

void StreamedBundleRegistry::Shutdown()
{
    AutoLock lock(RegistryMutex());
    if (g_Sentinel == nullptr)
        return;
    // Detach every request first: the reference dropped here is its own.
    for (StreamedBundleEntry* entry = g_Sentinel->m_Next; entry != g_Sentinel; entry = entry->m_Next)
    {
        WWW* owner = entry->m_Owner;
        entry->m_Owner = nullptr;
        if (owner != nullptr)
            owner->DetachStreamedBundle();
    }
    // The next entry is read first, because Release may destroy the current one.
    for (StreamedBundleEntry* entry = g_Sentinel->m_Next; entry != g_Sentinel;)
    {
        StreamedBundleEntry* next = entry->m_Next;
        entry->Release();
        entry = next;
    }
    // What is still linked here is held by someone else. Its links are cleared so that a later
    // Unlink returns early instead of writing into the deleted sentinel.
    for (StreamedBundleEntry* entry = g_Sentinel->m_Next; entry != g_Sentinel;)
    {
        StreamedBundleEntry* next = entry->m_Next;
        entry->m_Previous = nullptr;
        entry->m_Next = nullptr;
        entry = next;
    }
    TavroDelete(g_Sentinel, kMemFile);
    g_Sentinel = nullptr;
}

// Appends at the tail: with A in the ring, linking B gives sentinel, A, B, sentinel. The
// sentinel's m_Previous is overwritten last, as the lines before it still need the old tail.
// Without a sentinel the entry stays unlinked, and Update does not reach it.
void StreamedBundleRegistry::Link(StreamedBundleEntry* entry)
{
    AutoLock lock(RegistryMutex());
    if (g_Sentinel == nullptr)
        return;
    entry->m_Previous = g_Sentinel->m_Previous;
    entry->m_Next = g_Sentinel;
    g_Sentinel->m_Previous->m_Next = entry;
    g_Sentinel->m_Previous = entry;
}

void StreamedBundleRegistry::Unlink(StreamedBundleEntry* entry)
{
    AutoLock lock(RegistryMutex());
    // Null links mean not in the list, so unlinking twice is harmless, as when an integrated entry
    // is later released.
    if (entry->m_Next == nullptr)
        return;
    entry->m_Previous->m_Next = entry->m_Next;
    entry->m_Next->m_Previous = entry->m_Previous;
    entry->m_Previous = nullptr;
    entry->m_Next = nullptr;
}

void StreamedBundleRegistry::Update()
{
    AutoLock lock(RegistryMutex());
    if (g_Sentinel == nullptr)
        return;
    for (StreamedBundleEntry* entry = g_Sentinel->m_Next; entry != g_Sentinel;)
    {
        // Integrate may unlink the entry and clear its m_Next, so the successor is saved
        // beforehand.
        StreamedBundleEntry* next = entry->m_Next;
        Integrate(entry);
        entry = next;
    }
}

// Unlinking drops no reference, so the entry lives on for its owner. A failed entry is left in the
// list until its last Release or Shutdown.
void StreamedBundleRegistry::Integrate(StreamedBundleEntry* entry)
{
    if (entry->m_Failed.load() || entry->m_LoadOperation == nullptr || !entry->m_AllReceived.load())
        return;
    entry->m_Integrated.store(true);
    Unlink(entry);
}

// Returns once a Feed with final set has run. The caller must not hold the request's partial-data
// lock, which FeedStreamedBundle needs to deliver the remaining chunks.
void StreamedBundleRegistry::WaitForAllData(StreamedBundleEntry* entry)
{
    while (!entry->m_AllReceived.load())
        Thread::Sleep(kWaitStepSeconds);
    Integrate(entry);
}

// The sentinel is not counted, nor are integrated entries, which have left the list.
int StreamedBundleRegistry::GetLinkedCount()
{
    AutoLock lock(RegistryMutex());
    int count = 0;
    if (g_Sentinel != nullptr)
        for (StreamedBundleEntry* entry = g_Sentinel->m_Next; entry != g_Sentinel; entry = entry->m_Next)
            ++count;
    return count;
}
