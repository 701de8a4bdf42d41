#pragma once

#include <cstdint>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/persistence/serialize/StreamingInfo.h"

// A 2-D texture as a file stores it, every field free: fixtures write
// layouts the class no longer writes (version 1) and headers that do not
// hold together, through the engine's own transfers.
struct StoredTexture2D
{
    int32_t version = 2;
    EngineString name = "stored";
    int32_t width = 4;
    int32_t height = 4;
    int32_t imageSize = 64;
    int32_t format = 4;
    int32_t mipCount = 1; // version 2
    bool mipMap = false;  // version 1
    bool isReadable = true;
    bool readAllowed = true;
    int32_t imageCount = 1;
    int32_t dimension = 2;
    GLTextureSettings settings;
    int32_t usageMode = 0;
    int32_t colorSpace = 0;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64, 0x5A);
    StreamingInfo stream;

    static const char* GetTypeString() { return "Texture2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width", 0x10);
        transfer.Transfer(height, "m_Height", 0x10);
        transfer.Transfer(imageSize, "m_CompleteImageSize", 0x10);
        transfer.Transfer(format, "m_TextureFormat", 0x01);
        if (version == 1)
            transfer.Transfer(mipMap, "m_MipMap", 0x10);
        else
            transfer.Transfer(mipCount, "m_MipCount", 0x10);
        transfer.Transfer(isReadable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed", 0x10);
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", 0x10);
        transfer.Transfer(dimension, "m_TextureDimension", 0x01);
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(usageMode, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        uint32_t count = uint32_t(pixels.size());
        transfer.TransferTypeless(&count, "image data", 0x01);
        transfer.TransferTypelessData(count, pixels.data());
        transfer.Transfer(stream, "m_StreamData");
    }
};
