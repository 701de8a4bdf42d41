/*
 * Records animator state as timestamped memory snapshots and finds the one that applies at a given
 * time. RecordBlocks copies serialized bytes into blocks from the allocator and advances the
 * cursor; FindFrame moves that same cursor, and the next recording is timed from wherever it
 * stands. m_Start and m_Stop mark the oldest and newest frames, with -1 in m_Start meaning that
 * nothing is recorded.
 */
#include "runtime/animation/AvatarPlayback.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_Start = m_Stop = m_Cursor = -1;
}

void AvatarPlayback::SetCapacity(int capacity)
{
    Clear();
    m_Capacity = capacity < -1 ? -1 : capacity;
    // Ring slots exist up front with null blocks, so RecordBlocks can pass a slot to FreeFrame
    // even before its first use.
    if (m_Capacity > 0)
        m_Frames.resize(size_t(m_Capacity));
}

void AvatarPlayback::FreeFrame(Frame& frame)
{
    if (frame.avatarMemory != nullptr)
        m_Allocator.Deallocate(frame.avatarMemory);
    if (frame.controllerMemory != nullptr)
        m_Allocator.Deallocate(frame.controllerMemory);
    // Nulling the pointers keeps a second FreeFrame on this slot from freeing the blocks again.
    frame = Frame{};
}

void* AvatarPlayback::CopyBlock(const dynamic_array<uint8_t>& bytes, size_t alignment)
{
    void* block = m_Allocator.Allocate(bytes.size(), alignment);
    if (block != nullptr && !bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

bool AvatarPlayback::RecordBlocks(const dynamic_array<uint8_t>* avatar,
                                  const dynamic_array<uint8_t>* controller, float dt)
{
    if (m_Capacity == -1 || avatar == nullptr)
    {
        ErrorString("Could not record Animator. Frame allocation has failed.");
        return false;
    }
    Frame frame;
    frame.time = m_Start == -1 ? 0.0f : m_Frames[size_t(m_Cursor)].time + dt;
    frame.avatarMemory = CopyBlock(*avatar, 16);
    frame.controllerMemory = controller != nullptr ? CopyBlock(*controller, 8) : nullptr;
    if (frame.avatarMemory == nullptr || (controller != nullptr && frame.controllerMemory == nullptr))
    {
        // Nothing recorded: the ring keeps the frames it had.
        FreeFrame(frame);
        ErrorString("Could not record Animator. Frame allocation has failed.");
        return false;
    }
    m_Cursor = Next(m_Cursor);
    // With three slots full, start is 0 and the cursor wraps from 2 to 0, so start moves to 1
    // because slot 0 is about to be overwritten. The first recording takes start from -1 to 0.
    if (m_Cursor == m_Start || m_Start == -1)
        m_Start = Next(m_Start);
    m_Stop = m_Cursor;
    if (m_Capacity == 0)
        m_Frames.push_back(frame);
    else
    {
        FreeFrame(m_Frames[size_t(m_Cursor)]);
        m_Frames[size_t(m_Cursor)] = frame;
    }
    return true;
}

AvatarPlayback::FoundFrame AvatarPlayback::FindFrame(float t)
{
    if (m_Start == -1)
        return FoundFrame{};
    int found = m_Start;
    // In a full ring the end equals the start, so the loop compares against it only after
    // stepping; a test up front would visit no frame.
    const int end = Next(m_Stop);
    for (int i = m_Start;;)
    {
        // With times 0, 0.1 and 0.2, t = 0.15 stops at the third frame and leaves the second as
        // found.
        if (m_Frames[size_t(i)].time > t)
            break;
        found = i;
        i = Next(i);
        if (i == end)
            break;
    }
    m_Cursor = found;
    const Frame& frame = m_Frames[size_t(found)];
    return FoundFrame{frame.avatarMemory, frame.controllerMemory, frame.time};
}

float AvatarPlayback::CurrentFrameTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[size_t(m_Cursor)].time;
}

float AvatarPlayback::LastFrameTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[size_t(m_Stop)].time;
}
