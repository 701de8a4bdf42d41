#include "runtime/persistence/typetree/CommonStringTable.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "runtime/persistence/typetree/CommonStringSource.h"

namespace
{
CommonStringTable g_CommonStrings;
std::once_flag g_BuildOnce;
} // namespace

uint32_t CommonStringTable::Hash(const char* text)
{
    uint32_t h = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(*c));
        uint32_t g = h & 0xF0000000u;
        h = h ^ g ^ (g >> 24);
    }
    return h;
}

void CommonStringTable::Build()
{
    GetCommonStringBlock(m_Begin, m_End);
    // Count per bucket, then place in block order.
    uint32_t counts[kBucketCount] = {};
    uint32_t total = 0;
    for (const char* s = m_Begin; s < m_End && total < kMaxEntries; s += std::strlen(s) + 1, ++total)
        ++counts[Hash(s) % kBucketCount];
    m_BucketStart[0] = 0;
    for (uint32_t b = 0; b < kBucketCount; ++b)
        m_BucketStart[b + 1] = m_BucketStart[b] + counts[b];
    uint32_t fill[kBucketCount];
    for (uint32_t b = 0; b < kBucketCount; ++b)
        fill[b] = m_BucketStart[b];
    uint32_t placed = 0;
    for (const char* s = m_Begin; s < m_End && placed < total; s += std::strlen(s) + 1, ++placed)
    {
        uint32_t hash = Hash(s);
        m_Entries[fill[hash % kBucketCount]++] = Entry{hash, s};
    }
}

void CommonStringTable::Create()
{
    std::call_once(g_BuildOnce, [] { g_CommonStrings.Build(); });
}

void CommonStringTable::Destroy()
{
    // The lookup holds no allocations; the block is static data. Nothing to free.
}

const CommonStringTable& GetCommonStringTable()
{
    CommonStringTable::Create();
    return g_CommonStrings;
}

const char* CommonStringTable::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    if (Contains(text))
        return text;
    uint32_t hash = Hash(text);
    uint32_t bucket = hash % kBucketCount;
    for (uint32_t i = m_BucketStart[bucket]; i < m_BucketStart[bucket + 1]; ++i)
        if (m_Entries[i].hash == hash && std::strcmp(m_Entries[i].text, text) == 0)
            return m_Entries[i].text;
    return nullptr;
}

const char* CommonStringTable::AtOffset(uint32_t offset) const
{
    offset &= ~kCommonStringBit;
    return offset < Size() ? m_Begin + offset : nullptr;
}

uint32_t CommonStringOffset(const char* text)
{
    const CommonStringTable& table = GetCommonStringTable();
    const char* found = table.Find(text);
    return found != nullptr ? uint32_t(found - table.Begin()) | CommonStringTable::kCommonStringBit : 0;
}
