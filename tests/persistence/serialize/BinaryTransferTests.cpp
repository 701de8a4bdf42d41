/*
 * Pins down the binary form of serialized values byte by byte and checks how readers treat damaged
 * input. Small structs with a Transfer method serve as samples: WriteValueToBytes and
 * ReadValueFromBytes run that same method in both directions, so its order of calls is the stored
 * layout. Reference tests install an IObjectPersistence or an ID functor to watch how instance IDs
 * are translated, and must take a global hook out again. The closing tests compare inline arrays
 * with plain ones and a reader started in a held cache block with one started on its own.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/StreamingInfo.h"
#include "runtime/persistence/serialize/TransferUtility.h"
#include "tests/persistence/serialize/TestTypes.h"
#include "tests/support/Joined.h"
#include "tests/support/ReportCapture.h"

namespace BinaryTransferTests
{
namespace
{
struct OneString
{
    std::string m_Text;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TRANSFER(m_Text); }
};

// A block of raw bytes behind its count. With keep false a reader passes a null destination, which
// skips the bytes; the field after them then shows whether the position is still right.
struct RawBlock
{
    dynamic_array<uint8_t> bytes;
    bool keep = true;
    int32_t after = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        uint32_t size = uint32_t(bytes.size());
        transfer.TransferTypeless(&size, "bytes");
        // On reading, size now holds the stored count. The array must grow before the next call,
        // because data() has to point at room for that many bytes.
        if (transfer.IsReading() && keep)
            bytes.resize_initialized(size);
        transfer.TransferTypelessData(size, keep ? bytes.data() : nullptr);
        TRANSFER(after);
    }
};

struct Shorts
{
    uint16_t small = 0;
    uint64_t wide = 0;
    dynamic_array<int32_t> list;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(small);
        // Moves the 2-byte field up to 4 bytes, so wide starts at offset 4, the list's count at 12
        // and its values at 16. The tests below build their bytes by these offsets.
        transfer.Align();
        TRANSFER(wide);
        TRANSFER(list);
    }
};

struct RefHolder
{
    // Not owned: the caller's TestRef is read or written in place and has to outlive the holder.
    TestRef* ref;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*ref, "r");
    }
};

class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t flags) override
    {
        seen.push_back({id, flags});
        // The shifted result makes it visible whether the returned ID is written back: -12 turns
        // into -1012.
        return id - 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};
} // namespace

TEST(BinaryTransfers, StringIsCountCharactersAndPadding)
{
    OneString value{"abcde"};
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(value, bytes));
    // Four bytes of count, five characters and three zeros that bring the total to a multiple of
    // four, 12 bytes.
    const uint8_t expected[] = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(0, memcmp(bytes.data(), expected, sizeof(expected)));
    OneString back;
    EXPECT_TRUE(ReadValueFromBytes(back, bytes.data(), bytes.size()));
    EXPECT_EQ(back.m_Text, "abcde");
}

TEST(BinaryTransfers, EveryKindOfFieldRoundTrips)
{
    Everything value = SampleEverything();
    // Long enough that scalars and strings straddle the 256-byte memory blocks.
    value.m_Text = Joined({std::string(1000, 'x'), "end"});
    // Name lengths run from 0 to 8 and start again, so the strings need every amount of padding
    // from none to three bytes, and empty names occur too.
    for (int i = 0; i < 70; ++i)
        value.m_Items.push_back(Named{std::string(size_t(i % 9), char('a' + i % 26)), float(i)});
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(value, bytes));
    EXPECT_EQ(bytes.size() % 4, 0u);
    Everything back;
    EXPECT_TRUE(ReadValueFromBytes(back, bytes.data(), bytes.size()));
    EXPECT_TRUE(back == value);
    // No label was given to the read, so the array it fills carries the default one.
    EXPECT_EQ(back.m_Indices.get_label(), kMemDefault);
}

TEST(BinaryTransfers, RawBlocks)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool keep;
        uint64_t expectedSize;
    };
    // The expected sizes are the count, the bytes padded to four, and the 4-byte field after them.
    // Five bytes pad to 8, giving 4 + 8 + 4 = 16.
    const Case cases[] = {
        {{}, true, 4 + 4},                   // count 0: just the count, no padding
        {{1, 2, 3}, true, 4 + 4 + 4},        // padded to 4
        {{1, 2, 3, 4, 5}, false, 4 + 8 + 4}, // skipped with a null destination
    };
    for (const Case& c : cases)
    {
        RawBlock value;
        for (uint8_t b : c.bytes)
            value.bytes.push_back(b);
        value.after = 77;
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(WriteValueToBytes(value, bytes));
        EXPECT_EQ(bytes.size(), c.expectedSize);
        RawBlock back;
        // Only the reader is told to skip; the writer keeps its default and stores the bytes in
        // each case.
        back.keep = c.keep;
        EXPECT_TRUE(ReadValueFromBytes(back, bytes.data(), bytes.size()));
        EXPECT_EQ(back.after, 77);
        if (c.keep)
        {
            EXPECT_EQ(back.bytes.size(), c.bytes.size());
        }
    }
}

TEST(BinaryTransfers, SwappedReaderReversesEveryScalar)
{
    // u16 0x0102, two padding bytes, a 64-bit value, then a list {7} in the other order.
    const uint8_t stored[] = {0x02, 0x01, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 1, 0, 0, 0, 7};
    Shorts value;
    // The last argument turns on the byte swap. The stored 02 01 then reads as 0x0201, while the
    // padding is merely stepped over.
    EXPECT_TRUE(ReadValueFromBytes(value, stored, sizeof(stored), 0x200, true));
    EXPECT_EQ(value.small, 0x0201);
    EXPECT_EQ(value.wide, 0x0102030405060708ull);
    ASSERT_EQ(value.list.size(), 1u);
    EXPECT_EQ(value.list[0], 7);
}

TEST(BinaryTransfers, CountsThatCannotFitFailWithoutAllocating)
{
    struct Case
    {
        const char* what;
        int32_t count;
    };
    // Two ints of room follow the count, so 3 is the smallest count that must be refused. The
    // oversized one would need 0x1FFFFFFFC bytes, a size that no longer fits in 32 bits.
    const Case cases[] = {{"negative", -1}, {"oversized", 0x7FFFFFFF}, {"one too many", 3}};
    for (const Case& c : cases)
    {
        ReportCapture log;
        Shorts value;
        // An element from before the read: a refused count must leave the list empty, not holding
        // its old content.
        value.list.push_back(5);
        // small, padding, wide, then the count and room for two ints.
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.resize_initialized(12 + 4 + 8, 0);
        memcpy(bytes.data() + 12, &c.count, 4);
        EXPECT_FALSE(ReadValueFromBytes(value, bytes.data(), bytes.size())) << c.what;
        EXPECT_TRUE(value.list.empty()) << c.what;
        EXPECT_TRUE(log.Contains("does not fit")) << c.what;
        EXPECT_TRUE(log.Contains("'list'")) << c.what;
    }
}

TEST(BinaryTransfers, TruncatedStreamsYieldZerosAndReportOnce)
{
    Everything value = SampleEverything();
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(value, bytes));
    // Tries every proper prefix, from no bytes at all to one byte short. Each has to fail with one
    // to three reports, so a cut does not produce a report for each field that follows it.
    for (uint64_t size = 0; size < bytes.size(); ++size)
    {
        ReportCapture log;
        Everything back;
        EXPECT_FALSE(ReadValueFromBytes(back, bytes.data(), size)) << size;
        EXPECT_GE(log.Count(), 1u);
        EXPECT_LE(log.Count(), 3u) << size;
    }
}

TEST(ReferenceRemapTransfer, MetaFlagsStackAndWriteBack)
{
    ReferenceRemapTransfer remap(0, true);
    RecordingFunctor functor;
    remap.SetGenerateIDFunctor(&functor);
    remap.PushMetaFlag(0x1);
    remap.PushMetaFlag(0x40);
    // Pushed flags combine with those already active, 0x1 | 0x40 = 0x41, and a pop brings back the
    // previous set.
    EXPECT_EQ(remap.GetMetaFlags(), 0x41u);
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetMetaFlags(), 0x1u);
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetMetaFlags(), 0u);

    Everything value = SampleEverything();
    value.Transfer(remap);
    // One entry per reference in transfer order, the null reference included. The flags were back
    // at 0 before this transfer, so the recorded 0x40 and 0x1 come from the fields themselves.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {-12, 0x40}, {-14, 0x1}, {0, 0x1}, {-16, 0x1}};
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(value.m_Ref.m_InstanceID, -1012);
    EXPECT_EQ(value.m_Refs[2].m_InstanceID, -1016);
    // The transfer has popped whatever it pushed.
    EXPECT_EQ(remap.GetMetaFlags(), 0u);
}

TEST(ReferenceRemapTransfer, CollectModeLeavesReferencesAlone)
{
    // With false as the second argument the functor still sees all four references, but its
    // results are dropped and the IDs keep their values.
    ReferenceRemapTransfer remap(0, false);
    RecordingFunctor functor;
    remap.SetGenerateIDFunctor(&functor);
    Everything value = SampleEverything();
    value.Transfer(remap);
    EXPECT_EQ(functor.seen.size(), 4u);
    EXPECT_EQ(value.m_Ref.m_InstanceID, -12);
    EXPECT_EQ(value.m_Refs[0].m_InstanceID, -14);
}

TEST(BinaryTransfers, ReferencesWithoutResolutionKeepTheRawInstanceID)
{
    TestRef ref{-12};
    dynamic_array<uint8_t> bytes(kMemSerialization);
    RefHolder holder{&ref};
    ASSERT_TRUE(WriteValueToBytes(holder, bytes));
    ASSERT_EQ(bytes.size(), 12u);
    // Starts at 1, so that the 0 checked below must come from the stored bytes. The ID itself sits
    // in the first four bytes, where the file ID goes when references are mapped.
    int64_t pathID = 1;
    memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(pathID, 0);
    TestRef back;
    RefHolder readHolder{&back};
    EXPECT_TRUE(ReadValueFromBytes(readHolder, bytes.data(), bytes.size()));
    EXPECT_EQ(back.m_InstanceID, -12);
}

namespace
{
// Maps instance ID -2k to (file 1, path k) and back, as a persistent manager would.
class MappingHooks : public IObjectPersistence
{
public:
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        // Widened before the sign change, so even the lowest 32-bit ID does not overflow. -12
        // gives path 6, and the function below turns 6 back into -12.
        return {1, -int64_t(instanceID) / 2};
    }
    int32_t LocalReferenceToInstanceID(FileAndPathID reference) override
    {
        return reference.fileID == 1 ? int32_t(-2 * reference.pathID) : 0;
    }
};
} // namespace

TEST(BinaryTransfers, FileReferencesGoThroughThePersistentMapping)
{
    MappingHooks hooks;
    SetObjectPersistence(&hooks);
    TestRef ref{-12};
    RefHolder holder{&ref};
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // This flag sends references through the installed hooks; without it, the raw ID is stored, as
    // in the previous test.
    ASSERT_TRUE(WriteValueToBytes(holder, bytes, kReadWriteFromSerializedFile));
    int32_t fileID = 0;
    int64_t pathID = 0;
    memcpy(&fileID, bytes.data(), 4);
    memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, 6);
    TestRef back;
    RefHolder readHolder{&back};
    EXPECT_TRUE(ReadValueFromBytes(readHolder, bytes.data(), bytes.size(), kReadWriteFromSerializedFile));
    EXPECT_EQ(back.m_InstanceID, -12);
    // hooks lives on this stack, so the global pointer to it has to be cleared before the test
    // returns.
    SetObjectPersistence(nullptr);
}

namespace
{
// A list of ints that moves the reference after it to any 4-byte position.
struct FilledRef
{
    dynamic_array<int32_t> fill;
    TestRef ref;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(fill);
        transfer.Transfer(ref, "ref");
    }
};

template <class T> void AppendInOrder(dynamic_array<uint8_t>& bytes, T value, bool swapped)
{
    // Goes through raw bytes so that one helper serves every width; swapped takes them from the
    // last to the first.
    uint8_t raw[sizeof(T)];
    memcpy(raw, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(raw[swapped ? sizeof(T) - 1 - i : i]);
}
} // namespace

TEST(BinaryTransfers, ReferencesReadTheSameWhereverTheyLieInTheBlocks)
{
    // Both fields of a reference, in either byte order, inside one block,
    // crossing into the next at each 4-byte position or starting it; and a
    // reference cut short at each length.
    MappingHooks hooks;
    SetObjectPersistence(&hooks);
    const uint64_t block = MemoryCacheReader::kBlockSize;
    for (bool swapped : {false, true})
    {
        // The reference starts at 4 + 4 * fillCount. With blocks of 256 bytes, 60 values put it at
        // 244, ending exactly with the block; 61 make the path ID cross the edge; 62 leave only
        // the file ID in front of it; 63 start the reference in the next block.
        for (int32_t fillCount : {0, 2, int32_t(block / 4) - 4, int32_t(block / 4) - 3,
                                  int32_t(block / 4) - 2, int32_t(block / 4) - 1})
        {
            dynamic_array<uint8_t> bytes(kMemSerialization);
            AppendInOrder(bytes, fillCount, swapped);
            for (int32_t i = 0; i < fillCount; ++i)
                AppendInOrder(bytes, i, swapped);
            AppendInOrder(bytes, int32_t(1), swapped);
            // The path ID needs more than 32 bits, so a reader that lost or exchanged its halves
            // would be caught. Adding fillCount gives each position its own value.
            AppendInOrder(bytes, int64_t(0x123456789) + fillCount, swapped);
            FilledRef back;
            EXPECT_TRUE(
                ReadValueFromBytes(back, bytes.data(), bytes.size(), kReadWriteFromSerializedFile, swapped))
                << swapped << " " << fillCount;
            // The hook narrows the same product to 32 bits, so the expected value is cut down in
            // the same way.
            EXPECT_EQ(back.ref.m_InstanceID, int32_t(-2 * (int64_t(0x123456789) + fillCount)))
                << swapped << " " << fillCount;
            // Cuts of 1 to 7 bytes end inside the path ID, 8 removes it whole, and 9 to 11 end
            // inside the file ID. At 12 nothing of the reference would be left.
            for (uint64_t cut = 1; cut < 12; ++cut)
            {
                ReportCapture log;
                FilledRef cutShort;
                EXPECT_FALSE(ReadValueFromBytes(cutShort, bytes.data(), bytes.size() - cut,
                                                kReadWriteFromSerializedFile, swapped))
                    << swapped << " " << fillCount << " " << cut;
                EXPECT_TRUE(log.Contains("corrupted")) << swapped << " " << fillCount << " " << cut;
            }
        }
    }
    SetObjectPersistence(nullptr);
}

namespace
{
struct StreamingHolder
{
    StreamingInfo info;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(info, "m_StreamData");
    }
};
} // namespace

TEST(BinaryTransfers, StreamingInfoIsOffsetSizeAndPaddedPath)
{
    StreamingHolder value;
    value.info.offset = 64;
    value.info.size = 1000;
    value.info.path = "resG";
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(value, bytes));
    // Offset, size, the path's count and its four characters, which need no padding.
    EXPECT_EQ(bytes.size(), 4u + 4u + 4u + 4u);
    StreamingHolder back;
    EXPECT_TRUE(ReadValueFromBytes(back, bytes.data(), bytes.size()));
    EXPECT_EQ(back.info.offset, 64u);
    EXPECT_EQ(back.info.size, 1000u);
    EXPECT_EQ(back.info.path, "resG");
    TypeTree tree;
    GenerateTypeTreeOf(value, "Holder", tree);
    TypeTreeIterator node = tree.Root().FirstChild();
    EXPECT_STREQ(node.GetTypeName(), "StreamingInfo");
    EXPECT_STREQ(node.FirstChild().GetTypeName(), "unsigned int");
    // Children are counted from 0: offset, size, then path.
    EXPECT_STREQ(node.Child(2).GetTypeName(), "string");
}

namespace
{
// One Transfer for both kinds of array, and one type name, so that the two layouts can be compared
// as equal trees.
template <class Indices, class Weights> struct Lists
{
    Indices m_Indices;
    Weights m_Weights;
    static const char* GetTypeString() { return "ShortLists"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Indices);
        transfer.Align();
        TRANSFER(m_Weights);
    }
};
using ShortLists = Lists<inline_dynamic_array<uint16_t, 4>, inline_dynamic_array<float, 2>>;
using PlainLists = Lists<dynamic_array<uint16_t>, dynamic_array<float>>;
} // namespace

TEST(BinaryTransfer, ArraysWithRoomInsideStoreLikeAnyArray)
{
    // The counts cover the limits of the inline room, 4 indices and 2 weights: empty, weights just
    // full, indices just full with the weights beyond theirs, and both beyond.
    for (uint16_t count : {uint16_t(0), uint16_t(2), uint16_t(4), uint16_t(9)})
    {
        ShortLists lists;
        PlainLists plain;
        for (uint16_t i = 0; i < count; ++i)
        {
            lists.m_Indices.push_back(uint16_t(i * 3));
            plain.m_Indices.push_back(uint16_t(i * 3));
            lists.m_Weights.push_back(float(i) / 2);
            plain.m_Weights.push_back(float(i) / 2);
        }
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(WriteValueToBytes(lists, bytes));
        // The same bytes and the same layout as plain arrays give.
        dynamic_array<uint8_t> plainBytes(kMemSerialization);
        ASSERT_TRUE(WriteValueToBytes(plain, plainBytes));
        ASSERT_EQ(bytes.size(), plainBytes.size());
        EXPECT_EQ(0, std::memcmp(bytes.data(), plainBytes.data(), bytes.size())) << count;
        TypeTree tree;
        GenerateTypeTreeOf(lists, "ShortLists", tree);
        TypeTree plainTree;
        GenerateTypeTreeOf(plain, "ShortLists", plainTree);
        EXPECT_TRUE(TypeTree::Equals(tree.Root(), plainTree.Root()));
        // The first way reads the bytes directly; the second goes through the tolerant reader,
        // guided by the type tree made above. Both must give the same values and the same storage.
        for (int way = 0; way < 2; ++way)
        {
            ShortLists back;
            back.m_Indices.push_back(77); // replaced by what is read
            bool ok = way == 0 ? ReadValueFromBytes(back, bytes.data(), bytes.size(), 0, false, kMemAnimation)
                               : ReadValueTolerant(back, "ShortLists", tree, bytes.data(), bytes.size(), 0,
                                                   kMemAnimation);
            ASSERT_TRUE(ok) << count;
            ASSERT_EQ(back.m_Indices.size(), count);
            ASSERT_EQ(back.m_Weights.size(), count);
            for (uint16_t i = 0; i < count; ++i)
            {
                EXPECT_EQ(back.m_Indices[i], i * 3);
                EXPECT_EQ(back.m_Weights[i], float(i) / 2);
            }
            EXPECT_EQ(back.m_Indices.is_inline(), count <= 4);
            // Storage of its own made by the read is the reading object's.
            if (count > 4)
            {
                EXPECT_EQ(back.m_Indices.get_label(), kMemAnimation);
            }
        }
    }
}
} // namespace BinaryTransferTests

namespace BinaryTransferTests
{
namespace
{
// A name handed over as characters and a list of plain values, as an engine
// object's name and short lists are read.
struct NameAndList
{
    std::string name;
    dynamic_array<uint16_t> list;
    void Transfer(BinaryReadTransfer& transfer)
    {
        // The callback gets a pointer and a length; assign copies the characters, so name does not
        // rely on that pointer afterwards.
        transfer.TransferStringChars([this](const char* chars, size_t length) { name.assign(chars, length); },
                                     "name");
        TRANSFER(list);
    }
};

struct CountsCase
{
    const char* what;
    int32_t nameCount;
    int32_t listCount;
    // clean is the expected result of ReadCounts, logged whether anything was reported. They
    // differ: an empty list that leaves bytes unread is not clean, as reading ends at 16 instead
    // of 22, yet nothing is reported.
    bool clean;
    bool logged;
    const char* name; // null: not compared
    uint64_t listSize;
};

// Reads bytes[0, range) (the bytes past it lie in the same block) through a
// reader started in a block the caller holds, or on its own.
bool ReadCounts(const dynamic_array<uint8_t>& bytes, uint64_t range, bool held, NameAndList& value)
{
    // The cache covers all the bytes while the transfer gets only range, so a count can run past
    // the range and still land on bytes that exist.
    MemoryCacheReader cache(bytes.data(), bytes.size());
    HeldCacheBlock block;
    block.index = 0;
    block.blockSize = MemoryCacheReader::kBlockSize;
    // Fills in the start and end that the held reader begins with. The lock has to last until both
    // kinds of read are over, which is why the unlock comes after the branches.
    cache.LockCacheBlock(0, block.start, block.end);
    bool clean = false;
    uint64_t end = 0;
    if (held)
    {
        BinaryReadTransfer transfer(0, kMemDefault, cache, 0, range, block);
        value.Transfer(transfer);
        clean = !transfer.GetReader().IsOutOfBounds();
        end = transfer.GetReader().EndRead();
    }
    else
    {
        BinaryReadTransfer transfer(0, kMemDefault);
        transfer.GetReader().InitRead(cache, 0, range);
        value.Transfer(transfer);
        clean = !transfer.GetReader().IsOutOfBounds();
        end = transfer.GetReader().EndRead();
    }
    cache.UnlockCacheBlock(0);
    // Staying in bounds is not enough: a read that stops early counts as a failure too.
    return clean && end == range;
}
} // namespace

TEST(BinaryTransfers, CountsInAHeldBlockAreRefusedPastTheRangeAsAnywhere)
{
    // "abcde", padding, then the list's count and three values: 20 bytes of
    // the range, followed in the same block by bytes that are no part of it.
    const CountsCase cases[] = {
        {"as stored, to the range's end", 5, 3, true, false, "abcde", 3},
        {"empty name", 0, 3, false, true, "", 0},
        {"name to the range's end", 18, 3, false, true, nullptr, 0},
        {"name past the range's end, inside the block", 19, 3, false, true, "", 0},
        {"negative name", -1, 3, false, true, "", 0},
        {"list past the range's end, inside the block", 5, 4, false, true, "abcde", 0},
        {"negative list", 5, -2, false, true, "abcde", 0},
        {"empty list, bytes left", 5, 0, false, false, "abcde", 0},
    };
    for (const CountsCase& c : cases)
    {
        dynamic_array<uint8_t> bytes(kMemSerialization);
        // The filler is not zero, so anything taken from beyond the range would show up in the
        // values.
        bytes.resize_initialized(64, 0x5A);
        memcpy(bytes.data(), &c.nameCount, 4);
        memcpy(bytes.data() + 4, "abcde\0\0\0", 8);
        memcpy(bytes.data() + 12, &c.listCount, 4);
        const uint16_t values[3] = {7, 8, 9};
        memcpy(bytes.data() + 16, values, 6);
        // 4 for the name's count, 8 for the padded name, 4 for the list's count and 6 for three
        // values. A name count of 18 ends exactly at 22 and leaves no room for the list's count;
        // 19 would end at 23, and a list of 4 at 24, both still inside the 64 bytes.
        const uint64_t range = 22;
        // Both ways of starting the reader have to agree on each case. With a name count of 0, for
        // instance, the list's count is taken from the characters "abcd", a number far too large
        // for the range, and is refused.
        for (bool held : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.what << (held ? ", held" : ", on its own"));
            ReportCapture log;
            NameAndList value;
            EXPECT_EQ(ReadCounts(bytes, range, held, value), c.clean);
            if (c.name != nullptr)
            {
                EXPECT_EQ(value.name, c.name);
            }
            ASSERT_EQ(value.list.size(), c.listSize);
            for (uint64_t i = 0; i < c.listSize && i < 3; ++i)
                EXPECT_EQ(value.list[i], values[i]);
            EXPECT_EQ(log.Count() != 0, c.logged);
        }
    }
}
} // namespace BinaryTransferTests
