/*
 * Stores values together with the type tree that describes them, reads them back into an equal or
 * different layout with the tolerant reader, and checks what survives. Store makes tree and bytes
 * from one value, and Convert sends a single scalar down that path with a different type at each
 * end. The converter registry is shared state: the fixture fills it before each test and empties
 * it afterwards, so a test may clear it midway. Other tests drive TolerantReadTransfer by hand, or
 * alter the stored bytes before reading.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serialize/TransferUtility.h"
#include "tests/persistence/serialize/TestTypes.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Source and target share the type name and the field name, so the field's type is the one
// difference between the stored and the wanted layout.
template <class T> struct Single
{
    T value{};
    static const char* GetTypeString() { return "Single"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TRANSFER(value); }
};

struct OldRect
{
    float m_Position = 0;
    int32_t m_Count = 0;
    std::string m_Label;
    static const char* GetTypeString() { return "RectTransform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Position);
        TRANSFER(m_Count);
        TRANSFER(m_Label);
    }
};

// The current layout: fields in another order, one renamed, one added.
struct NewRect
{
    std::string m_Label = "unset";
    int32_t m_Count = -1;
    float m_AnchoredPosition = 0;
    float m_Added = 9;
    bool addedWasRead = true;
    bool labelWasRead = false;
    static const char* GetTypeString() { return "RectTransform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Label);
        // DidReadLastField speaks of the field transferred just before, so it has to be asked
        // here, ahead of the next TRANSFER.
        labelWasRead = transfer.DidReadLastField();
        TRANSFER(m_Count);
        TRANSFER(m_AnchoredPosition);
        TRANSFER(m_Added);
        addedWasRead = transfer.DidReadLastField();
    }
};

// The same rename asked for under another type name is not a rename.
struct OtherRect : NewRect
{
    static const char* GetTypeString() { return "Camera"; }
};

struct Items
{
    std::vector<Named> m_Items;
    int32_t m_After = 0;
    static const char* GetTypeString() { return "Items"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Items);
        TRANSFER(m_After);
    }
};

struct Stored
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes{kMemSerialization};
};

// Uses EXPECT because ASSERT returns without a value, which a function returning Stored can't do.
// A failed write is recorded and the bytes are handed on all the same.
template <class T> Stored Store(T& value, const char* typeName)
{
    Stored stored;
    GenerateTypeTreeOf(value, typeName, stored.tree);
    EXPECT_TRUE(WriteValueToBytes(value, stored.bytes));
    return stored;
}

class TolerantRead : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAllowedTypeConversions(); }
    void TearDown() override { ClearConverters(); }
};

// Returns what a stored From reads as when the target field is a To. The target starts at 42, so
// getting 42 back means the field was left alone, while the read as a whole must still succeed.
template <class From, class To> To Convert(From stored, bool otherByteOrder = false)
{
    Single<From> source;
    source.value = stored;
    Stored s = Store(source, "Single");
    // The one scalar is all that was stored, so reversing the buffer swaps its byte order: 34 12
    // becomes 12 34. The 0x200 passed below goes with this case.
    if (otherByteOrder)
        std::reverse(s.bytes.begin(), s.bytes.end());
    Single<To> target;
    target.value = To(42);
    EXPECT_TRUE(ReadValueTolerant(target, "Single", s.tree, s.bytes.data(), s.bytes.size(),
                                  otherByteOrder ? 0x200 : 0));
    return target.value;
}
} // namespace

TEST_F(TolerantRead, ConvertersTruncateExtendAndTestForZero)
{
    EXPECT_EQ((Convert<uint16_t, uint8_t>(0x1234, true)), 0x34);
    EXPECT_EQ((Convert<uint16_t, uint8_t>(0x1234)), 0x34);
    // The source's signedness decides the extension: int8_t -1 fills the upper bits with ones,
    // while uint8_t 255 stays 255 in an int16_t.
    EXPECT_EQ((Convert<int8_t, uint32_t>(-1)), 0xFFFFFFFFu);
    EXPECT_EQ((Convert<uint8_t, int16_t>(255)), 255);
    EXPECT_EQ((Convert<int32_t, bool>(7)), true);
    // The bool target starts out true, as To(42) is nonzero, so this is the case that shows a
    // value was really converted.
    EXPECT_EQ((Convert<int32_t, bool>(0)), false);
    EXPECT_EQ((Convert<int16_t, int64_t>(-300)), -300);
    EXPECT_EQ((Convert<uint32_t, int64_t>(0xFFFFFFFFu)), 0xFFFFFFFFll);
    EXPECT_EQ((Convert<uint64_t, int32_t>(0x1122334455667788ull)), 0x55667788);
    EXPECT_EQ((Convert<bool, int32_t>(true)), 1);
    EXPECT_EQ((Convert<int32_t, uint16_t>(0x12345, true)), 0x2345);
    EXPECT_FLOAT_EQ((Convert<int32_t, float>(-7)), -7.0f);
    EXPECT_DOUBLE_EQ((Convert<float, double>(0.25f)), 0.25);
    EXPECT_FLOAT_EQ((Convert<double, float>(1.0 / 3.0)), float(1.0 / 3.0));
    // 16777217 is 2^24 + 1, which a float's 24-bit significand can't hold, so it rounds to
    // 16777216.
    EXPECT_FLOAT_EQ((Convert<int32_t, float>(16777217)), 16777216.0f);
}

TEST_F(TolerantRead, TypeChangesWithoutAConverterKeepTheValue)
{
    // With no converter for the pair, the field keeps its 42. Convert still expects the read to
    // return true, so such a field does not fail the object.
    EXPECT_EQ((Convert<int64_t, int32_t>(5)), 42);
    EXPECT_FLOAT_EQ((Convert<float, int32_t>(5.0f)), 42);
    ClearConverters();
    EXPECT_EQ((Convert<int32_t, uint8_t>(5)), 42);
}

TEST_F(TolerantRead, FormerNamesReorderedAndMissingFields)
{
    OldRect old;
    old.m_Position = 3.5f;
    old.m_Count = 12;
    old.m_Label = "left";
    Stored s = Store(old, "RectTransform");

    NewRect current;
    ASSERT_TRUE(ReadValueTolerant(current, "RectTransform", s.tree, s.bytes.data(), s.bytes.size()));
    EXPECT_EQ(current.m_AnchoredPosition, 3.5f);
    EXPECT_EQ(current.m_Count, 12);
    EXPECT_EQ(current.m_Label, "left");
    EXPECT_TRUE(current.labelWasRead);
    EXPECT_EQ(current.m_Added, 9.0f);
    EXPECT_FALSE(current.addedWasRead);

    // A stored RectTransform is read as a Camera. m_Count is still matched by name, but
    // m_AnchoredPosition stays 0 because the rename belongs to the other type name.
    OtherRect other;
    ASSERT_TRUE(ReadValueTolerant(other, "Camera", s.tree, s.bytes.data(), s.bytes.size()));
    EXPECT_EQ(other.m_AnchoredPosition, 0.0f);
    EXPECT_EQ(other.m_Count, 12);
}

TEST_F(TolerantRead, SameLayoutReadsEverythingTheBinaryReaderDoes)
{
    Everything value = SampleEverything();
    Stored s = Store(value, "Everything");
    Everything back;
    ASSERT_TRUE(ReadValueTolerant(back, "Everything", s.tree, s.bytes.data(), s.bytes.size()));
    EXPECT_TRUE(back == value);
}

TEST_F(TolerantRead, ArraysOfVariableElementsAreWalked)
{
    Items value;
    // Names of 1, 6 and 2 characters give elements of different sizes, so the third can't be found
    // by multiplying, just by walking the first two. m_After shows that the walk ended at the
    // right byte.
    value.m_Items = {Named{"a", 1}, Named{"bbbbbb", 2}, Named{"cc", 3}};
    value.m_After = 99;
    Stored s;
    GenerateTypeTreeOf(value, "Items", s.tree);
    ASSERT_TRUE(WriteValueToBytes(value, s.bytes));
    Items back;
    ASSERT_TRUE(ReadValueTolerant(back, "Items", s.tree, s.bytes.data(), s.bytes.size()));
    ASSERT_EQ(back.m_Items.size(), 3u);
    EXPECT_EQ(back.m_Items[1].m_Name, "bbbbbb");
    EXPECT_EQ(back.m_Items[2].m_Name, "cc");
    EXPECT_EQ(back.m_Items[2].m_Weight, 3.0f);
    EXPECT_EQ(back.m_After, 99);
}

TEST_F(TolerantRead, ArrayWithoutASizeFieldKeepsTheCountButOpens)
{
    // A stored "vector" whose "Array" has only a "data" child.
    TypeTree tree;
    tree.SetFieldName(tree.Root(), "Base");
    tree.SetTypeName(tree.Root(), "Single");
    TypeTreeIterator vec = tree.AddChildNode(tree.Root());
    tree.SetFieldName(vec, "value");
    tree.SetTypeName(vec, "vector");
    TypeTreeIterator array = tree.AddChildNode(vec);
    tree.SetFieldName(array, "Array");
    tree.SetTypeName(array, "Array");
    array.GetNode().m_IsArray = 1;
    const uint8_t bytes[8] = {};

    MemoryCacheReader cache(bytes, sizeof(bytes));
    TolerantReadTransfer transfer;
    transfer.Setup(tree.Root(), 0, sizeof(bytes), 0, kMemDefault);
    transfer.GetReader().InitRead(cache, 0, sizeof(bytes));
    ASSERT_EQ(transfer.BeginField("Base", "Single", nullptr, true), 1);
    ASSERT_NE(transfer.BeginField("value", "vector", nullptr, true), 0);
    // The buffer is all zeros, so a count read from it would be 0. The 5 that remains shows it was
    // left untouched although the array opened.
    int32_t count = 5;
    EXPECT_EQ(transfer.BeginArrayField("Array", "Array", count), 1);
    EXPECT_EQ(count, 5);
    transfer.EndArrayField();
    EXPECT_TRUE(transfer.DidReadLastField());
    transfer.EndField();
    EXPECT_EQ(transfer.BeginField("missing", "int", nullptr, false), 0);
    EXPECT_FALSE(transfer.DidReadLastField());
    transfer.EndField();
}

TEST_F(TolerantRead, ResultKindsAndRootName)
{
    ReportCapture log;
    BoolAlignInt value;
    value.value = 5;
    Stored s = Store(value, "BoolAlignInt");
    s.tree.SetFieldName(s.tree.Root(), "NotBase");
    MemoryCacheReader cache(s.bytes);
    TolerantReadTransfer transfer;
    transfer.Setup(s.tree.Root(), 0, int64_t(s.bytes.size()), 0, kMemDefault);
    transfer.GetReader().InitRead(cache, 0, s.bytes.size());
    EXPECT_EQ(transfer.BeginField("Base", "BoolAlignInt", nullptr, true), 1);
    EXPECT_EQ(log.CountContaining("name != m_OldBaseType.Name ()"), 1);
    TypeConverter converter = nullptr;
    // Aligned after: 1, not 2. Fixed and unaligned: 2. Another type: -1.
    EXPECT_EQ(transfer.BeginField("flag", "bool", &converter, false), 1);
    transfer.EndField();
    EXPECT_EQ(transfer.BeginField("value", "int", &converter, false), 2);
    transfer.EndField();
    // The same stored field can be opened again under another wanted type. With no converter from
    // int to double the result is -1 and the pointer stays null, and EndField is still called for
    // it.
    EXPECT_EQ(transfer.BeginField("value", "double", &converter, false), -1);
    EXPECT_EQ(converter, nullptr);
    transfer.EndField();
    transfer.EndField();
}

TEST_F(TolerantRead, HostileCountsFailTheObjectWithoutAllocating)
{
    Everything value = SampleEverything();
    Stored s = Store(value, "Everything");
    // Overwrite the count of m_Items (right after m_Indices' padding) with huge and negative values.
    Everything probe = SampleEverything();
    // The probe equals value up to m_Items, so the count lies at the same offset in both. With the
    // containers emptied, what follows has a known length: four counts of 4 bytes and the 12-byte
    // reference, 28 bytes from the count to the end.
    probe.m_Items.clear();
    probe.m_Table.clear();
    probe.m_Refs.clear();
    probe.m_Blob.clear();
    dynamic_array<uint8_t> prefix(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(probe, prefix));
    // The prefix's m_Items count sits before its two empty containers, the ref, the refs count and the blob
    // count.
    uint64_t itemsCount = prefix.size() - (4 + 4 + 12 + 4 + 4);
    // A negative count, the largest positive one, and a moderate 1,048,576 that would pass a bare
    // sign check. Each goes into a fresh copy of the bytes.
    for (int32_t count : {-1, 0x7FFFFFFF, 1 << 20})
    {
        ReportCapture log;
        dynamic_array<uint8_t> bytes = s.bytes;
        memcpy(bytes.data() + itemsCount, &count, 4);
        Everything back;
        EXPECT_FALSE(ReadValueTolerant(back, "Everything", s.tree, bytes.data(), bytes.size())) << count;
        EXPECT_TRUE(back.m_Items.empty());
        EXPECT_GE(log.Count(), 1u);
    }
}
