/*
 * Maps instance IDs to entries by open addressing, with sentinel keys marking empty and erased
 * buckets. Lookups, insertions and erasures follow the same triangular probe path from the hashed
 * home bucket. Insert and Erase may rehash, which moves the entries, so a pointer or reference to
 * an entry lasts only until the next Insert, Erase or Clear. The objects that entries point to are
 * not freed here.
 */
#include "runtime/persistence/persistentmanager/ThreadedObjectTable.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"

ThreadedObjectTable::ThreadedObjectTable()
{
    m_Buckets = AllocateBuckets(kMinimumBuckets);
    m_BucketCount = kMinimumBuckets;
}

ThreadedObjectTable::~ThreadedObjectTable()
{
    TAVRO_FREE(kMemSerialization, m_Buckets);
}

ThreadedObjectTable::Bucket* ThreadedObjectTable::AllocateBuckets(uint32_t count)
{
    Bucket* buckets = static_cast<Bucket*>(TAVRO_MALLOC(kMemSerialization, sizeof(Bucket) * count));
    for (uint32_t i = 0; i < count; ++i)
    {
        // The memory arrives raw and the empty key is not zero, so each key has to be set before
        // any probe.
        buckets[i].key = kEmptyKey;
        buckets[i].entry = ThreadedObjectEntry();
    }
    return buckets;
}

uint32_t ThreadedObjectTable::Hash(int32_t key)
{
    return uint32_t(InstanceIDHash()(key));
}

uint32_t ThreadedObjectTable::FindBucket(int32_t key) const
{
    uint32_t mask = m_BucketCount - 1;
    uint32_t index = Hash(key) & mask;
    // With a power-of-two count, these growing steps reach every bucket once within m_BucketCount
    // probes, so the loop ends even without an empty bucket.
    for (uint32_t step = 1; step <= m_BucketCount; ++step)
    {
        if (m_Buckets[index].key == key)
            return index;
        // An erased key does not stop the search, since the wanted key may lie further along the
        // path.
        if (m_Buckets[index].key == kEmptyKey)
            return UINT32_MAX;
        index = (index + step) & mask;
    }
    return UINT32_MAX;
}

ThreadedObjectEntry* ThreadedObjectTable::Find(int32_t instanceID)
{
    // The probe compares keys before testing for empty, so a sentinel ID would match a vacant
    // bucket.
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return nullptr;
    uint32_t index = FindBucket(instanceID);
    return index != UINT32_MAX ? &m_Buckets[index].entry : nullptr;
}

void ThreadedObjectTable::Rehash(uint32_t bucketCount)
{
    Bucket* old = m_Buckets;
    uint32_t oldCount = m_BucketCount;
    m_Buckets = AllocateBuckets(bucketCount);
    m_BucketCount = bucketCount;
    m_Deleted = 0;
    uint32_t mask = bucketCount - 1;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        if (old[i].key == kEmptyKey || old[i].key == kDeletedKey)
            continue;
        uint32_t index = Hash(old[i].key) & mask;
        // The new table has no erased buckets and the old keys are unique, so the first empty
        // bucket is right.
        for (uint32_t step = 1; m_Buckets[index].key != kEmptyKey; ++step)
            index = (index + step) & mask;
        m_Buckets[index] = old[i];
    }
    TAVRO_FREE(kMemSerialization, old);
}

ThreadedObjectEntry& ThreadedObjectTable::Insert(int32_t instanceID)
{
    uint32_t existing = FindBucket(instanceID);
    if (existing != UINT32_MAX)
        return m_Buckets[existing].entry;

    // Tombstones occupy probe slots too, so they count towards the load.
    if ((m_Count + 1) * 2 > m_BucketCount)
        Rehash(m_BucketCount * 2);
    else if ((m_Count + m_Deleted + 1) * 2 > m_BucketCount)
        Rehash(m_BucketCount);

    // Computed after a possible rehash, which changes the count. With 32 buckets, a 17th entry
    // doubles the table (34 > 32), while 10 live and 6 erased rebuild it at 32.
    uint32_t mask = m_BucketCount - 1;
    uint32_t index = Hash(instanceID) & mask;
    for (uint32_t step = 1; m_Buckets[index].key != kEmptyKey && m_Buckets[index].key != kDeletedKey; ++step)
        index = (index + step) & mask;
    if (m_Buckets[index].key == kDeletedKey)
        --m_Deleted;
    m_Buckets[index].key = instanceID;
    m_Buckets[index].entry = ThreadedObjectEntry();
    ++m_Count;
    return m_Buckets[index].entry;
}

bool ThreadedObjectTable::Erase(int32_t instanceID)
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return false;
    uint32_t index = FindBucket(instanceID);
    if (index == UINT32_MAX)
        return false;
    m_Buckets[index].key = kDeletedKey;
    m_Buckets[index].entry = ThreadedObjectEntry();
    --m_Count;
    ++m_Deleted;
    // With 64 buckets, dropping to 12 entries (60 < 64) shrinks the table to 32, still under half
    // full.
    if (m_BucketCount > kMinimumBuckets && m_Count * 5 < m_BucketCount)
        Rehash(m_BucketCount / 2);
    return true;
}

void ThreadedObjectTable::Clear()
{
    TAVRO_FREE(kMemSerialization, m_Buckets);
    m_Buckets = AllocateBuckets(kMinimumBuckets);
    m_BucketCount = kMinimumBuckets;
    m_Count = 0;
    m_Deleted = 0;
}
