#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"

class Object;
class TypeTree;

// An object the persistent manager has produced (and maybe read) but not yet
// handed to the instance-ID map.
struct ThreadedObjectEntry
{
    Object* object = nullptr;
    TypeTree* storedTree = nullptr; // belongs to the file
    bool didTolerantRead = false;
    bool completed = false;     // the read finished
    bool readRequested = false; // clear for objects produced only as reference targets
};

// Open-addressing hash table from instance ID to entry: empty key -1, deleted
// key -2, a power-of-two bucket count of at least 32, doubled before an
// insertion would make it more than half full and halved (not below 32) when
// fewer than a fifth of the buckets are in use after an erase; probes go home,
// home + 1, home + 3, home + 6, ... The persistent manager's threaded-object
// mutex guards it.
class ThreadedObjectTable
{
public:
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    static constexpr uint32_t kMinimumBuckets = 32;

    ThreadedObjectTable();
    ~ThreadedObjectTable();
    ThreadedObjectTable(const ThreadedObjectTable&) = delete;
    ThreadedObjectTable& operator=(const ThreadedObjectTable&) = delete;

    ThreadedObjectEntry* Find(int32_t instanceID);
    // The entry of the ID, inserted empty when new.
    ThreadedObjectEntry& Insert(int32_t instanceID);
    bool Erase(int32_t instanceID);
    // Back to 32 empty buckets.
    void Clear();

    uint32_t Size() const { return m_Count; }
    bool Empty() const { return m_Count == 0; }
    uint32_t BucketCount() const { return m_BucketCount; }

    // visit(instanceID, entry) for every entry, in bucket order.
    template <class Visitor> void ForEach(Visitor visit)
    {
        for (uint32_t i = 0; i < m_BucketCount; ++i)
            if (m_Buckets[i].key != kEmptyKey && m_Buckets[i].key != kDeletedKey)
                visit(m_Buckets[i].key, m_Buckets[i].entry);
    }

private:
    struct Bucket
    {
        int32_t key;
        ThreadedObjectEntry entry;
    };
    static uint32_t Hash(int32_t key);
    uint32_t FindBucket(int32_t key) const; // index or UINT32_MAX
    void Rehash(uint32_t bucketCount);
    Bucket* AllocateBuckets(uint32_t count);

    Bucket* m_Buckets = nullptr;
    uint32_t m_BucketCount = 0;
    uint32_t m_Count = 0;
    uint32_t m_Deleted = 0;
};
