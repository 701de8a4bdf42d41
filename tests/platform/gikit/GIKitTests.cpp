/*
 * Tests the lighting kit from its binary blocks up to solved output, on a small scene of a floor
 * and a wall built in memory. The reader tests parse intact, cut and altered blocks and expect
 * damage to be refused with null. The solve tests load the blocks into an update manager, queue
 * albedo, environment and light as commands addressed by GUID, run Update and read the result.
 * Output textures are replaced by byte vectors so that texels can be compared directly. Blocks
 * belong to the test, which releases them itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/EnlightenFormat.h"
#include "platform/gikit/EnlightenUpdateManager.h"
#include "platform/gikit/GeoRGBXTexture.h"
#include "tools/gidata/GIFixtureWriter.h"

using namespace Enlighten;

namespace
{
// Block cannot be deduced from the arguments, so callers name it, while the lambda's type is
// deduced. The stream ends with this call, so a returned block must not need it any more.
template <class Block, class Reader> Block* ReadBytes(const std::vector<uint8_t>& bytes, Reader reader)
{
    MemoryGeoStream stream(bytes);
    return reader(stream);
}

InputWorkspace* ReadIws(const std::vector<uint8_t>& b)
{
    return ReadBytes<InputWorkspace>(b, [](Geo::IGeoStream& s) { return ReadInputWorkspace(s, ~0u); });
}
RadSystemCore* ReadRsc(const std::vector<uint8_t>& b)
{
    // The section mask is 4, which is bit 2. The section at index 2 is therefore loaded, while
    // those at 1 and 3 stay null, as the count test checks. The other readers that take a mask
    // pass all bits.
    return ReadBytes<RadSystemCore>(b, [](Geo::IGeoStream& s) { return ReadRadSystemCore(s, 4); });
}
ClusterAlbedoWorkspaceMaterialData* ReadCaw(const std::vector<uint8_t>& b)
{
    return ReadBytes<ClusterAlbedoWorkspaceMaterialData>(
        b, [](Geo::IGeoStream& s) { return ReadClusterAlbedoWorkspaceMaterialData(s); });
}
RadProbeSetCore* ReadRpc(const std::vector<uint8_t>& b)
{
    return ReadBytes<RadProbeSetCore>(b, [](Geo::IGeoStream& s) { return ReadRadProbeSetCore(s, ~0u); });
}
VisibilityData* ReadVis(const std::vector<uint8_t>& b)
{
    return ReadBytes<VisibilityData>(b, [](Geo::IGeoStream& s) { return ReadVisibilityData(s); });
}

// Every reader over one kind of block, as a table row.
struct BlockKind
{
    const char* name;
    // A pointer to member, so that one table serves any set of fixture blocks: blocks.*kind.bytes
    // picks this kind's bytes out of the set at hand.
    std::vector<uint8_t> GIFixtureBlocks::*bytes;
    bool (*readsBack)(const std::vector<uint8_t>&);
};

// Turns a typed reader and its release function into one plain function, which gives all rows of
// the table the same signature. A refused block reaches Release as null, so each release function
// listed here has to accept null.
template <class Block, Block* (*Read)(const std::vector<uint8_t>&), void (*Release)(Block*)>
bool ReadsBack(const std::vector<uint8_t>& bytes)
{
    Block* block = Read(bytes);
    Release(block);
    return block != nullptr;
}

const BlockKind kBlockKinds[] = {
    {"iws", &GIFixtureBlocks::iws, &ReadsBack<InputWorkspace, &ReadIws, &ReleaseInputWorkspace>},
    {"rsc", &GIFixtureBlocks::rsc, &ReadsBack<RadSystemCore, &ReadRsc, &ReleaseRadSystemCore>},
    {"caw", &GIFixtureBlocks::caw,
     &ReadsBack<ClusterAlbedoWorkspaceMaterialData, &ReadCaw, &ReleaseClusterAlbedoWorkspaceMaterialData>},
    {"rpc", &GIFixtureBlocks::rpc, &ReadsBack<RadProbeSetCore, &ReadRpc, &ReleaseRadProbeSetCore>},
    {"vis", &GIFixtureBlocks::vis, &ReadsBack<VisibilityData, &ReadVis, &ReleaseVisibilityData>},
};
} // namespace

TEST(GIKitReadersTest, FixtureBlocksReadBackWithTheirCounts)
{
    const GIFixtureBlocks blocks = BuildFloorAndWall(4);
    InputWorkspace* workspace = ReadIws(blocks.iws);
    RadSystemCore* core = ReadRsc(blocks.rsc);
    RadProbeSetCore* probes = ReadRpc(blocks.rpc);
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(core, nullptr);
    ASSERT_NE(probes, nullptr);
    // Four cells a side give a 4 by 4 grid for the floor and another for the wall, 32 entries
    // together. The core and the input workspace must agree on that number.
    EXPECT_EQ(GetEntryCount(core), 32);
    EXPECT_EQ(GetInputWorkspaceEntryCount(workspace), 32);
    EXPECT_EQ(GetProbeCount(probes), 3);
    EXPECT_EQ(GetSystemGuid(core), blocks.m_SystemGuid);
    EXPECT_EQ(GetProbeSetGuid(probes), blocks.m_ProbeSetGuid);
    // Mask 4 loads the output map and skips the last section.
    EXPECT_NE(core->m_Sections[2].m_Data, nullptr);
    EXPECT_EQ(core->m_Sections[1].m_Data, nullptr);
    EXPECT_EQ(core->m_Sections[3].m_Data, nullptr);
    ReleaseInputWorkspace(workspace);
    ReleaseRadSystemCore(core);
    ReleaseRadProbeSetCore(probes);
    for (const BlockKind& kind : kBlockKinds)
        EXPECT_TRUE(kind.readsBack(blocks.*kind.bytes)) << kind.name;
}

TEST(GIKitReadersTest, WrongVersionIsRejectedBeforeTheHeader)
{
    std::vector<uint8_t> bytes = BuildFloorAndWall(2).rsc;
    const int32_t version = 35;
    // The version is the second 4-byte field, right behind the magic. Everything else in the block
    // stays valid, so only the version check can refuse it.
    std::memcpy(bytes.data() + 4, &version, 4);
    EXPECT_EQ(ReadRsc(bytes), nullptr);
    std::vector<uint8_t> magic = BuildFloorAndWall(2).iws;
    magic[0] ^= 1;
    EXPECT_EQ(ReadIws(magic), nullptr);
}

TEST(GIKitReadersTest, TruncatedOrFlippedBlocksNeverReadAsValidGarbage)
{
    const GIFixtureBlocks blocks = BuildFloorAndWall(2);
    for (const BlockKind& kind : kBlockKinds)
    {
        const std::vector<uint8_t>& whole = blocks.*kind.bytes;
        // Stops one byte short of the whole block, so each proper prefix is tried, the empty one
        // included, and all must be refused.
        for (size_t length = 0; length < whole.size(); ++length)
            EXPECT_FALSE(kind.readsBack(std::vector<uint8_t>(whole.begin(), whole.begin() + length)))
                << kind.name << " cut at " << length;
        // A flipped byte either still reads (a value the checks allow) or is
        // refused; it never crashes or reads out of range (the sanitizer run).
        for (size_t at = 0; at < whole.size(); ++at)
        {
            std::vector<uint8_t> flipped = whole;
            // Flipping the top bit hits a little-endian 32-bit count in different ways: 32 becomes
            // 160 when its lowest byte is hit and turns negative when its highest byte is. The
            // result is ignored on purpose, as either answer is allowed.
            flipped[at] ^= 0x80;
            kind.readsBack(flipped);
        }
    }
}

TEST(GIKitReadersTest, SectionLengthsThatAreNegativeOrPastTheEndAreRefused)
{
    const std::vector<uint8_t> good = BuildFloorAndWall(2).iws;
    const size_t firstLength = 8 + 16 + 4; // magic, version, header, the section's two tags
    // The three values cover a negative length, one that would overflow 32-bit arithmetic when
    // added to a position, and one just too long: the whole block's size cannot fit behind the
    // bytes already read.
    for (int32_t length : {-1, int32_t(0x7FFFFFFF), int32_t(good.size())})
    {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + firstLength, &length, 4);
        EXPECT_EQ(ReadIws(bytes), nullptr) << length;
    }
    // Counts in range but indices past them: a form factor naming entry 999.
    std::vector<uint8_t> core = BuildFloorAndWall(2).rsc;
    // Byte 100: magic and version (8), header (48), the section's tags and length (8), then nine
    // 4-byte values, one more than the 8 entries of a two-cell system. Changing the fixture's cell
    // count or the header moves this offset.
    const size_t pairs = 8 + 48 + 8 + (8 + 1) * 4;
    const uint32_t entry = 999;
    std::memcpy(core.data() + pairs, &entry, 4);
    EXPECT_EQ(ReadRsc(core), nullptr);
}

TEST(GIKitReadersTest, PrecomputedImageSurvivesItsContainer)
{
    MemoryGeoStream stream(BuildFloorAndWall(3).rgb);
    Geo::GeoRGBXTexture* image = Geo::GeoRGBXTexture::Create();
    ASSERT_TRUE(image->Load(stream, -1));
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 6);
    // In an image 3 wide, index 5 is the last pixel of the second row.
    EXPECT_EQ(image->GetPixels()[5], 0xFF808080u);
    std::vector<uint8_t> cut = BuildFloorAndWall(3).rgb;
    // One missing byte must fail the load, and the failure must also drop the pixels of the
    // earlier successful load, so that no stale image remains.
    cut.resize(cut.size() - 1);
    MemoryGeoStream short_(cut);
    EXPECT_FALSE(image->Load(short_, -1));
    EXPECT_EQ(image->GetPixels(), nullptr);
    image->Release();
}

TEST(GIKitFalloffTest, TableFallsFromFullAtTheLightToNothingAtRange)
{
    float table[16];
    InitialiseFalloffTable(table);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 0.0f);
    EXPECT_FLOAT_EQ(SampleFalloffTable(table, 0.0f), 1.0f);
    EXPECT_EQ(SampleFalloffTable(table, 1.0f), 0.0f);
    // Starts above any expected value so that the first comparison passes. The steps of 0.05 give
    // more samples than the table has entries, so values between entries are checked too; equal
    // neighbours are allowed.
    float previous = 2.0f;
    for (float x = 0.0f; x < 1.0f; x += 0.05f)
    {
        const float value = SampleFalloffTable(table, x);
        EXPECT_LE(value, previous) << x;
        previous = value;
    }
}

namespace
{
// Output texels of a system the test reads back.
class CapturingSystem : public CpuSystem
{
public:
    CapturingSystem() : CpuSystem(0) {}
    // One byte vector for each output index. They live in the system, so a test must copy them
    // before the manager that holds the system goes away.
    std::vector<uint8_t> pixels[2];
    int32_t width = 0;

protected:
    IGpuTexture* CreateOutputTexture(int32_t index, int32_t kind, int32_t w, int32_t h) override;
};

// Presents a vector as an always writable texture. The begin and end calls have nothing to do and
// nothing is ever pending, because the solver writes straight into ordinary memory.
class VectorUpdater : public IGpuTextureUpdater
{
public:
    VectorUpdater(std::vector<uint8_t>& pixels, int32_t pitch, int32_t kind)
        : m_Pixels(pixels), m_Pitch(pitch), m_Kind(kind)
    {
    }
    // Deletes itself, so it must come from new; CreateOutputTexture does that.
    void Release() override { delete this; }
    void* GetPixels() override { return m_Pixels.data(); }
    int32_t GetRowPitch() const override { return m_Pitch; }
    int32_t GetPendingCount() const override { return 0; }
    bool IsWritable() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void BeginCommit() override {}
    void EndCommit() override {}
    bool IsKind(int32_t kind) const override { return kind == m_Kind; }

private:
    // A reference to the vector, not to its storage: GetPixels asks for the address each time and
    // so stays right if the vector is assigned again.
    std::vector<uint8_t>& m_Pixels;
    int32_t m_Pitch;
    int32_t m_Kind;
};

class VectorTexture : public IGpuTexture
{
public:
    explicit VectorTexture(VectorUpdater* updater) : m_Updater(updater) {}
    void Release() override
    {
        // The texture owns its updater and has to release it before its own members are gone.
        m_Updater->Release();
        delete this;
    }
    IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    VectorUpdater* m_Updater;
};

IGpuTexture* CapturingSystem::CreateOutputTexture(int32_t index, int32_t kind, int32_t w, int32_t h)
{
    width = w;
    // Four bytes a texel whatever the kind, cleared to zero. An 8 by 16 output takes 512 bytes,
    // with a row pitch of 32.
    pixels[index].assign(size_t(w) * size_t(h) * 4, 0);
    return new VectorTexture(new VectorUpdater(pixels[index], w * 4, kind));
}

class CapturingManager : public MultithreadCpuUpdateManager
{
public:
    using MultithreadCpuUpdateManager::MultithreadCpuUpdateManager;
    // Makes every system of this manager a CapturingSystem, which the static_cast in SolvedFixture
    // relies on.
    BaseSystem* CreateSystem() override { return Geo::GeoNew<CapturingSystem>("CapturingSystem"); }
};

// A thread group of plain threads, started for each solve.
class PlainThreadGroup : public IThreadGroup
{
public:
    explicit PlainThreadGroup(int32_t count) : m_Count(count) {}
    // Does nothing, because the test keeps the group on its stack.
    void Release() override {}
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    int32_t GetThreadCount() const override { return m_Count; }
    // Expects one task for each of the m_Count threads. Every thread copies its task and takes
    // jobs until ExecuteWorkerJob returns false. All are joined before the return, so the caller
    // may count on the work being finished.
    void Execute(ThreadGroupTask* tasks) override
    {
        std::vector<std::thread> threads;
        for (int32_t i = 0; i < m_Count; ++i)
            threads.emplace_back(
                [task = tasks[i]]
                {
                    while (ExecuteWorkerJob(task.m_Worker, task.m_WorkerIndex))
                    {
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
    }
    int starts = 0, stops = 0;

private:
    int32_t m_Count;
};

// The fixture system loaded into a manager, lit by a point light next to the
// wall, with a uniform albedo.
struct SolvedFixture
{
    GIFixtureBlocks blocks;
    InputWorkspace* workspace = nullptr;
    RadSystemCore* core = nullptr;
    VisibilityData* visibility = nullptr;
    ClusterAlbedoWorkspaceMaterialData* materials = nullptr;
    std::vector<uint8_t> output0, output1;

    // built: the blocks of that many cells when they are at hand already.
    SolvedFixture(uint8_t albedo, IThreadGroup* group, int32_t cells = 8, bool threaded = false,
                  const GIFixtureBlocks* built = nullptr)
        : blocks(built != nullptr ? *built : BuildFloorAndWall(cells))
    {
        workspace = ReadIws(blocks.iws);
        core = ReadRsc(blocks.rsc);
        visibility = ReadVis(blocks.vis);
        materials = ReadCaw(blocks.caw);
        UpdateManagerProperties properties;
        properties.m_UseWorkerThread = threaded ? 1 : 0;
        properties.m_ThreadGroup = group;
        // The manager lives only inside this constructor. The system pointer is useless
        // afterwards, which is why the outputs are copied into members at the end.
        CapturingManager manager(properties, 0);
        CapturingSystem* system =
            static_cast<CapturingSystem*>(manager.AllocateSystem(core, workspace, visibility, 1));
        EXPECT_NE(system, nullptr);
        EXPECT_TRUE(manager.AddSystem(system));

        std::vector<uint8_t> image(size_t(blocks.m_AlbedoWidth) * size_t(blocks.m_AlbedoHeight) * 4, albedo);
        // The kit states the size of each buffer and the caller supplies the memory. The order
        // matters: Create prepares a buffer, Convert fills it from the image, and End completes it
        // with the material data.
        std::vector<uint8_t> albedoBuffer(GetAlbedoBufferSize(workspace)),
            emissive(GetEmissiveBufferSize(workspace));
        std::vector<uint8_t> dynamic(GetDynamicMaterialWorkspaceSize(materials));
        CreateAlbedoBuffer(workspace, albedoBuffer.data());
        CreateEmissiveBuffer(workspace, emissive.data());
        CreateDynamicMaterialWorkspace(materials, dynamic.data());
        EXPECT_TRUE(ConvertAlbedoImage(workspace, image.data(), blocks.m_AlbedoWidth * 4,
                                       blocks.m_AlbedoWidth, blocks.m_AlbedoHeight, albedoBuffer.data()));
        EXPECT_TRUE(EndAlbedoBuffer(albedoBuffer.data(), dynamic.data(), materials));
        EXPECT_TRUE(EndEmissiveBuffer(emissive.data(), dynamic.data(), materials));
        SystemAlbedoData albedoData;
        // Only pointers travel in the command, so the vectors behind them must stay alive until
        // the commands have been flushed.
        albedoData.m_AlbedoBuffer = albedoBuffer.data();
        albedoData.m_EmissiveBuffer = emissive.data();
        manager.GetWorker()->EnqueueCommand(SetParameterCommand<BaseSystem, SystemAlbedoData>(
            blocks.m_SystemGuid, &BaseSystem::SetAlbedoData, albedoData));
        // The system is told which environment to use by GUID, and UpdateEnvironment supplies the
        // cube under that same GUID. Were they to differ, the system would not be pointed at this
        // light.
        const Geo::GeoGuid environment{0, 8};
        manager.GetWorker()->EnqueueCommand(SetParameterCommand<BaseSystem, Geo::GeoGuid>(
            blocks.m_SystemGuid, &BaseSystem::SetEnvironmentGuid, environment));
        // Six faces of 8 by 8 texels with four floats each, all equal, so the environment has no
        // preferred direction.
        std::vector<float> cube(8 * 8 * 6 * 4, 0.05f);
        manager.UpdateEnvironment(environment, 8, cube.data());

        PointLight light;
        // For 8 cells the light sits at (4, 1, 0.5) with range 8: over the middle column and half
        // a cell from the edge where z is 0.
        light.m_Position[0] = cells * 0.5f;
        light.m_Position[1] = 1.0f;
        light.m_Position[2] = 0.5f;
        light.m_Position[3] = 1.0f;
        light.m_Colour[0] = light.m_Colour[1] = light.m_Colour[2] = 4.0f;
        light.m_Range = float(cells);
        light.m_Guid = Geo::GeoGuid{7, 7};
        manager.GetWorker()->EnqueueCommand(UpdateLightCommandGeneric<PointLight>(light));
        manager.Update();
        // With threaded set, commands run on a worker thread, so the outputs may be copied only
        // after this flush.
        manager.FlushCommands();
        output0 = system->pixels[0];
        output1 = system->pixels[1];
        width = system->width;
    }
    ~SolvedFixture()
    {
        ReleaseInputWorkspace(workspace);
        ReleaseRadSystemCore(core);
        ReleaseVisibilityData(visibility);
        ReleaseClusterAlbedoWorkspaceMaterialData(materials);
    }

    // Output 0 at floor texel (x, z), RGBM decoded with the realtime decode
    // values (range 5, linear).
    float FloorRed(int32_t x, int32_t z) const
    {
        // Colour is red times alpha times the range of 5: red 255 with alpha 51 gives 1 * 5 * 0.2
        // = 1. With a width of 8, texel (4, 7) starts at byte (7 * 8 + 4) * 4 = 240.
        const uint8_t* texel = output0.data() + (size_t(z) * size_t(width) + size_t(x)) * 4;
        return float(texel[0]) / 255.0f * 5.0f * float(texel[3]) / 255.0f;
    }
    int32_t width = 0;
};
} // namespace

TEST(GIKitSolveTest, FloorNearTheLitWallIsBrighterThanFarFloor)
{
    SolvedFixture fixture(200, nullptr);
    // Both texels lie in the light's own column, so only the distance from the wall differs.
    const float near = fixture.FloorRed(4, 0);
    const float far = fixture.FloorRed(4, 7);
    EXPECT_GT(near, far);
    EXPECT_GT(far, 0.0f); // the environment still reaches it
}

TEST(GIKitSolveTest, BlackAlbedoLeavesOnlyTheEnvironment)
{
    // The point light still shines here, but black surfaces bounce nothing. What remains is the
    // even environment, hence the exact comparison across all 64 floor texels.
    SolvedFixture fixture(0, nullptr);
    const float first = fixture.FloorRed(0, 0);
    EXPECT_GT(first, 0.0f);
    for (int32_t z = 0; z < 8; ++z)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(fixture.FloorRed(x, z), first) << x << "," << z;
}

TEST(GIKitSolveTest, ThreadGroupWritesTheSameBytesAsTheImmediateSolve)
{
    // A system of several solve blocks, so that the threads share the sweep.
    // Both solves read one build of its blocks: building them took the most
    // of the test's time under the sanitizers.
    const GIFixtureBlocks built = BuildFloorAndWall(24);
    SolvedFixture immediate(200, nullptr, 24, false, &built);
    PlainThreadGroup group(4);
    {
        SolvedFixture spread(200, &group, 24, true, &built);
        // Bytes are compared, not approximate colours: the way jobs fall to the four threads must
        // not change any result.
        EXPECT_EQ(spread.output0, immediate.output0);
        EXPECT_EQ(spread.output1, immediate.output1);
    }
    // One start and one stop cover the whole life of the manager.
    EXPECT_EQ(group.starts, 1);
    EXPECT_EQ(group.stops, 1);
}

TEST(GIKitSolveTest, MismatchedBlocksGiveNoSystemAndRemovalFreesAnUnaddedOne)
{
    const GIFixtureBlocks small = BuildFloorAndWall(2), large = BuildFloorAndWall(3);
    InputWorkspace* workspace = ReadIws(small.iws);
    RadSystemCore* core = ReadRsc(large.rsc);
    RadSystemCore* matching = ReadRsc(small.rsc);
    UpdateManagerProperties properties;
    properties.m_UseWorkerThread = 0;
    MultithreadCpuUpdateManager manager(properties, 0);
    // The core has 18 entries and the workspace 8, so the pair does not belong together and is
    // refused.
    EXPECT_EQ(manager.AllocateSystem(core, workspace, nullptr, 1), nullptr);
    BaseSystem* system = manager.AllocateSystem(matching, workspace, nullptr, 1);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(manager.AllocateSystem(matching, workspace, nullptr, 1), nullptr); // one system a GUID
    manager.RemoveSystem(small.m_SystemGuid, 0); // frees it: the sanitizer run sees no leak
    // Once removed, the GUID is free again and the same blocks can be used for a new system.
    EXPECT_NE(manager.AllocateSystem(matching, workspace, nullptr, 1), nullptr);
    ReleaseInputWorkspace(workspace);
    ReleaseRadSystemCore(core);
    ReleaseRadSystemCore(matching);
}

TEST(GIKitSolveTest, ProbesGatherTheSkyAndTheLitWall)
{
    const GIFixtureBlocks blocks = BuildFloorAndWall(8);
    InputWorkspace* workspace = ReadIws(blocks.iws);
    RadSystemCore* core = ReadRsc(blocks.rsc);
    RadProbeSetCore* probeCore = ReadRpc(blocks.rpc);
    ASSERT_NE(probeCore, nullptr);
    UpdateManagerProperties properties;
    properties.m_UseWorkerThread = 0;
    MultithreadCpuUpdateManager manager(properties, 0);
    BaseSystem* system = manager.AllocateSystem(core, workspace, nullptr, 1);
    ASSERT_TRUE(manager.AddSystem(system));
    // Each probe takes 27 floats, 9 coefficients for each of 3 colours. The fill of -1 makes a
    // value that was never written fail the checks for positive light below.
    std::vector<float> coefficients(size_t(GetProbeCount(probeCore)) * 27, -1.0f);
    EXPECT_EQ(manager.AllocateProbeSet(probeCore, 0, nullptr, 4, coefficients.data()),
              nullptr); // 9 coefficients only
    BaseProbeSet* probes = manager.AllocateProbeSet(probeCore, 0, nullptr, 9, coefficients.data());
    ASSERT_TRUE(manager.AddProbeSet(probes));
    EXPECT_FALSE(manager.AddProbeSet(probes)); // one probe set a GUID

    // Only emission lights the scene: the wall glows, the floor does not.
    std::vector<uint8_t> emissive(GetEmissiveBufferSize(workspace));
    CreateEmissiveBuffer(workspace, emissive.data());
    std::vector<uint8_t> image(size_t(blocks.m_AlbedoWidth) * size_t(blocks.m_AlbedoHeight) * 4, 0);
    // The image holds the floor in its first half and the wall in its second, so here rows 8 to 15
    // become white.
    for (int32_t y = blocks.m_AlbedoHeight / 2; y < blocks.m_AlbedoHeight; ++y)
        std::memset(image.data() + size_t(y) * size_t(blocks.m_AlbedoWidth) * 4, 255,
                    size_t(blocks.m_AlbedoWidth) * 4);
    ASSERT_TRUE(ConvertEmissiveImage(workspace, image.data(), blocks.m_AlbedoWidth * 4, blocks.m_AlbedoWidth,
                                     blocks.m_AlbedoHeight, 1.0f, emissive.data()));
    SystemAlbedoData albedo;
    albedo.m_EmissiveBuffer = emissive.data();
    manager.GetWorker()->EnqueueCommand(SetParameterCommand<BaseSystem, SystemAlbedoData>(
        blocks.m_SystemGuid, &BaseSystem::SetAlbedoData, albedo));
    // With the worker thread switched off, the coefficients can be read as soon as Update returns,
    // without a flush.
    manager.Update();

    // Probe 0 hangs by the wall, probe 2 far from it; both see the wall's
    // light as a positive constant term, the near one more.
    EXPECT_GT(coefficients[0], 0.0f);
    // Index 54 is the first coefficient of probe 2, as each probe before it takes 27 floats.
    EXPECT_GT(coefficients[0], coefficients[2 * 27]);
    EXPECT_GT(coefficients[2 * 27], 0.0f);
    // The probe set goes first, since it was allocated from probeCore, which is released below.
    manager.RemoveProbeSet(blocks.m_ProbeSetGuid, 0);
    ReleaseInputWorkspace(workspace);
    ReleaseRadSystemCore(core);
    ReleaseRadProbeSetCore(probeCore);
}
