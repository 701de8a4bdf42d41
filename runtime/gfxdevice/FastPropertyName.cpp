/*
 * Interns property names as integers: a map from name to identifier answers registrations, and a
 * list indexed by user identifier answers the way back. Requests that come before the registry
 * exists wait in a fixed queue with a heap overflow; the start-up callback builds the built-in
 * lookup, creates the map and the list, then replays the queue through Init. A built-in name gets
 * a kind mask over its table number, another name the next free index.
 */
#include "runtime/gfxdevice/FastPropertyName.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/system/Checksums.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"

namespace
{
const char kNonInitName[] = "<noninit>";

struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using NameMap = std::map<const char*, int32_t, NameLess,
                         LabelAllocator<std::pair<const char* const, int32_t>, kMemShader>>;
using NameList = dynamic_array<const char*>;

struct EarlyRequest
{
    int32_t* id;
    const char* name;
};

// Constant-initialised, so static initialisers of any file may queue into it.
// Past its fixed capacity it grows on the C heap (the memory manager may not
// exist yet): names read from outside data before start-up (a fuzzer's
// inputs) can be any number, and never end the process.
struct EarlyQueue
{
    EarlyRequest requests[FastPropertyName::kEarlyQueueCapacity];
    int count;
    EarlyRequest* overflow;
    size_t overflowCount;
    size_t overflowCapacity;
};
EarlyQueue g_EarlyQueue;

// Queues one request; false when the C heap has no room for it.
bool QueueEarly(int32_t* id, const char* name)
{
    if (g_EarlyQueue.count < FastPropertyName::kEarlyQueueCapacity)
    {
        g_EarlyQueue.requests[g_EarlyQueue.count++] = EarlyRequest{id, name};
        return true;
    }
    if (g_EarlyQueue.overflowCount == g_EarlyQueue.overflowCapacity)
    {
        // Request 501 allocates room for 500 more; request 1001 doubles that room to 1000.
        const size_t capacity = g_EarlyQueue.overflowCapacity != 0
                                    ? g_EarlyQueue.overflowCapacity * 2
                                    : size_t(FastPropertyName::kEarlyQueueCapacity);
        void* grown = std::realloc(g_EarlyQueue.overflow, capacity * sizeof(EarlyRequest));
        // When realloc fails the old block is still valid and owned by the queue, so earlier
        // requests survive. Storing the result straight into overflow would lose them.
        if (grown == nullptr)
            return false;
        g_EarlyQueue.overflow = static_cast<EarlyRequest*>(grown);
        g_EarlyQueue.overflowCapacity = capacity;
    }
    g_EarlyQueue.overflow[g_EarlyQueue.overflowCount++] = EarlyRequest{id, name};
    return true;
}

NameMap* g_NameMap = nullptr;
NameList* g_NameList = nullptr;
int32_t g_NextUserIndex = 0;

// Shader parsing and material loading may register from loading threads; one
// lock keeps the map, the list and the counter whole for every reader.
std::mutex& RegistryMutex()
{
    // A local static is constructed on first use, so static initialisers of other files can lock
    // it before this file's own have run.
    static std::mutex mutex;
    return mutex;
}

int32_t BuiltinIdentifier(const char* name)
{
    int number = 0;
    // Vector 8 becomes 0x40000008 and matrix 1 becomes 0x80000001. Vectors are asked first, so a
    // name present in two groups would count as a vector.
    if (FindBuiltinVector(name, &number))
        return int32_t(uint32_t(number) | FastPropertyName::kBuiltinVectorMask);
    if (FindBuiltinMatrix(name, &number))
        return int32_t(uint32_t(number) | FastPropertyName::kBuiltinMatrixMask);
    if (FindBuiltinTexture(name, &number))
        return int32_t(uint32_t(number) | FastPropertyName::kBuiltinTextureMask);
    return FastPropertyName::kNotInitialized;
}

// The caller holds RegistryMutex and has checked that the registry exists.
int32_t RegisterLocked(const char* name)
{
    NameMap::const_iterator found = g_NameMap->find(name);
    if (found != g_NameMap->end())
        return found->second;

    // The text is copied because the map keeps the pointer as its key, while the caller's string
    // may go away.
    size_t length = std::strlen(name);
    char* copy = static_cast<char*>(TAVRO_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);

    int32_t id = BuiltinIdentifier(copy);
    if (id == FastPropertyName::kNotInitialized)
    {
        // The counter and the list grow together, which makes a user identifier its position in
        // the list. Built-in names stay out of the list, since they would shift that numbering.
        id = g_NextUserIndex++;
        g_NameList->push_back(copy);
    }
    g_NameMap->emplace(copy, id);
    return id;
}

void InitializeRegistry(void*)
{
    // Comes first because the queued names replayed below are looked up in these lists.
    BuildBuiltinParamLookup();
    {
        // The lock ends with this block: Init takes the same non-recursive mutex, so replaying the
        // queue while holding it would deadlock.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        g_NameMap = TavroNew<NameMap>(kMemShader);
        g_NameList = TavroNew<NameList>(kMemShader, kMemDynamicArray);
    }
    // Queued variables receive their identifiers now, numbered in queue order.
    for (int i = 0; i < g_EarlyQueue.count; ++i)
        FastPropertyName::Init(*g_EarlyQueue.requests[i].id, g_EarlyQueue.requests[i].name);
    // The queued id pointers are written during the replay, so a variable registered early must
    // still exist at the same address.
    for (size_t i = 0; i < g_EarlyQueue.overflowCount; ++i)
        FastPropertyName::Init(*g_EarlyQueue.overflow[i].id, g_EarlyQueue.overflow[i].name);
    std::free(g_EarlyQueue.overflow);
    g_EarlyQueue.count = 0;
    g_EarlyQueue.overflow = nullptr;
    g_EarlyQueue.overflowCount = g_EarlyQueue.overflowCapacity = 0;
}

void CleanupRegistry(void*)
{
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (g_NameMap != nullptr)
        {
            // The copies are freed once, through the map; the list holds the same pointers.
            // Walking and destroying the map compares no keys, so the text can go first.
            for (const auto& entry : *g_NameMap)
                TAVRO_FREE(kMemShader, const_cast<char*>(entry.first));
            TavroDelete(g_NameMap, kMemShader);
            g_NameMap = nullptr;
        }
        if (g_NameList != nullptr)
        {
            TavroDelete(g_NameList, kMemShader);
            g_NameList = nullptr;
        }
    }
    DestroyBuiltinParamLookup();
}

const StaticInitAndCleanupRegistration g_PropertyNameStatics(&InitializeRegistry, &CleanupRegistry, 0);
} // namespace

void FastPropertyName::Init(int32_t& id, const char* name)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (g_NameMap == nullptr)
    {
        // Runs before the memory manager and the log exist: a request the C
        // heap has no room for leaves the identifier unset, reported on stderr.
        if (!QueueEarly(&id, name))
            std::fprintf(stderr, "Property name '%s' could not be queued before start-up: out of memory\n",
                         name);
        return;
    }
    id = RegisterLocked(name);
}

const char* FastPropertyName::GetName(int32_t id)
{
    // Tested before the kind bits: -1 has both of them set and would pass for a built-in texture.
    if (id == kNotInitialized)
        return kNonInitName;
    const char* name = nullptr;
    int index = BuiltinIndex(id);
    switch (uint32_t(id) & kKindMask)
    {
    case kBuiltinVectorMask:
        name = GetBuiltinVectorName(index);
        break;
    case kBuiltinMatrixMask:
        name = GetBuiltinMatrixName(index);
        break;
    case kBuiltinTextureMask:
        name = GetBuiltinTextureName(index);
        break;
    default:
    {
        // A registration on another thread may reallocate the list, hence the lock. The text
        // itself stays in place until clean-up, so the pointer can be returned after unlocking.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (g_NameList != nullptr && uint64_t(id) < g_NameList->size())
            name = (*g_NameList)[id];
        break;
    }
    }
    return name != nullptr ? name : kNonInitName;
}

uint32_t FastPropertyName::NameHash(const char* name)
{
    uint32_t crc = CRC32Update(CRC32Init(), name, std::strlen(name));
    return CRC32Finalize(crc) & 0x0FFFFFFFu;
}

void FastPropertyName::FindByNameHash(int32_t& id, uint32_t hash)
{
    id = kNotInitialized;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (g_NameMap == nullptr)
        return;
    for (const auto& entry : *g_NameMap)
    {
        // No early exit: a later match replaces an earlier one. A registered alternative name is a
        // key too and yields its built-in's identifier.
        if (NameHash(entry.first) == hash)
            id = entry.second;
    }
}

bool IsPropertyNameRegistryCreated()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return g_NameMap != nullptr;
}
