// Feeds arbitrary bytes as the stored data of one of the asset classes of
// shading: the first byte picks the class (shader, material, script mapper,
// render texture, or with bit 3 a shader-variant collection) and the byte order; the rest are the object's
// bytes under the class's own layout. An object that reads is loaded (a shader's program records are fetched
// by index, a render texture is created on the recording device) and written back.

#include <cstdarg>
#include <cstdint>

#include "fuzz/support/QuietRecordingDevice.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderVariantCollection.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/serializedfile/StoredBytesReader.h"

namespace
{
void Exercise(Shader& shader)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    for (int index = 0; index < 8; ++index)
        shader.GetSubProgramData(index, data, size);
}

void Exercise(Material& material)
{
    material.OnLoaded(0);
}

void Exercise(ScriptMapper& mapper)
{
    mapper.FindShader(EngineString("Legacy Shaders/Diffuse"));
}

void Exercise(RenderTexture& texture)
{
    texture.OnLoaded(0);
    if (texture.GetWidth() <= 2048 && texture.GetHeight() <= 2048)
        texture.Create();
    texture.Release();
}

void Exercise(ShaderVariantCollection& collection)
{
    collection.WarmUp();
}

template <class T> void Feed(bool bigEndian, const uint8_t* data, size_t size)
{
    FeedStoredObject<T>(bigEndian, data, size, [](T& object) { Exercise(object); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingGfxDevice* device = []
    {
        RecordingGfxDevice* recording = InstallQuietRecordingDevice();
        GetGraphicsCapabilities().hasRenderToTexture = true;
        GetGraphicsCapabilities().maxRenderTextureSize = 2048;
        GetGraphicsCapabilities().supportsRenderTextureFormat[0] = 1;
        return recording;
    }();
    (void)device;
    if (size == 0)
        return 0;
    const bool bigEndian = (data[0] & 4) != 0;
    if ((data[0] & 8) != 0)
    {
        Feed<ShaderVariantCollection>(bigEndian, data + 1, size - 1);
        return 0;
    }
    switch (data[0] & 3)
    {
    case 0:
        Feed<Shader>(bigEndian, data + 1, size - 1);
        break;
    case 1:
        Feed<Material>(bigEndian, data + 1, size - 1);
        break;
    case 2:
        Feed<ScriptMapper>(bigEndian, data + 1, size - 1);
        break;
    default:
        Feed<RenderTexture>(bigEndian, data + 1, size - 1);
        break;
    }
    return 0;
}
