/*
 * Checks the recorder that keeps snapshots of an animator's avatar and controller memory per
 * frame. Each test records small stamps whose number identifies the frame, then reads that number
 * back from the stored snapshots. A counting allocator shows whether snapshots are freed and lets
 * an allocation be refused on purpose.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/animation/AvatarPlayback.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/animation/CountingAllocator.h"

namespace
{
// A memory record that says which frame it was.
struct Stamp
{
    uint32_t value = 0;
    float weight = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Scalar(value, "value");
        transfer.Scalar(weight, "weight");
    }
};

// The snapshot is untyped memory, so its bytes are copied into a Stamp instead of being read
// through a cast pointer. This relies on the snapshot having Stamp's layout.
uint32_t ValueOf(const void* snapshot)
{
    Stamp stamp;
    std::memcpy(&stamp, snapshot, sizeof(stamp));
    return stamp.value;
}

// Five frames with a step of 7 fall at times 0, 7, 14, 21 and 28. A capacity of 3 leaves the last
// three, at 14, 21 and 28.
TEST(AvatarPlayback, ARingKeepsTheNewestFramesOldestFirst)
{
    CountingAllocator allocator;
    {
        AvatarPlayback playback(allocator);
        playback.SetCapacity(3);
        for (uint32_t i = 1; i <= 5; ++i)
        {
            const Stamp avatar{i, 0.5f}, controller{100 + i, 0};
            ASSERT_TRUE(playback.Record(avatar, &controller, 7.0f)); // the first frame is at 0 whatever dt
        }
        std::vector<uint32_t> held;
        // The exit test sits after the push so that the frame at StopIndex is included.
        for (int i = playback.StartIndex();; i = (i + 1) % 3)
        {
            held.push_back(ValueOf(playback.Frames()[size_t(i)].avatarMemory));
            if (i == playback.StopIndex())
                break;
        }
        EXPECT_EQ(held, (std::vector<uint32_t>{3, 4, 5}));
        EXPECT_EQ(playback.LastFrameTime(), 28.0f);
        // Three frames with an avatar and a controller snapshot each make 6.
        EXPECT_EQ(allocator.LiveCount(), 6u); // the overwritten snapshots were freed

        // Earlier than every frame: the oldest; between frames: the one before.
        AvatarPlayback::FoundFrame found = playback.FindFrame(-5);
        EXPECT_EQ(ValueOf(found.avatarMemory), 3u);
        EXPECT_EQ(found.time, 14.0f);
        found = playback.FindFrame(22);
        EXPECT_EQ(ValueOf(found.avatarMemory), 4u);
        EXPECT_EQ(ValueOf(found.controllerMemory), 104u);
        // FindFrame also moves the current frame, and its time is the frame's own 21, not the 22
        // asked for.
        EXPECT_EQ(playback.CurrentFrameTime(), 21.0f);
        found = playback.FindFrame(1000);
        EXPECT_EQ(ValueOf(found.avatarMemory), 5u);
    }
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(AvatarPlayback, WithoutFrameStorageNothingIsRecorded)
{
    CountingAllocator allocator;
    AvatarPlayback playback(allocator);
    EXPECT_EQ(playback.FindFrame(0).avatarMemory, nullptr);
    EXPECT_EQ(playback.CurrentFrameTime(), -1.0f);
    ReportCapture log;
    const Stamp stamp{1, 0};
    // The cast gives the template a type to deduce, which a bare nullptr would not.
    EXPECT_FALSE(playback.Record(stamp, static_cast<const Stamp*>(nullptr), 0.1f));
    EXPECT_EQ(log.CountContaining("Could not record Animator. Frame allocation has failed."), 1);
    EXPECT_EQ(playback.StartIndex(), -1);

    // An unbounded recording appends; a refused snapshot keeps what was there.
    playback.SetCapacity(0);
    EXPECT_TRUE(playback.Record(stamp, static_cast<const Stamp*>(nullptr), 0.1f));
    allocator.FailFrom(0);
    EXPECT_FALSE(playback.Record(stamp, &stamp, 0.1f));
    allocator.NeverFail();
    EXPECT_EQ(playback.Frames().size(), 1u);
    EXPECT_TRUE(playback.Record(stamp, &stamp, 0.25f));
    EXPECT_EQ(playback.Frames().size(), 2u);
    // The refused frame did not advance the clock: 0 + 0.25, not 0.35.
    EXPECT_EQ(playback.LastFrameTime(), 0.25f);
    EXPECT_EQ(playback.Frames()[0].controllerMemory, nullptr);
}
} // namespace
