/*
 * Runs a frame sequence against a recording device and keeps two logs: the device calls that make
 * up a frame, and the events of a small fake world. The world's callbacks reach it through the
 * steps' user pointer, while the back buffer event goes through a global that the fixture sets
 * before a test and clears after it. Tests set the world or device state, run one or more frames,
 * then check the logs, the counters or the sequence's own state. The logs are separate, so order
 * is checked within each, not between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "runtime/gfxdevice/GfxFrameSequence.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
struct FrameWorld
{
    RecordingGfxDevice* device = nullptr;
    int displays = 1;
    bool stereo = false;
    std::vector<std::string> events;
};

// SetBackBufferActive takes no user pointer, so the override finds the world here. It is null
// outside a test of this fixture, and the override must not be called then.
FrameWorld* g_World = nullptr;

// The steps keep a pointer to the world, which must outlive every run that uses them. The
// callbacks read displays and stereo when they are called, so a test may still change either
// afterwards.
GfxFrameSteps MakeSteps(FrameWorld& world)
{
    GfxFrameSteps steps;
    steps.userData = &world;
    steps.simulate = [](void* data) { static_cast<FrameWorld*>(data)->events.push_back("simulate"); };
    steps.displayCount = [](void* data) { return static_cast<FrameWorld*>(data)->displays; };
    steps.activateDisplay = [](void* data, int display)
    { static_cast<FrameWorld*>(data)->events.push_back("activate " + std::to_string(display)); };
    steps.isStereo = [](void* data, int) { return static_cast<FrameWorld*>(data)->stereo; };
    steps.renderCameras = [](void* data, int display)
    { static_cast<FrameWorld*>(data)->events.push_back("cameras " + std::to_string(display)); };
    return steps;
}

// The back buffer made active, as a world event.
class NotingResources : public IGfxDeviceTextures
{
public:
    void SetBackBufferActive() override { g_World->events.push_back("backbuffer"); }
};

// The device's calls that make up the frame, with the world's events folded in
// where the back buffer is made active.
class GfxFrameSequenceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AdvanceDynamicVBOFrame(); // chunk ids from 0
        m_World.device = &m_Device;
        g_World = &m_World;
        SetGfxDeviceTextures(&m_Resources);
    }
    void TearDown() override
    {
        // Both globals point at members of the fixture, so they are cleared before those members
        // are destroyed.
        SetGfxDeviceTextures(nullptr);
        g_World = nullptr;
    }

    // Recorded order is kept and calls outside the list are dropped. A call with arguments becomes
    // "SetActiveDisplay 1", one without is the bare name.
    std::vector<std::string> FrameCalls() const
    {
        std::vector<std::string> calls;
        for (const RecordingGfxDevice::Call& call : m_Device.Calls())
        {
            static const char* const kFrameCalls[] = {
                "IsValidState",    "HandleInvalidState", "BeginFrame",          "SetActiveDisplay",
                "SetStereoTarget", "EndFrame",           "SetInvertProjection", "PresentFrame"};
            for (const char* name : kFrameCalls)
                if (call.name == name)
                    calls.push_back(call.arguments.empty() ? call.name : call.name + " " + call.arguments);
        }
        return calls;
    }

    RecordingGfxDevice m_Device;
    NotingResources m_Resources;
    FrameWorld m_World;
};
} // namespace

TEST_F(GfxFrameSequenceTest, AValidFrameRendersEveryDisplayAndPresents)
{
    m_World.displays = 2;
    GfxFrameSequence sequence;
    // The frame counter is process-wide, so the test compares with its value before the run, not
    // with a fixed number.
    uint32_t frame = GetDynamicVBOFrame();
    // Gives the counter something to lose, so the zero checked below shows that the run cleared
    // it.
    m_Device.AddSetPassCall();
    sequence.RunFrame(m_Device, MakeSteps(m_World));

    EXPECT_EQ(FrameCalls(), (std::vector<std::string>{"IsValidState 1", "BeginFrame", "SetActiveDisplay 0",
                                                      "SetActiveDisplay 1", "EndFrame",
                                                      "SetInvertProjection 0", "PresentFrame"}));
    // The back buffer is made active twice: before the first display and again after the last one.
    EXPECT_EQ(m_World.events, (std::vector<std::string>{"simulate", "backbuffer", "activate 0", "cameras 0",
                                                        "activate 1", "cameras 1", "backbuffer"}));
    EXPECT_EQ(m_Device.GetPresentCount(), 1);
    EXPECT_EQ(GetDynamicVBOFrame(), frame + 1);
    EXPECT_EQ(m_Device.GetFrameStats().GetCounters().setPassCalls, 0);
    EXPECT_FALSE(sequence.HasUnpresentedFrame());
}

TEST_F(GfxFrameSequenceTest, StereoOutputRendersEachDisplayTwice)
{
    m_World.stereo = true;
    GfxFrameSequence sequence;
    sequence.RunFrame(m_Device, MakeSteps(m_World));
    // The display is activated once, but its cameras run twice, matching the two SetStereoTarget
    // calls. The last call leaves target 0 set.
    EXPECT_EQ(m_World.events, (std::vector<std::string>{"simulate", "backbuffer", "activate 0", "cameras 0",
                                                        "cameras 0", "backbuffer"}));
    EXPECT_EQ(m_Device.CountCalls("SetStereoTarget"), 2);
    EXPECT_EQ(m_Device.LastArguments("SetStereoTarget"), "0");
}

TEST_F(GfxFrameSequenceTest, ALostDeviceShowsItsLastFrameOnce)
{
    GfxFrameSequence sequence;
    GfxFrameSteps steps = MakeSteps(m_World);
    // Lost before presenting: rendered, kept for the next frame.
    m_Device.SetValidState(false);
    sequence.RunFrame(m_Device, steps);
    EXPECT_EQ(m_Device.GetPresentCount(), 0);
    EXPECT_TRUE(sequence.HasUnpresentedFrame());
    // Still lost: the kept frame is presented at the start, no other.
    m_Device.SetReadyToRender(false);
    m_Device.SetRecoversFromInvalidState(false);
    ReportCapture log;
    sequence.RunFrame(m_Device, steps);
    EXPECT_EQ(m_Device.GetPresentCount(), 1);
    EXPECT_TRUE(log.Contains("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_TRUE(sequence.WasSkipped());
    // The run before used up the kept frame, so a third run on the lost device has nothing to
    // present and the count stays at 1.
    sequence.RunFrame(m_Device, steps);
    EXPECT_EQ(m_Device.GetPresentCount(), 1);
    // Back again: every frame presents.
    m_Device.SetValidState(true);
    m_Device.SetRecoversFromInvalidState(true);
    sequence.RunFrame(m_Device, steps);
    EXPECT_FALSE(sequence.WasSkipped());
    // One present came from the kept frame and one from this run.
    EXPECT_EQ(m_Device.GetPresentCount(), 2);
}

TEST_F(GfxFrameSequenceTest, GeometryJobsEndAfterTheDisplaysAndChunksWithTheFrame)
{
    GfxFrameSequence sequence;
    GfxFrameSteps steps = MakeSteps(m_World);
    // Static, because the camera step captures nothing and its user pointer is already taken by
    // the world.
    static GeometryJobOutput output;
    static uint32_t handle;
    steps.renderCameras = [](void* data, int)
    {
        FrameWorld* world = static_cast<FrameWorld*>(data);
        GeometryJobData job;
        job.handle = handle = world->device->AllocateGeometryJobHandle();
        job.output = &output;
        job.dynamicVBO = GeometryJobData::DynamicVBOPart{4, 4, 0};
        DynamicVBOChunkHandle chunk;
        world->device->ScheduleDynamicVBOGeometryJobs([](void*) {}, &job, 1, kPrimitivePoints, &chunk);
        world->events.push_back("chunk " + std::to_string(chunk.id));
    };
    sequence.RunFrame(m_Device, steps);
    // The handle allocated inside the camera step is no longer live once RunFrame returns, so it
    // must not be kept across frames.
    EXPECT_FALSE(m_Device.IsGeometryJobHandleLive(handle));
    EXPECT_EQ(m_Device.CountCalls("EndBufferWrite"), 1);
    sequence.RunFrame(m_Device, steps);
    // Chunk ids start again every frame.
    EXPECT_EQ(std::count(m_World.events.begin(), m_World.events.end(), "chunk 0"), 2);
}
