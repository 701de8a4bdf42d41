// Feeds arbitrary bytes as the stored data of one texture: the first byte
// picks the class (2-D, cube, volume), the byte order of the file and the
// device's non-power-of-two support; the rest are the object's bytes under
// the class's own layout. A texture that reads is repaired, uploaded to a
// recording device (scaled and padded copies included), read by pixel and
// written back.

#include <cstdarg>
#include <cstdint>
#include <vector>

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

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}

// Reads into a texture through its own transfer, without the class registry.
template <class T> class TextureTarget : public SerializedObjectTarget
{
public:
    explicit TextureTarget(T& texture) : m_Texture(texture) {}
    int32_t GetClassID() const override { return T::kClassID; }
    const char* GetClassName() const override { return T::GetClassStringStatic(); }
    void GenerateTypeTree(TypeTree& tree, uint32_t) override
    {
        SerializedFileWriter::BuildValueTypeTree(m_Texture, T::GetClassStringStatic(), tree);
    }
    void Reset() override { m_Texture.Reset(); }
    void ReadNative(BinaryReadTransfer& transfer) override { m_Texture.Transfer(transfer); }
    void ReadSwapped(SwappedReadTransfer& transfer) override { m_Texture.Transfer(transfer); }
    void ReadTolerant(TolerantReadTransfer& transfer) override { m_Texture.Transfer(transfer); }

private:
    T& m_Texture;
};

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
    T layout(kMemBaseObject, kCreateObjectFromNonMainThread);
    TypeTree tree;
    SerializedFileWriter::BuildValueTypeTree(layout, T::GetClassStringStatic(), tree);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(data, data + size);
    SerializedFileWriter::Settings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    writer.AddObject(1, T::kClassID, tree, bytes);
    dynamic_array<uint8_t> file(kMemSerialization);
    if (!writer.Write(file))
        return;
    int32_t result = 0;
    SerializedFile* opened = OpenSerializedFileFromMemory(file.data(), file.size(), 0, result, 256);
    if (opened == nullptr)
        return;
    T texture(kMemBaseObject, kCreateObjectFromNonMainThread);
    TextureTarget<T> target(texture);
    bool clean = opened->ReadObject(1, true, 1, nullptr, nullptr, target);
    opened->Release();
    if (!clean)
        return;
    texture.CheckConsistency();
    Exercise(texture);
    dynamic_array<uint8_t> written(kMemSerialization);
    MemoryCacheWriter cache(written);
    BinaryWriteTransfer writeBack;
    writeBack.SetupWrite(cache);
    texture.Transfer(writeBack);
    writeBack.EndWriting();
    texture.ReleaseOnMainThread();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingGfxDevice* device = []
    {
        SetConsoleOutputHook(&Quiet);
        RegisterAllowedTypeConversions();
        RecordingGfxDevice* recording = new RecordingGfxDevice();
        recording->SetLogging(false);
        SetCurrentGfxDevice(recording);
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
