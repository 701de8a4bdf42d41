#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/BlobTransfer.h"

// An animator's recording: a ring (or an unbounded list) of frames, each a
// snapshot of the avatar memory and of the controller memory stamped with
// its recording time. Snapshots are relocatable blocks taken from the
// animator's allocator.
class AvatarPlayback
{
public:
    struct Frame
    {
        void* avatarMemory = nullptr;     // 16-byte aligned block
        void* controllerMemory = nullptr; // or null
        float time = 0;
    };
    struct FoundFrame
    {
        const void* avatarMemory = nullptr;
        const void* controllerMemory = nullptr;
        float time = 0;
    };

    explicit AvatarPlayback(kinrova::memory::Allocator& allocator) : m_Allocator(allocator) {}
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // -1: no frame storage; 0: unbounded; n: a ring of n frames. Drops what
    // was recorded.
    void SetCapacity(int capacity);
    int GetCapacity() const { return m_Capacity; }

    // Snapshots both records (the controller's may be null) as one frame dt
    // after the cursor's (the first frame is at 0). False, with the engine's
    // message, without frame storage or when a snapshot cannot be taken.
    template <class AvatarMemory, class ControllerMemory>
    bool Record(const AvatarMemory& avatar, const ControllerMemory* controller, float dt)
    {
        if (m_Capacity == -1)
            return RecordBlocks(nullptr, nullptr, dt);
        dynamic_array<uint8_t> avatarBytes(kMemAnimation), controllerBytes(kMemAnimation);
        kinrova::memory::WriteBlob(avatar, avatarBytes);
        if (controller != nullptr)
            kinrova::memory::WriteBlob(*controller, controllerBytes);
        return RecordBlocks(&avatarBytes, controller != nullptr ? &controllerBytes : nullptr, dt);
    }

    // The last frame at or before t (the oldest when all are later), which
    // becomes the cursor; time 0 and no snapshots when empty.
    FoundFrame FindFrame(float t);
    float CurrentFrameTime() const;
    float LastFrameTime() const;

    int StartIndex() const { return m_Start; }
    int StopIndex() const { return m_Stop; }
    int Cursor() const { return m_Cursor; }
    const std::vector<Frame>& Frames() const { return m_Frames; }

private:
    int Next(int index) const { return m_Capacity >= 1 ? (index + 1) % m_Capacity : index + 1; }
    void* CopyBlock(const dynamic_array<uint8_t>& bytes, size_t alignment);
    void FreeFrame(Frame& frame);
    void Clear();
    bool RecordBlocks(const dynamic_array<uint8_t>* avatar, const dynamic_array<uint8_t>* controller,
                      float dt);

    kinrova::memory::Allocator& m_Allocator;
    std::vector<Frame> m_Frames;
    int m_Capacity = -1;
    int m_Start = -1, m_Stop = -1, m_Cursor = -1;
};
