#pragma once

#include <cstdint>

// The built-in, read-only table of frequent type and field names. A stored name
// offset with bit 31 set points into this block, so the block's layout is part
// of the file format. The block itself is the object model's data; this is the
// lookup that finds a name's place in it.
class CommonStringTable
{
public:
    static constexpr uint32_t kBucketCount = 19;
    static constexpr uint32_t kCommonStringBit = 0x80000000u;

    // Builds the lookup once; Destroy forgets it. Lookups build it on demand too,
    // so a thread that runs before start-up still finds the names.
    static void Create();
    static void Destroy();

    // The pointer into the block that holds the same text, or null. A pointer
    // that already lies inside the block is returned unchanged.
    const char* Find(const char* text) const;

    const char* Begin() const { return m_Begin; }
    const char* End() const { return m_End; }
    uint32_t Size() const { return uint32_t(m_End - m_Begin); }
    bool Contains(const char* text) const { return text >= m_Begin && text < m_End; }
    // The name at a block offset (bit 31 ignored), or null past the block.
    const char* AtOffset(uint32_t offset) const;

    static uint32_t Hash(const char* text);

private:
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };
    static constexpr uint32_t kMaxEntries = 128;

    void Build();

    const char* m_Begin = nullptr;
    const char* m_End = nullptr;
    // Entries grouped by bucket in block order; bucket b holds
    // m_Entries[m_BucketStart[b] .. m_BucketStart[b + 1]).
    Entry m_Entries[kMaxEntries] = {};
    uint32_t m_BucketStart[kBucketCount + 1] = {};
};

const CommonStringTable& GetCommonStringTable();

// The offset of a common name with bit 31 set, or 0 when the name is not common.
uint32_t CommonStringOffset(const char* text);
