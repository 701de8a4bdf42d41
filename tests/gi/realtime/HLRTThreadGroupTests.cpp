/*
 * Solves small generated systems with the kit's update manager and inspects the texels, commits
 * and console lines that result. SystemBlocks reads a fixture's bytes into a workspace, a core and
 * visibility data. SolveOnce hands these to a RecordingManager, queues albedo, environment and a
 * light, updates, flushes, and copies the outputs before releasing the manager. The manager makes
 * RecordingCpuSystems, whose output textures are plain vectors, so a test reads exactly what the
 * solver wrote. Tests release a thread group themselves, after the manager that used it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gikit/EnlightenData.h"
#include "runtime/gi/realtime/AtlasedSystem.h"
#include "runtime/gi/realtime/HLRTManager.h"
#include "runtime/gi/realtime/HLRTThreadGroup.h"
#include "tests/support/ReportCapture.h"
#include "tools/gidata/GIFixtureWriter.h"

using namespace Enlighten;

namespace
{
// A system's blocks read from the writer's bytes, released at the end.
struct SystemBlocks
{
    // Kept after reading because SolveOnce still needs the albedo size and the system's guid.
    GIFixtureBlocks blocks;
    // These three are owned here and released in the destructor. Pass the struct by reference,
    // since a copy would release the same pointers again.
    InputWorkspace* workspace;
    RadSystemCore* core;
    VisibilityData* visibility;

    explicit SystemBlocks(GIFixtureBlocks fixture) : blocks(std::move(fixture))
    {
        // The streams read from the member, because the fixture parameter has been moved from by
        // now.
        MemoryGeoStream iws(blocks.iws), rsc(blocks.rsc), vis(blocks.vis);
        workspace = ReadInputWorkspace(iws, ~0u);
        core = ReadRadSystemCore(rsc, 4);
        visibility = ReadVisibilityData(vis);
    }
    ~SystemBlocks()
    {
        ReleaseInputWorkspace(workspace);
        ReleaseRadSystemCore(core);
        ReleaseVisibilityData(visibility);
    }
};

// A system whose outputs are CPU images of its own, every commit recorded.
class RecordingCpuSystem : public CpuSystem
{
public:
    RecordingCpuSystem() : CpuSystem(0) {}
    const std::vector<uint8_t>& GetOutputPixels(int32_t output) const { return m_Pixels[output]; }
    int32_t GetOutputWidth() const { return m_Width; }
    int32_t GetOutputHeight() const { return m_Height; }
    const std::vector<uint32_t>& GetCommits() const { return m_Commits; }

protected:
    // Gives the solver direct access to one output's vector. It reports itself writable with
    // nothing pending at all times, so an update has no GPU copy to wait for, and the begin and
    // end calls have nothing to do.
    class Updater : public IGpuTextureUpdater
    {
    public:
        Updater(std::vector<uint8_t>& pixels, int32_t pitch) : m_Pixels(&pixels), m_Pitch(pitch) {}
        void Release() override { Geo::GeoDelete(this); }
        void* GetPixels() override { return m_Pixels->data(); }
        int32_t GetRowPitch() const override { return m_Pitch; }
        int32_t GetPendingCount() const override { return 0; }
        bool IsWritable() const override { return true; }
        void BeginUpdate() override {}
        void EndUpdate() override {}
        void BeginCommit() override {}
        void EndCommit() override {}
        bool IsKind(int32_t) const override { return true; }

    private:
        std::vector<uint8_t>* m_Pixels;
        int32_t m_Pitch;
    };
    class Texture : public IGpuTexture
    {
    public:
        explicit Texture(Updater* updater) : m_Updater(updater) {}
        // The texture owns its updater and frees it first, because m_Updater cannot be read once
        // the texture has deleted itself.
        void Release() override
        {
            m_Updater->Release();
            Geo::GeoDelete(this);
        }
        IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

    private:
        Updater* m_Updater;
    };

    // Allocates four bytes per texel and a row pitch of width * 4: an output of 4 x 8 takes 128
    // bytes with a pitch of 16. The recorded size is that of the output created last.
    IGpuTexture* CreateOutputTexture(int32_t outputIndex, int32_t, int32_t width, int32_t height) override
    {
        m_Width = width;
        m_Height = height;
        // The zero fill matters to the tests: a texel the solver never writes stays 0 and can be
        // told from a written one.
        m_Pixels[outputIndex].assign(size_t(width) * size_t(height) * 4, 0);
        return Geo::GeoNew<Texture>("texture",
                                    Geo::GeoNew<Updater>("updater", m_Pixels[outputIndex], width * 4));
    }
    void CommitOutputTextures(uint32_t writtenMask) override { m_Commits.push_back(writtenMask); }

private:
    std::vector<uint8_t> m_Pixels[kOutputCount];
    std::vector<uint32_t> m_Commits;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// The kit's update manager making recording systems.
class RecordingManager : public MultithreadCpuUpdateManager
{
public:
    static RecordingManager* Create(const UpdateManagerProperties& properties)
    {
        return Geo::GeoNew<RecordingManager>("RecordingManager", properties);
    }
    explicit RecordingManager(const UpdateManagerProperties& properties)
        : MultithreadCpuUpdateManager(properties, 0)
    {
    }
    // AllocateSystem gets its systems from here, which is what lets SolveOnce cast the result with
    // static_cast.
    BaseSystem* CreateSystem() override { return Geo::GeoNew<RecordingCpuSystem>("RecordingCpuSystem"); }
};

// A null group without the worker thread gives the immediate worker, the reference for the
// threaded solve. A group can also be used without the worker thread.
UpdateManagerProperties PropertiesWith(HLRTThreadGroup* group, bool threaded)
{
    UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    properties.m_UseWorkerThread = threaded ? 1 : 0;
    return properties;
}

// One solve of the system lit by a point light beside the wall and a dim
// uniform sky; the recorded output texels.
std::vector<uint8_t> SolveOnce(const SystemBlocks& system, HLRTThreadGroup* group, bool threaded,
                               uint8_t albedo = 200)
{
    RecordingManager* manager = RecordingManager::Create(PropertiesWith(group, threaded));
    RecordingCpuSystem* solved = static_cast<RecordingCpuSystem*>(
        manager->AllocateSystem(system.core, system.workspace, system.visibility, 1));
    EXPECT_NE(solved, nullptr);
    EXPECT_TRUE(manager->AddSystem(solved));
    std::vector<uint8_t> albedoBuffer(GetAlbedoBufferSize(system.workspace));
    CreateAlbedoBuffer(system.workspace, albedoBuffer.data());
    // Every byte of the image gets the same albedo, so the default is an even grey of 200 and 0
    // makes all surfaces black.
    std::vector<uint8_t> image(size_t(system.blocks.m_AlbedoWidth) * size_t(system.blocks.m_AlbedoHeight) * 4,
                               albedo);
    ConvertAlbedoImage(system.workspace, image.data(), system.blocks.m_AlbedoWidth * 4,
                       system.blocks.m_AlbedoWidth, system.blocks.m_AlbedoHeight, albedoBuffer.data());
    SystemAlbedoData albedoData;
    // Only a pointer travels with the command, so albedoBuffer has to stay alive until the
    // commands are flushed and the manager is released.
    albedoData.m_AlbedoBuffer = albedoBuffer.data();
    manager->GetWorker()->EnqueueCommand(SetParameterCommand<BaseSystem, SystemAlbedoData>(
        system.blocks.m_SystemGuid, &BaseSystem::SetAlbedoData, albedoData));
    // Four by four texels on six faces with four floats each, 384 values in all.
    std::vector<float> cube(4 * 4 * 6 * 4, 0.05f);
    manager->UpdateEnvironment(Geo::GeoGuid{}, 4, cube.data());
    PointLight light;
    light.m_Position[0] = 4.0f;
    light.m_Position[1] = 1.0f;
    light.m_Position[2] = 0.5f;
    light.m_Colour[0] = light.m_Colour[1] = light.m_Colour[2] = 4.0f;
    light.m_Range = 8.0f;
    light.m_Guid = Geo::GeoGuid{1, 2};
    manager->GetWorker()->EnqueueCommand(UpdateLightCommandGeneric<PointLight>(light));
    manager->Update();
    // With a worker thread the solve may still be running when Update returns. The outputs are
    // read only after the flush, when the manager is no longer busy.
    manager->FlushCommands();
    EXPECT_FALSE(manager->IsUpdateBusy());
    // The outputs are copied because solved is not to be used once the manager is released. Output
    // 0 comes first, so callers can index its texels from the start of the result.
    std::vector<uint8_t> pixels = solved->GetOutputPixels(0);
    std::vector<uint8_t> direction = solved->GetOutputPixels(1);
    pixels.insert(pixels.end(), direction.begin(), direction.end());
    manager->Release();
    return pixels;
}
} // namespace

TEST(HLRTThreadGroupTest, FourThreadsSolveTheSameBytesAsTheImmediateWorker)
{
    SystemBlocks system(BuildFloorAndWall(24));
    const std::vector<uint8_t> immediate = SolveOnce(system, nullptr, false);
    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    // The capture starts after Create, so the lines found below were printed while solving: the
    // group sets up its threads when it is put to use.
    ReportCapture capture;
    const std::vector<uint8_t> threaded = SolveOnce(system, group, true);
    EXPECT_EQ(capture.Console().find("Setting up 4 worker threads for Enlighten.\n") != std::string::npos,
              true)
        << capture.Console();
    EXPECT_EQ(capture.Console().find("  Thread -> id: ") != std::string::npos, true);
    // The comparison is exact, so the way jobs are shared out among four threads must not alter
    // even the rounding of a texel.
    EXPECT_EQ(threaded, immediate);
    group->Release();
}

TEST(HLRTThreadGroupTest, EveryJobOfALargeSystemRuns)
{
    // 1,000 sweep blocks of 256 entries, spread over four threads: every
    // entry's texel shows the sky once its block and its output rows ran.
    SystemBlocks system(BuildRandomSystem(1000 * 256, 0, 1));
    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    ReportCapture capture;
    const std::vector<uint8_t> pixels = SolveOnce(system, group, false, 0);
    // Looks at the fourth byte of each texel in output 0, up to byte 1,023,999 for the last entry.
    // The image began as zeros, so a 0 marks an entry whose job did not run. ASSERT stops at the
    // first one instead of reporting up to 256,000.
    for (uint32_t entry = 0; entry < 1000u * 256u; ++entry)
        ASSERT_NE(pixels[size_t(entry) * 4 + 3], 0) << entry;
    group->Release();
}

TEST(HLRTThreadGroupTest, OneThreadAndARestartEachSetUpTheirThreads)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(1);
    ReportCapture capture;
    group->Start();
    group->Start(); // stops and joins the first set
    EXPECT_EQ(group->GetThreadCount(), 1);
    const std::string console = capture.Console();
    size_t lines = 0;
    // The search resumes one character past each hit, so a line is counted once. Two calls of
    // Start must give two lines.
    for (size_t at = console.find("Setting up 1 worker threads for Enlighten.\n"); at != std::string::npos;
         at = console.find("Setting up 1 worker threads", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
    group->Release(); // joins the idle thread without running a task
}

TEST(HLRTManagerTest, SystemsAreTheEnginesAndOutputsAreCommitted)
{
    SystemBlocks system(BuildFloorAndWall(4));
    HLRTManager* engine = HLRTManager::Create(PropertiesWith(nullptr, false));
    BaseSystem* made = engine->AllocateSystem(system.core, system.workspace, system.visibility, 1);
    EXPECT_NE(dynamic_cast<AtlasedSystem*>(made), nullptr);
    // The system was only made to check its type. Its blocks still belong to SystemBlocks and
    // serve the second manager below, so removing it must not free them.
    engine->RemoveSystem(system.blocks.m_SystemGuid, 0);
    engine->Release();

    RecordingManager* manager = RecordingManager::Create(PropertiesWith(nullptr, false));
    RecordingCpuSystem* solved = dynamic_cast<RecordingCpuSystem*>(
        manager->AllocateSystem(system.core, system.workspace, system.visibility, 1));
    ASSERT_NE(solved, nullptr);
    ASSERT_TRUE(manager->AddSystem(solved));
    EXPECT_EQ(solved->GetOutputWidth(), 4);
    EXPECT_EQ(solved->GetOutputHeight(), 8);
    manager->Update();
    // The first update commits once, with mask 3 for outputs 0 and 1. At a counter of 0 the second
    // update solves nothing and must add no commit, so the count stays at one.
    manager->SetUpdateCounter(0); // stops solving
    manager->Update();
    ASSERT_EQ(solved->GetCommits().size(), 1u);
    EXPECT_EQ(solved->GetCommits()[0], 3u);
    manager->Release();
}
