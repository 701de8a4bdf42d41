#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/animation/kinrova/clip/ClipCurves.h"
#include "runtime/animation/kinrova/clip/ClipMotionConstant.h"
#include "runtime/animation/kinrova/human/Human.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/animation/kinrova/values/ValueArray.h"

// Constants of the animation runtime made from code for the tests and
// benchmarks: a humanoid with hands and its poses, value constants, poses
// with values in every part.
namespace animation_test
{
// The runtime's identifier of a name or path (its CRC-32).
uint32_t Hash(const std::string& text);

// A 55-node humanoid: a root (the animated object itself, path hash 0), the
// 24 human bones and three phalanges per finger of both hands, in a standing
// rest pose facing +z, with +x on its left. Everything it owns is made
// through the allocator given and freed by the destructor.
class TestHumanoid
{
public:
    explicit TestHumanoid(kinrova::memory::Allocator& allocator);
    ~TestHumanoid();
    TestHumanoid(const TestHumanoid&) = delete;
    TestHumanoid& operator=(const TestHumanoid&) = delete;

    static constexpr uint32_t kNodeCount = 55;

    kinrova::Skeleton& GetSkeleton() const { return *m_Skeleton; }
    // The rest pose, local and global.
    kinrova::SkeletonPose& GetDefaultPose() const { return *m_DefaultPose; }
    kinrova::SkeletonPose& GetGlobalPose() const { return *m_GlobalPose; }
    kinrova::Human& GetHuman() const { return *m_Human; }
    int32_t NodeOf(int32_t bone) const { return m_Human->boneIndex[bone]; }
    // The path of a node below the root ("Hips/Spine/Chest"); "" for the root.
    const std::string& PathOf(int32_t node) const { return m_Paths[size_t(node)]; }

private:
    kinrova::memory::Allocator& m_Allocator;
    kinrova::Skeleton* m_Skeleton = nullptr;
    kinrova::SkeletonPose* m_DefaultPose = nullptr;
    kinrova::SkeletonPose* m_GlobalPose = nullptr;
    kinrova::Human* m_Human = nullptr;
    kinrova::Hand* m_Hands[2] = {nullptr, nullptr};
    std::vector<std::string> m_Paths;
};

// A constant with one entry per (identifier, type), each type's entries
// numbered in order.
kinrova::ValueArrayConstant* MakeValueConstant(kinrova::memory::Allocator& allocator,
                                               std::initializer_list<std::pair<uint32_t, uint32_t>> entries);

// A human pose whose every part holds a distinct value: muscles, finger
// values, translation DoFs, the root and goal transforms (unit rotations),
// weights and hints, all derived from seed.
kinrova::HumanPose MakeTestHumanPose(int seed);
// A clip's three curve blocks laid out from plain lists: streamed frames
// (each a time and its keys), dense frames and constants. The blocks stay at
// one address for the builder's life; the stream is written as given, so a
// caller that wants the usual end adds a frame at +infinity itself.
class TestClipCurves
{
public:
    struct Frame
    {
        float time;
        std::vector<kinrova::StreamedKey> keys;
    };
    TestClipCurves(uint32_t streamedCount, const std::vector<Frame>& frames, uint32_t denseCount,
                   float framesPerSecond, float firstFrameTime, std::vector<float> denseSamples,
                   std::vector<float> constants);
    TestClipCurves(const TestClipCurves&) = delete;
    TestClipCurves& operator=(const TestClipCurves&) = delete;

    kinrova::ClipCurves& Curves() { return *m_Curves; }
    std::vector<uint32_t>& Stream() { return m_Stream; }

private:
    std::vector<uint32_t> m_Stream;
    std::vector<float> m_Dense;
    std::vector<float> m_Constants;
    std::unique_ptr<kinrova::ClipCurves> m_Curves;
};
// A whole clip as one 16-byte aligned block: the constant, its curves and
// their data, start and stop values sampled from the curves at the window's
// ends, and (when asked) reference values equal to the start values.
class TestClip
{
public:
    struct Description
    {
        uint32_t streamedCount = 0;
        std::vector<TestClipCurves::Frame> frames; // end the stream at +infinity yourself
        uint32_t denseCount = 0;
        float framesPerSecond = 30;
        float firstFrameTime = 0;
        std::vector<float> denseSamples;
        std::vector<float> constants;
        // (human curve index, clip curve) pairs; every other entry is -1.
        std::vector<std::pair<int32_t, int32_t>> humanCurves;
        float windowStart = 0, windowEnd = 1;
        bool looping = false;
        bool references = false;
    };
    explicit TestClip(const Description& description);

    kinrova::ClipMotionConstant& Constant()
    {
        return *reinterpret_cast<kinrova::ClipMotionConstant*>(m_Block.data());
    }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(m_Block.data()); }
    size_t Size() const { return m_Size; }

private:
    std::vector<kinrova::math::float4> m_Block;
    size_t m_Size = 0;
};
} // namespace animation_test
