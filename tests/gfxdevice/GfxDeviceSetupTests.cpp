#include <gtest/gtest.h>

#include <pthread.h>
#include <set>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/gfxdevice/GfxDevicePlatform.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
int g_SelectedApi = 0;
int g_PhysicalMemory = 0;
int g_BackBufferActivations = 0;
int g_BeforeCreation = 0;
GfxDeviceRenderer g_CreatedFor = kGfxRendererNull;

// Registered as the creator for each renderer type, so the type it is passed shows what the setup
// code chose. The fixture deletes the device with the same memory label, kMemGfxDevice.
GfxDevice* CreateRecordingDevice(GfxDeviceRenderer renderer)
{
    g_CreatedFor = renderer;
    return TavroNew<RecordingGfxDevice>(kMemGfxDevice, renderer);
}

// The shell's choice and the back buffer's activations, as a test sets them.
class TestPlatform : public IGfxDevicePlatform
{
public:
    // Read at the time of the call, so a test can change the choice after SetUp has installed the
    // platform.
    int SelectedRenderingApi() override { return g_SelectedApi; }
    int PhysicalMemoryMB() override { return g_PhysicalMemory; }
};
class TestResources : public IGfxDeviceTextures
{
public:
    void SetBackBufferActive() override { ++g_BackBufferActivations; }
};

// Device creation with the shell's choice, the creators and the seams of a test.
class GfxDeviceCreation : public testing::Test
{
protected:
    // The variables outlive each test, so they are cleared first; otherwise counts from an earlier
    // test would add up.
    void SetUp() override
    {
        g_SelectedApi = 0;
        g_PhysicalMemory = 0;
        g_BackBufferActivations = 0;
        g_BeforeCreation = 0;
        g_CreatedFor = kGfxRendererNull;
        // The setup code is given the addresses of fixture members, so TearDown has to clear them
        // before the fixture is destroyed.
        SetGfxDevicePlatform(&m_Platform);
        SetGfxDeviceTextures(&m_Resources);
        for (GfxDeviceRenderer type :
             {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
            RegisterGfxDeviceCreator(type, &CreateRecordingDevice);
        GlobalCallbacks::Get().beforeGfxDeviceCreation.Register(&CountBeforeCreation);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().beforeGfxDeviceCreation.Unregister(&CountBeforeCreation);
        for (GfxDeviceRenderer type :
             {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
            UnregisterGfxDeviceCreator(type);
        SetGfxDevicePlatform(nullptr);
        SetGfxDeviceTextures(nullptr);
        // Fetched before the reset because the pointer is needed after it. Whatever is current
        // here gets deleted, so a test that made a stack device current must put back a heap
        // device or null before it returns.
        GfxDevice* device = CurrentGfxDevice();
        ResetGfxDeviceSetup();
        TavroDelete(device, kMemGfxDevice);
    }
    // Static, because the callback list takes a plain function.
    static void CountBeforeCreation() { ++g_BeforeCreation; }
    ScopedGraphicsCaps m_Caps;
    TestPlatform m_Platform;
    TestResources m_Resources;
};
} // namespace

TEST(GfxDeviceRenderer, RenderingApiMapsToRendererType)
{
    EXPECT_EQ(GetRendererForRenderingApi(2), kGfxRendererOpenGLES20);
    EXPECT_EQ(GetRendererForRenderingApi(3), kGfxRendererOpenGLES3x);
    EXPECT_EQ(GetRendererForRenderingApi(4), kGfxRendererMetal);
    // Values on both sides of the known range, negative ones included, give the null renderer
    // instead of an error.
    for (int other : {0, 1, 5, -1})
        EXPECT_EQ(GetRendererForRenderingApi(other), kGfxRendererNull);
}

TEST_F(GfxDeviceCreation, MakesTheDeviceCurrentAndPreparesTheTables)
{
    g_SelectedApi = 3;
    g_PhysicalMemory = 300;
    GraphicsCapabilities& caps = m_Caps.Get();
    // These capabilities are turned on so that the small memory size is left as the reason for
    // deferred shading being off.
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = caps.hasNativeDepthTextureCube = caps.hasStencil = true;
    caps.supportsRenderTextureFormat[kRTFormatDepth] = 1;
    // Starts as true, so the check further down proves that creation cleared it.
    caps.hasPrePassLighting = true;

    GfxDevice* device = CreateGfxDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(g_CreatedFor, kGfxRendererOpenGLES3x);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(CurrentGfxDevice(), device);
    EXPECT_EQ(CurrentGfxDeviceUnchecked(), device);
    EXPECT_TRUE(GfxDeviceExists());
    EXPECT_EQ(g_BeforeCreation, 1);
    EXPECT_EQ(g_BackBufferActivations, 1);
    EXPECT_FALSE(caps.hasDeferredShading); // 300 MB is too little
    EXPECT_FALSE(caps.hasPrePassLighting);
    EXPECT_TRUE(TextureIDMapExists());
    // A new map starts with 32 buckets, the same number below which it never shrinks.
    EXPECT_EQ(TextureIDMapBucketCount(), 32u);
}

TEST_F(GfxDeviceCreation, FlagKeepsTheCurrentDevice)
{
    g_SelectedApi = 2;
    RecordingGfxDevice previous;
    SetCurrentGfxDevice(&previous);
    // With the flag, the new device is handed to the caller alone, and the one that was current
    // stays so.
    GfxDevice* device = CreateGfxDevice(kGfxCreateKeepCurrentDevice);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(g_CreatedFor, kGfxRendererOpenGLES20);
    EXPECT_EQ(CurrentGfxDevice(), &previous);
    // Hands the new device to TearDown for deletion, and keeps the setup code from pointing at the
    // local device once this function returns.
    SetCurrentGfxDevice(device);
}

TEST_F(GfxDeviceCreation, FailsWithoutAnApiOrACreator)
{
    for (int api : {0, 1, 7})
    {
        g_SelectedApi = api;
        EXPECT_EQ(CreateGfxDevice(0), nullptr) << api;
    }
    // Metal has no creator until its device exists.
    g_SelectedApi = 4;
    EXPECT_EQ(CreateGfxDevice(0), nullptr);
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererNull), nullptr);
    EXPECT_FALSE(GfxDeviceExists());
    EXPECT_FALSE(TextureIDMapExists());
    // Three attempts in the loop and one for Metal. The callback therefore runs even when creation
    // fails, while the direct CreateRealGfxDevice call adds nothing.
    EXPECT_EQ(g_BeforeCreation, 4);
}

namespace
{
// Asks the question from a fresh thread. The join comes before the read, so the answer is complete
// and the local variable outlives the thread that writes it.
bool IsRealGfxDeviceThreadOnAnotherThread()
{
    bool answer = false;
    pthread_t thread;
    pthread_create(
        &thread, nullptr,
        [](void* result) -> void*
        {
            *static_cast<bool*>(result) = IsRealGfxDeviceThread();
            return nullptr;
        },
        &answer);
    pthread_join(thread, nullptr);
    return answer;
}
} // namespace

TEST_F(GfxDeviceCreation, RealDeviceAccessorsFallBackToTheCurrentDevice)
{
    RecordingGfxDevice current;
    SetCurrentGfxDevice(&current);
    EXPECT_EQ(GetRealGfxDevice(), &current);
    EXPECT_EQ(GetUncheckedRealGfxDevice(), &current);
    // With no real device set there is no owning thread, and every thread asked gets true.
    EXPECT_TRUE(IsRealGfxDeviceThreadOnAnotherThread());
    EXPECT_TRUE(IsRealGfxDeviceThread());

    GfxDevice* real = TavroNew<RecordingGfxDevice>(kMemGfxDevice);
    // Setting a real device ties it to the calling thread: the same question now gives true here
    // and false elsewhere.
    SetRealGfxDevice(real);
    EXPECT_EQ(GetRealGfxDevice(), real);
    EXPECT_TRUE(IsRealGfxDeviceThread());
    EXPECT_FALSE(IsRealGfxDeviceThreadOnAnotherThread());
    // Destroys the device allocated above, so the test must not delete it as well; the accessors
    // fall back to the current device again.
    DestroyRealGfxDevice();
    EXPECT_EQ(GetRealGfxDevice(), &current);
    // The current device is a local, and TearDown would otherwise try to delete it.
    SetCurrentGfxDevice(nullptr);
}

TEST(GfxDeviceTables, TextureMapAcceptsAnyKeyButTheReservedOnes)
{
    CreateTextureIDMap();
    TextureIDMapInsert(11, 100);
    TextureIDMapInsert(11, 200); // replaces
    TextureIDMapInsert(0, 5);
    TextureIDMapInsert(-3, 6);
    TextureIDMapInsert(-1, 7);
    TextureIDMapInsert(-2, 8);
    // The entries are 11, 0 and -3. The second insertion of 11 replaced the first, and the
    // reserved keys -1 and -2 were ignored.
    EXPECT_EQ(TextureIDMapSize(), 3u);
    EXPECT_EQ(TextureIDMapFind(11), 200);
    EXPECT_EQ(TextureIDMapFind(0), 5);
    EXPECT_EQ(TextureIDMapFind(-3), 6);
    // A missing key gives 0, which cannot be told apart from a stored 0.
    EXPECT_EQ(TextureIDMapFind(-1), 0);
    EXPECT_EQ(TextureIDMapFind(12), 0);

    // Growth above half full, shrinking below a fifth, never under 32 buckets.
    for (TextureID id = 100; id < 116; ++id)
        TextureIDMapInsert(id, id);
    // 3 + 16 = 19 entries are more than half of 32, so the table doubled.
    EXPECT_EQ(TextureIDMapBucketCount(), 64u);
    for (TextureID id = 100; id < 116; ++id)
        TextureIDMapErase(id);
    TextureIDMapErase(0);
    TextureIDMapErase(-3);
    TextureIDMapInsert(500, 1);
    // Only 11 and 500 remain, and 2 is below a fifth of 64, so the table is back at its minimum.
    EXPECT_EQ(TextureIDMapBucketCount(), 32u);
    DestroyTextureIDMap();
    // Looking up without a table gives 0, just as a missing key does.
    EXPECT_EQ(TextureIDMapFind(11), 0);
}

TEST(GfxDeviceTables, SurfaceRegistryKeepsTheLatestRenderTexture)
{
    CreateRenderSurfaceRegistry();
    RenderSurfaceBase surfaces[2] = {};
    // Invented addresses that serve as distinct values. The registry may store and compare them
    // but must not read through them.
    RenderTexture* first = reinterpret_cast<RenderTexture*>(uintptr_t(0x1000));
    RenderTexture* second = reinterpret_cast<RenderTexture*>(uintptr_t(0x2000));
    RegisterRenderSurface(&surfaces[0], first);
    RegisterRenderSurface(&surfaces[0], second);
    // A null surface is ignored, as the size of 1 below confirms.
    RegisterRenderSurface(nullptr, first);
    EXPECT_EQ(RenderSurfaceRegistrySize(), 1u);
    EXPECT_EQ(FindRenderTextureForSurface(&surfaces[0]), second);
    EXPECT_EQ(FindRenderTextureForSurface(&surfaces[1]), nullptr);
    // Removing a surface that was never registered leaves the others alone.
    UnregisterRenderSurface(&surfaces[1]);
    EXPECT_EQ(RenderSurfaceRegistrySize(), 1u);
    UnregisterRenderSurface(&surfaces[0]);
    EXPECT_EQ(RenderSurfaceRegistrySize(), 0u);
    DestroyRenderSurfaceRegistry();
}

TEST(GfxDeviceTables, NativeTexturesGoThroughTheTextureMap)
{
    // The device keeps native texture names in this global map, so it has to exist before the
    // first registration.
    CreateTextureIDMap();
    RecordingGfxDevice device;
    TextureID id = device.CreateTextureID();
    device.RegisterNativeTexture(id, 0x55, kTexDim2D);
    EXPECT_EQ(TextureIDMapFind(id), 0x55);
    device.RegisterNativeTexture(id, 0x66, kTexDim2D);
    EXPECT_EQ(TextureIDMapFind(id), 0x66);
    device.UnregisterNativeTexture(id);
    EXPECT_EQ(TextureIDMapFind(id), 0);
    DestroyTextureIDMap();
}

TEST(GfxDeviceTables, IdentifiersAreUniqueAcrossThreads)
{
    constexpr int kPerThread = 1000;
    struct Work
    {
        // Each thread fills an array of its own, so the identifier counter is the one thing they
        // share.
        TextureID ids[kPerThread];
    } work[4];
    pthread_t threads[4];
    for (int t = 0; t < 4; ++t)
        pthread_create(
            &threads[t], nullptr,
            [](void* data) -> void*
            {
                Work* w = static_cast<Work*>(data);
                for (TextureID& id : w->ids)
                    id = NextTextureID();
                return nullptr;
            },
            &work[t]);
    for (pthread_t& thread : threads)
        pthread_join(thread, nullptr);
    std::set<TextureID> seen;
    for (const Work& w : work)
        seen.insert(w.ids, w.ids + kPerThread);
    // A set drops duplicates, so it reaches 4000 only if no identifier was handed out twice.
    EXPECT_EQ(seen.size(), 4u * kPerThread);
}
