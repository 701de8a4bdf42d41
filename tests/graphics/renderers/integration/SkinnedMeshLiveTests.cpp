#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/PlayerSettings.h"
#include "tests/graphics/renderers/SkinnedStripFixture.h"
#include "tests/support/gfx/LiveDevice.h"

// Skinned renderers on real OpenGL ES (Mesa llvmpipe through headless EGL):
// the frame's skinning of a bent strip by the CPU jobs and by transform
// feedback, read back from the renderer's own vertex buffer.
namespace
{
// What the device's buffer holds, read back through GL.
std::vector<float> ReadBack(LiveDevice& live, VertexBuffer* buffer, size_t floats)
{
    std::vector<float> out(floats, -99.0f);
    DataBufferGLES* data = static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer();
    if (data == nullptr)
        return out;
    CallLayerGLES& layer = live.device->GetCallLayer();
    const void* mapped =
        layer.MapBufferRange(data->GetName(), data->GetBindTarget(), 0, floats * 4, GL_MAP_READ_BIT);
    if (mapped != nullptr)
        std::memcpy(out.data(), mapped, floats * 4);
    layer.UnmapBuffer(data->GetName(), data->GetBindTarget());
    return out;
}

// Skins the strip in the frame's batch with GPU skinning on or off.
std::vector<float> SkinInTheFramesBatch(LiveDevice& live, bool gpu, bool& skinnedOnDevice)
{
    PlayerSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    settings.gpuSkinning = gpu;
    SetManagerPtrInTable(kManagerPlayerSettings, &settings);
    BentStrip strip;
    strip.renderer->OnLoaded(0); // the pose buffer comes from the device
    strip.renderer->BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    skinnedOnDevice = strip.renderer->GetPendingSkinHandle() == 0;
    strip.renderer->FinishPendingSkin();
    std::vector<float> out =
        ReadBack(live, strip.renderer->GetSkinnedVertexBuffer(), kSkinnedStripVertexCount * 6);
    strip.renderer->BecameInvisible();
    SetManagerPtrInTable(kManagerPlayerSettings, nullptr);
    return out;
}
} // namespace

TEST(SkinnedMeshLive, ABentStripReadsBackAlikeFromTheCPUAndTheGPU)
{
    LiveDevice live(HeadlessGLES::Options(), true);
    ASSERT_LIVE(live);
    ASSERT_TRUE(GetGraphicsCapabilities().hasGPUSkinning) << "llvmpipe has transform feedback";
    bool onDevice = true;
    std::vector<float> cpu = SkinInTheFramesBatch(live, false, onDevice);
    EXPECT_FALSE(onDevice);
    ExpectBentStrip(cpu, 1e-5f);
    std::vector<float> gpu = SkinInTheFramesBatch(live, true, onDevice);
    EXPECT_TRUE(onDevice);
    ExpectBentStrip(gpu, 1e-5f);
    for (size_t i = 0; i < cpu.size(); ++i)
        EXPECT_NEAR(gpu[i], cpu[i], 1e-5f) << "float " << i;
}
