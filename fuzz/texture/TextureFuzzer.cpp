// Feeds arbitrary bytes as the stored data of one texture: the first byte
// picks the class (2-D, cube, volume), the byte order of the file and the
// device's non-power-of-two support; the rest are the object's bytes under
// the class's own layout. A texture that reads is repaired, uploaded to a
// recording device (scaled and padded copies included), read by pixel and
// written back.

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "fuzz/support/QuietRecordingDevice.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/Texture3D.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SerializedFileWriter.h"
#include "tools/serializedfile/StoredBytesReader.h"

namespace
{
void Exercise(Texture2D& texture)
{
    texture.UploadTexture(true);
    std::vector<ColorRGBA> colors(64 * 64);
    texture.GetPixels32(0, colors.data(), int(colors.size()));
    texture.GetPixelBilinear(0, 0.3f, 0.7f);
    texture.RebuildMipMap();
}

void Exercise(Texture3D& texture)
{
    texture.Apply(true);
}

template <class T> void Feed(bool bigEndian, const uint8_t* data, size_t size)
{
    FeedStoredObject<T>(bigEndian, data, size,
                        [](T& texture)
                        {
                            texture.CheckConsistency();
                            Exercise(texture);
                        });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingGfxDevice* device = []
    {
        RecordingGfxDevice* recording = InstallQuietRecordingDevice();
        GetGraphicsCapabilities().maxTextureSize = 2048;
        GetGraphicsCapabilities().has3DTextures = true;
        return recording;
    }();
    (void)device;
    if (size == 0)
        return 0;
    GetGraphicsCapabilities().npotSupport = (data[0] >> 3) % 3;
    const bool bigEndian = (data[0] & 4) != 0;
    switch (data[0] & 3)
    {
    case 0:
    case 3:
        Feed<Texture2D>(bigEndian, data + 1, size - 1);
        break;
    case 1:
        Feed<Cubemap>(bigEndian, data + 1, size - 1);
        break;
    default:
        Feed<Texture3D>(bigEndian, data + 1, size - 1);
        break;
    }
    return 0;
}
