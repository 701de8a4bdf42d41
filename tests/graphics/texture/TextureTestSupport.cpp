#include "tests/graphics/texture/TextureTestSupport.h"

#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tools/serializedfile/MemorySerializedFile.h"

TextureTestDevice::TextureTestDevice()
{
    Caps().npotSupport = 2;
    Caps().maxTextureSize = 4096;
    Caps().has3DTextures = true;
    m_Device = new RecordingGfxDevice();
    m_Current = new ScopedCurrentGfxDevice(m_Device);
}

TextureTestDevice::~TextureTestDevice()
{
    delete m_Current;
    delete m_Device;
}

std::vector<std::string> TextureTestDevice::Arguments(const std::string& name) const
{
    std::vector<std::string> arguments;
    for (const RecordingGfxDevice::Call& call : m_Device->Calls())
        if (call.name == name)
            arguments.push_back(call.arguments);
    return arguments;
}

bool ReadObjectFromFile(const uint8_t* bytes, size_t size, Object& object)
{
    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
    if (file == nullptr)
        return false;
    bool clean = file->ReadObject(1, true, 1, nullptr, nullptr, object);
    file->Release();
    return clean;
}

std::vector<uint8_t> PixelBytes(const Texture2D& texture)
{
    SharedTextureData* data = texture.GetTextureData();
    if (data == nullptr || !data->HasBytes())
        return {};
    return std::vector<uint8_t>(data->GetData(), data->GetData() + data->GetDataSize());
}

void FillPattern(Texture2D& texture, uint8_t seed)
{
    SharedTextureData* data = texture.GetTextureData();
    ASSERT_TRUE(data != nullptr && data->HasBytes());
    for (int64_t i = 0; i < data->GetDataSize(); ++i)
        data->GetData()[i] = uint8_t(seed + i * 7);
}
