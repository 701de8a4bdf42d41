// Network view IDs in their packed forms and their owners, and the state
// packer's plain and delta forms in both directions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/netkit/BitStream.h"
#include "runtime/network/multiplayer/NetworkViewID.h"
#include "runtime/network/multiplayer/StatePacker.h"

namespace
{
using netkit::BitStream;

NetworkViewID Scene(uint32_t id, uint32_t prefix)
{
    NetworkViewID view = NetworkViewID::MakeSceneID(id);
    view.SetLevelPrefix(prefix);
    return view;
}

NetworkViewID Allocated(uint32_t id)
{
    return NetworkViewID{0, id, 0};
}

TEST(NetworkViewIDs, EachIDTakesTheSmallestFormThatHoldsItAndReadsBack)
{
    struct Case
    {
        NetworkViewID id;
        uint32_t bits; // 0: no form holds it
    };
    const Case cases[] = {
        {Scene(5, 3), 16},          {Scene(5, 20), 32},        {Scene(2000, 1), 32},
        {Scene(1023, 15), 16},      {Scene(16383, 32767), 32}, {Scene(16384, 0), 0},
        {Scene(1, 32768), 0},       {Allocated(16383), 16},    {Allocated(16384), 32},
        {Allocated(536870911), 32}, {Allocated(536870912), 0}, {NetworkViewID(), 16},
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        EXPECT_EQ(WriteViewID(c.id, stream), c.bits != 0) << c.id.ToString();
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits) << c.id.ToString();
        if (c.bits == 0)
            continue;
        NetworkViewID back;
        ASSERT_TRUE(ReadViewID(back, stream)) << c.id.ToString();
        EXPECT_EQ(back, c.id) << c.id.ToString();
    }
    EXPECT_EQ(Scene(7, 2).ToString(), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(NetworkViewID().ToString(), "AllocatedID: 0");
}

TEST(NetworkViewIDs, EachFormsBitsFollowTheStreamAtAnyOffset)
{
    // After three bits, so no field starts on a byte: the form's tag bits,
    // then each field's low byte first and the rest of it after.
    struct Case
    {
        NetworkViewID id;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {Scene(5, 3), {0xA1, 0x82, 0x80}},
        {Scene(2000, 1), {0xB0, 0x04, 0x06, 0x80, 0xE0}},
        {Allocated(300), {0xA9, 0x60, 0x20}},
        {Allocated(70000), {0xB5, 0xC0, 0x44, 0x04, 0x00}},
    };
    for (const Case& c : cases)
    {
        BitStream stream;
        stream.WriteBits(0b101u, 3);
        ASSERT_TRUE(WriteViewID(c.id, stream)) << c.id.ToString();
        EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()),
                  c.bytes)
            << c.id.ToString();
    }
}

TEST(NetworkViewIDs, ShortStreamsAndTheReservedFormReadAsFailures)
{
    BitStream fifteen;
    fifteen.WriteBits(0u, 15);
    NetworkViewID id = Allocated(9);
    EXPECT_FALSE(ReadViewID(id, fifteen));
    EXPECT_EQ(id, NetworkViewID());

    BitStream longCut;
    longCut.WriteBit(true);
    longCut.WriteBits(0u, 20);
    EXPECT_FALSE(ReadViewID(id, longCut));
    EXPECT_EQ(id, NetworkViewID());

    // The reserved 64-bit form carries nothing readable: refused, so the
    // message it stands in is dropped rather than read on misaligned.
    BitStream reserved;
    reserved.WriteBit(true);
    reserved.WriteBit(true);
    reserved.WriteBits(0xFFFFFFFFu, 32);
    reserved.WriteBits(0xFFFFFFFFu, 30);
    EXPECT_FALSE(ReadViewID(id, reserved));
    EXPECT_EQ(id, NetworkViewID());
}

TEST(NetworkViewIDs, OwnersComeFromTheBatchesOnTheServerAndOnAClient)
{
    NetworkViewIDAllocator server;
    EXPECT_EQ(server.GetBatchSize(), 50u);
    EXPECT_EQ(server.GetMinimumFreeIDs(), 100u);
    EXPECT_EQ(server.AllocateBatch(2), 0u);
    EXPECT_EQ(server.AllocateBatch(5), 1u);
    EXPECT_EQ(server.FindOwner(Allocated(73)), 5);
    EXPECT_EQ(server.FindOwner(Allocated(10)), 2);
    EXPECT_EQ(server.FindOwner(Allocated(120)), -1);
    EXPECT_EQ(server.FindOwner(Scene(120, 1)), 0) << "scene views are the server's";

    NetworkViewIDAllocator client;
    client.Init(50, 100, 0, 7);
    client.AddBatch(3);
    EXPECT_EQ(client.FindOwner(Allocated(160)), 7);
    EXPECT_EQ(client.FindOwner(Allocated(10)), 0);
    ASSERT_EQ(client.GetFreeRanges().size(), 1u);
    EXPECT_EQ(client.GetFreeRanges()[0].first, 150u);
    EXPECT_EQ(client.GetFreeRanges()[0].count, 50u);

    NetworkViewIDAllocator none;
    none.Init(0, 0, 0, -1);
    none.AllocateBatch(4);
    EXPECT_EQ(none.FindOwner(Allocated(999)), 4) << "a batch size of 0 puts every ID in batch 0";
}

// One state of every kind, through a packer of the given form.
struct State
{
    bool flag = false;
    char letter = 0;
    int16_t small = 0;
    int32_t number = 0;
    float scalar = 0;
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 0};
    NetworkViewID view;
    std::string name;

    void Through(StatePacker& packer, float maxDelta)
    {
        packer.Serialize(flag);
        packer.Serialize(letter);
        packer.Serialize(small);
        packer.Serialize(number);
        packer.Serialize(scalar, maxDelta);
        packer.Serialize(position, maxDelta);
        packer.Serialize(rotation, maxDelta);
        packer.Serialize(view);
        packer.Serialize(name);
    }
};

State Filled()
{
    State s;
    s.flag = true;
    s.letter = 'q';
    s.small = -300;
    s.number = 123456;
    s.scalar = 2.5f;
    s.position = Vector3f(1, 2, 3);
    s.rotation = Quaternionf(0, 0, 0.5f, 0.5f);
    s.view = Scene(9, 2);
    s.name = "rook";
    return s;
}

void ExpectSame(const State& a, const State& b)
{
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.letter, b.letter);
    EXPECT_EQ(a.small, b.small);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.scalar, b.scalar);
    EXPECT_EQ(a.position.z, b.position.z);
    EXPECT_EQ(a.rotation.w, b.rotation.w);
    EXPECT_EQ(a.view, b.view);
    EXPECT_EQ(a.name, b.name);
}

TEST(StatePackers, PlainAndDeltaStatesReadBackAsWritten)
{
    State sent = Filled();
    BitStream plain;
    StatePacker writer(plain, false);
    sent.Through(writer, 0);
    EXPECT_TRUE(writer.HasChanged());
    State got;
    StatePacker reader(plain, true);
    got.Through(reader, 0);
    EXPECT_TRUE(reader.IsOk());
    ExpectSame(got, sent);

    // Delta against nothing, then against what was sent: unchanged values
    // cost one bit each.
    std::vector<uint8_t> senderState, receiverState;
    BitStream first;
    StatePacker firstWriter(first, &senderState, nullptr, 0, false);
    sent.Through(firstWriter, 0.0001f);
    State receiver;
    StatePacker firstReader(first, &receiverState, nullptr, 0, true);
    receiver.Through(firstReader, 0.0001f);
    EXPECT_TRUE(firstReader.IsOk());
    ExpectSame(receiver, sent);
    EXPECT_EQ(senderState, receiverState) << "both sides keep the same state";

    BitStream second;
    std::vector<uint8_t> next;
    StatePacker secondWriter(second, &next, senderState.data(), int32_t(senderState.size()), false);
    State again = sent;
    again.Through(secondWriter, 0.0001f);
    EXPECT_FALSE(secondWriter.HasChanged());
    EXPECT_EQ(second.GetNumberOfBitsUsed(), 1u + 1 + 1 + 1 + 1 + 3 + 4 + 1 + 1) << "a bit a value";
    EXPECT_EQ(next, senderState);
}

TEST(StatePackers, SmallDriftKeepsTheLastValueSentUntilItShows)
{
    std::vector<uint8_t> previous;
    {
        BitStream stream;
        StatePacker packer(stream, &previous, nullptr, 0, false);
        float value = 1.0f;
        packer.Serialize(value, 0.0001f);
    }
    std::vector<uint8_t> recorded;
    BitStream stream;
    StatePacker packer(stream, &recorded, previous.data(), int32_t(previous.size()), false);
    float drifted = 1.00005f;
    packer.Serialize(drifted, 0.0001f);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
    float kept = 0;
    std::memcpy(&kept, recorded.data(), 4);
    EXPECT_EQ(kept, 1.0f) << "compared again with 1.0 next time";

    std::vector<uint8_t> later;
    BitStream next;
    StatePacker nextPacker(next, &later, recorded.data(), int32_t(recorded.size()), false);
    float moved = 1.00015f;
    nextPacker.Serialize(moved, 0.0001f);
    EXPECT_EQ(next.GetNumberOfBitsUsed(), 33u);
    EXPECT_TRUE(nextPacker.HasChanged());
}

TEST(StatePackers, AnEmptyPreviousStateIsZerosAndAShortStreamKeepsTheLayout)
{
    // An all-zero state against no previous one sends only its changed bits.
    State zero;
    zero.rotation = Quaternionf(0, 0, 0, 0);
    std::vector<uint8_t> sender;
    BitStream stream;
    StatePacker writer(stream, &sender, nullptr, 0, false);
    zero.Through(writer, 0);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 14u);
    EXPECT_FALSE(writer.HasChanged());

    // A reader that runs out clears ok and still records every value, so
    // the state it keeps has the full layout.
    State full = Filled();
    std::vector<uint8_t> whole;
    BitStream written;
    StatePacker fullWriter(written, &whole, nullptr, 0, false);
    full.Through(fullWriter, 0);
    BitStream cut(written.GetData(), 6);
    std::vector<uint8_t> kept;
    State got;
    StatePacker reader(cut, &kept, nullptr, 0, true);
    got.Through(reader, 0);
    EXPECT_FALSE(reader.IsOk());
    // Every value is recorded: the unread text as the previous (empty) one.
    EXPECT_EQ(kept.size(), whole.size() - full.name.size());
    EXPECT_TRUE(got.flag);
    EXPECT_EQ(got.letter, 'q');

    // A plain write of a zero still counts as changed; a plain read past
    // the end clears ok.
    BitStream plain;
    StatePacker plainWriter(plain, false);
    int32_t nothing = 0;
    plainWriter.Serialize(nothing);
    EXPECT_TRUE(plainWriter.HasChanged());
    BitStream empty;
    StatePacker plainReader(empty, true);
    plainReader.Serialize(nothing);
    EXPECT_FALSE(plainReader.IsOk());
}

TEST(StatePackers, AChangedTextIsRecordedOnceSoTheValuesAfterItKeepTheirPlaces)
{
    std::vector<uint8_t> first;
    {
        BitStream stream;
        StatePacker packer(stream, &first, nullptr, 0, false);
        std::string name = "ab";
        int32_t after = 5;
        packer.Serialize(name);
        packer.Serialize(after);
    }
    std::vector<uint8_t> second;
    BitStream stream;
    StatePacker packer(stream, &second, first.data(), int32_t(first.size()), false);
    std::string name = "abcd";
    int32_t after = 5;
    packer.Serialize(name);
    packer.Serialize(after);
    EXPECT_EQ(second.size(), 4u + 4 + 4);
    int32_t recordedAfter = 0;
    std::memcpy(&recordedAfter, second.data() + 8, 4);
    EXPECT_EQ(recordedAfter, 5);

    // The receiver of a text that does not decode keeps the previous one.
    BitStream bad;
    bad.WriteBit(true);
    bad.Write(uint16_t(9000));
    std::vector<uint8_t> received;
    StatePacker reader(bad, &received, first.data(), int32_t(first.size()), true);
    std::string got = "x";
    reader.Serialize(got);
    EXPECT_EQ(got, "ab");
    EXPECT_TRUE(reader.IsOk());
}

TEST(StatePackers, AnIDNoFormHoldsIsNeverPutOnTheWire)
{
    BitStream stream;
    StatePacker writer(stream, false);
    NetworkViewID huge = Allocated(600000000);
    writer.Serialize(huge);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    EXPECT_FALSE(writer.IsOk());
    EXPECT_FALSE(writer.HasChanged());
}

} // namespace
