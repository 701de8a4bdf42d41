// Executes arbitrary bytes as a recorded rendering command buffer on a
// recording device, for a camera whose render loop holds real render
// textures in its built-in slots, so that target binding, blits, temporaries,
// property blocks and plug-in events all see the bytes. What one input leaves
// behind (temporaries, the bound target, global values, once-only messages)
// is cleared before the next.

#include <cstdint>
#include <cstring>

#include "fuzz/support/QuietRecordingDevice.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/RenderingCommandBuffer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShadersLibrary.h"

namespace
{
// Matches the log callback's signature and drops each message, so whatever the fuzzed commands log
// costs no output.
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

// Gives plug-in event commands a registered callback to reach; the event number is ignored.
void PluginEvent(int) {}

// The render loop asks nothing of its camera here.
class FuzzCamera final : public RenderLoopCamera
{
public:
    // Both matrices are the identity, so what a command derives from the camera is the same for
    // each input and a failing input can be replayed alone.
    const Matrix4x4f& GetWorldToCameraMatrix() const override { return Matrix4x4f::identity; }
    const Matrix4x4f& GetProjectionMatrix() const override { return Matrix4x4f::identity; }
    Vector3f GetCameraPosition() const override { return Vector3f(0, 0, 0); }
    RectInt GetPixelRectRounded() const override { return RectInt{0, 0, 64, 64}; }
    bool GetOrthographic() const override { return false; }
    int32_t GetTransparencySortMode() const override { return 0; }
    int32_t GetOpaqueSortMode() const override { return 0; }
    uint32_t GetClearFlags() const override { return 2; }
    int32_t GetTargetTextureID() const override { return 0; }
    void Clear(bool) override {}
    void RenderSkybox() override {}
    void SetupRenderWithFreshParams(PassApplyContext&, uint32_t) override {}
};

// Size and format are set before OnLoaded, so the texture is loaded with its final description.
// Nothing here deletes the result: the textures made in Start serve every later input.
RenderTexture* NewTexture(int width, int height, int format)
{
    auto* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(format);
    texture->OnLoaded(4);
    return texture;
}

// State shared by all inputs. The loop is created from a reference to loopCamera, so a Setting has
// to stay at one address; Start keeps it in a static and hands out a reference.
struct Setting
{
    FuzzCamera loopCamera;
    RenderLoop* loop = nullptr;
    CommandBufferCamera camera;
    RenderingCommandBuffer* buffer = nullptr;
};

Setting& Start()
{
    static Setting setting;
    // Installed ahead of StartEngine so that start-up messages are dropped too.
    SetLogMessageCallback(&QuietReport);
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(),
                                                     TextureStartUp(),     MeshStartUp(),  ShadersStartUp(),
                                                     RenderersStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    StartEngine(options);
    InstallQuietRecordingDevice();
    GraphicsCapabilities& caps = GetGraphicsCapabilities();
    caps.hasRenderToTexture = true;
    // Bounds the side of the render textures; the ones made below, at most a few dozen pixels
    // wide, have to fit within it.
    caps.maxRenderTextureSize = 256;
    caps.npotRenderTextureSupport = 2;
    caps.supportsRenderTextureFormat[kRTFormatColor] = 1;
    caps.supportsRenderTextureFormat[kRTFormatHalfColor] = 1;
    caps.supportsRenderTextureFormat[kRTFormatDefaultHDR] = 1;
    caps.supportsRenderTextureFormat[kRTFormatShadowMap] = 1;
    CreateRenderSurfaceRegistry();
    CreateRenderTextureTempPool();
    GetPluginRenderEventCallbacks().Register(&PluginEvent);
    setting.loop = RenderLoop::Create(setting.loopCamera);
    // Slots below 3 are not filled here. Each filled slot gets its own width: slot 3 is a 19x16
    // shadow map, slot 4 a 20x16 colour texture, so both formats can be met as sources.
    for (int slot = 3; slot < kRenderLoopTemporarySlotCount; ++slot)
        RenderLoop::SetTemporary(*setting.loop, slot,
                                 NewTexture(16 + slot, 16, slot == 3 ? kRTFormatShadowMap : kRTFormatColor));
    setting.camera.loop = setting.loop;
    setting.camera.currentTarget = NewTexture(32, 32, kRTFormatColor);
    setting.buffer = RenderingCommandBuffer::Create("Fuzzed");
    return setting;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first input pays for the whole start-up; later ones reuse the same engine, loop and
    // buffer.
    static Setting& setting = Start();
    // The size limits of the device keep the textures the bytes ask for small.
    dynamic_array<uint8_t>& commands = setting.buffer->GetCommands();
    // The buffer is reused, so its size must follow each input: 10 bytes after an input of 100
    // leave 10, with no tail of old commands. The bytes are indeterminate until the copy below
    // fills all of them.
    commands.resize_uninitialized(size);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(commands.data(), data, size);
    // A reference to shared state, not a copy, which is why the global properties have to be
    // cleared after the run.
    PassApplyContext& context = GetPassApplyContext();
    RenderingCommandBuffer::Execute(*setting.buffer, context, &setting.camera);

    // Temporaries are given back and the active target is unbound before the pool is collected, so
    // that neither still holds a pooled texture by then.
    RenderingCommandBuffer::ReleaseTemporaries(*setting.buffer);
    RenderTexture::SetActive(nullptr);
    context.globalProperties.Clear(false);
    GetRenderTextureTempPool()->CollectUnused(0);
    // Otherwise a message logged once for an earlier input would be skipped for this one, and the
    // path taken would depend on the inputs before it.
    ClearLogMessageOnceSet();
    return 0;
}
