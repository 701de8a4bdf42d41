/*
 * Provides plain values that the transfer tests can write, read back and compare. Each type has a
 * single Transfer template that serves both directions, so the order of its calls is the stream
 * layout and must change for reader and writer together. Everything combines the smaller types
 * with scalars, containers and a raw blob. SampleEverything fills it, and operator== tells whether
 * a round trip preserved it.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

// Small serializable values shared by the transfer tests.

struct BoolAlignInt
{
    bool flag = false;
    int32_t value = 0;
    static const char* GetTypeString() { return "BoolAlignInt"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(flag);
        // The flag takes one byte, so three bytes of padding follow and value starts at offset 4
        // when the struct starts aligned.
        transfer.Align();
        TRANSFER(value);
    }
};

// A reference in the same shape as an engine persistent pointer.
struct TestRef
{
    int32_t m_InstanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    // Matches the 12-byte size of a PPtr<Object> node, though only the 4-byte instance ID is held
    // in memory.
    static constexpr uint64_t kMinimumStreamSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }
};

struct Named
{
    std::string m_Name;
    float m_Weight = 0;
    static const char* GetTypeString() { return "Named"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The text has variable length, so the position of the weight depends on it.
        TRANSFER(m_Name);
        TRANSFER(m_Weight);
    }
};

struct Everything
{
    uint8_t m_Byte = 0;
    int8_t m_Signed = 0;
    uint16_t m_Short = 0;
    int16_t m_SignedShort = 0;
    uint32_t m_Unsigned = 0;
    float m_Float = 0;
    double m_Double = 0;
    int64_t m_Long = 0;
    uint64_t m_ULong = 0;
    bool m_Bool = false;
    char m_Char = 0;
    std::string m_Text;
    dynamic_array<uint16_t> m_Indices;
    std::vector<Named> m_Items;
    std::map<std::string, int32_t> m_Table;
    TestRef m_Ref;
    std::vector<TestRef> m_Refs;
    dynamic_array<uint8_t> m_Blob;

    static const char* GetTypeString() { return "Everything"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Byte);
        TRANSFER(m_Signed);
        TRANSFER(m_Short);
        TRANSFER(m_SignedShort);
        TRANSFER(m_Unsigned);
        TRANSFER(m_Float);
        TRANSFER(m_Double);
        TRANSFER(m_Long);
        TRANSFER(m_ULong);
        TRANSFER(m_Bool);
        TRANSFER(m_Char);
        // Packed, the scalars above add up to 1+1+2+2+4+4+8+8+8+1+1 = 40 bytes. Adding or removing
        // a small one makes this alignment insert padding.
        transfer.Align();
        TRANSFER(m_Text);
        TRANSFER(m_Indices);
        // An odd number of 2-byte elements ends off a four-byte boundary: the sample's three take
        // 6 bytes and need 2 more.
        transfer.Align();
        TRANSFER(m_Items);
        TRANSFER(m_Table);
        TRANSFER_WITH_FLAGS(m_Ref, 0x40);
        TRANSFER_WITH_FLAGS(m_Refs, 0x1);
        // When writing, this is the size to store; when reading, the call below replaces it with
        // the stored size.
        uint32_t blobSize = uint32_t(m_Blob.size());
        transfer.TransferTypeless(&blobSize, "m_Blob");
        // The buffer must have its final size before data() is taken for the next call, because
        // resizing may move it.
        if (transfer.IsReading())
            m_Blob.resize_initialized(blobSize);
        transfer.TransferTypelessData(blobSize, m_Blob.data());
    }

    bool operator==(const Everything& o) const
    {
        // Named has no operator==, so its members are compared by hand. Sizes are checked first,
        // which keeps b[i] in range.
        auto sameItems = [](const std::vector<Named>& a, const std::vector<Named>& b)
        {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].m_Name != b[i].m_Name || a[i].m_Weight != b[i].m_Weight)
                    return false;
            return true;
        };
        auto sameArray = [](const auto& a, const auto& b)
        {
            if (a.size() != b.size())
                return false;
            for (uint64_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i])
                    return false;
            return true;
        };
        // The references are reduced to their IDs because TestRef has no operator== either;
        // comparing the vectors checks length and order too.
        std::vector<int32_t> ra, rb;
        for (const TestRef& r : m_Refs)
            ra.push_back(r.m_InstanceID);
        for (const TestRef& r : o.m_Refs)
            rb.push_back(r.m_InstanceID);
        // Floating-point members are compared exactly. That suits values such as 1.5 and -2.25,
        // which binary floats represent without rounding; a NaN would never compare equal.
        return m_Byte == o.m_Byte && m_Signed == o.m_Signed && m_Short == o.m_Short &&
               m_SignedShort == o.m_SignedShort && m_Unsigned == o.m_Unsigned && m_Float == o.m_Float &&
               m_Double == o.m_Double && m_Long == o.m_Long && m_ULong == o.m_ULong && m_Bool == o.m_Bool &&
               m_Char == o.m_Char && m_Text == o.m_Text && sameArray(m_Indices, o.m_Indices) &&
               sameItems(m_Items, o.m_Items) && m_Table == o.m_Table &&
               m_Ref.m_InstanceID == o.m_Ref.m_InstanceID && ra == rb && sameArray(m_Blob, o.m_Blob);
    }
};

inline Everything SampleEverything()
{
    Everything e;
    e.m_Byte = 0xAB;
    e.m_Signed = -5;
    // The two bytes differ, so a missed swap shows up as 0x3412.
    e.m_Short = 0x1234;
    e.m_SignedShort = -300;
    e.m_Unsigned = 0xCAFEBABE;
    e.m_Float = 1.5f;
    e.m_Double = -2.25;
    // Too large for 32 bits and negative, so a truncated or unsigned transfer changes it.
    e.m_Long = -1234567890123ll;
    e.m_ULong = 0x0102030405060708ull;
    e.m_Bool = true;
    e.m_Char = 'q';
    e.m_Text = "hello";
    for (uint16_t i : {1, 2, 3})
        e.m_Indices.push_back(i);
    // The names have 5, 20 and 0 characters, covering a length that needs padding, one that does
    // not, and an empty string.
    e.m_Items = {Named{"first", 0.5f}, Named{"a longer second name", 2.0f}, Named{"", -1.0f}};
    e.m_Table = {{"one", 1}, {"two", 2}};
    e.m_Ref.m_InstanceID = -12;
    // A zero ID between two others checks that an empty reference keeps its place in the array.
    e.m_Refs = {TestRef{-14}, TestRef{0}, TestRef{-16}};
    // Five bytes, so the blob does not end on a four-byte boundary.
    for (uint8_t b : {9, 8, 7, 6, 5})
        e.m_Blob.push_back(b);
    return e;
}
