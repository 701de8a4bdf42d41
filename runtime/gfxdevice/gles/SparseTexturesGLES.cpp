/*
 * Creates sparse textures and fills them tile by tile, keeping each one's size, tile size, tail
 * level and format in a process-wide map. An entry is added only once the storage has been
 * created, and uploads depend on it: for a texture without an entry they return before any GL
 * work. The map has no lock.
 */
#include "runtime/gfxdevice/gles/SparseTexturesGLES.h"

#include <algorithm>
#include <map>

#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

namespace
{
using Registry = std::map<TextureID, SparseTextureInfoGLES, std::less<TextureID>,
                          LabelAllocator<std::pair<const TextureID, SparseTextureInfoGLES>, kMemGfxDevice>>;

Registry& SparseRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

uint64_t CreateSparseTextureGLES(GfxDeviceGLES& device, TextureID texture, int width, int height,
                                 uint32_t format, int mipCount)
{
    // The old entry goes first, so that a failed re-creation cannot leave stale tile sizes for
    // later uploads to use.
    SparseRegistry().erase(texture);
    TextureRecordGLES* record = device.FindOrCreateTextureRecord(texture, kTexDim2D, true);
    device.BindTextureUnit(0, record->name, kTexDim2D, 4);
    int tileWidth = 1, tileHeight = 1, tail = 0;
    if (!device.GetCallLayer().CreateSparseTexture(kTexDim2D, format, mipCount, width, height, &tileWidth,
                                                   &tileHeight, &tail))
        return uint64_t(1) | (uint64_t(1) << 32);
    SparseRegistry()[texture] = SparseTextureInfoGLES{width, height, tileWidth, tileHeight, tail, format};
    return uint64_t(uint32_t(tileWidth)) | (uint64_t(uint32_t(tileHeight)) << 32);
}

void UploadSparseTextureTileGLES(GfxDeviceGLES& device, TextureID texture, int tileX, int tileY, int mip,
                                 const uint8_t* data)
{
    Registry::const_iterator found = SparseRegistry().find(texture);
    if (found == SparseRegistry().end())
        return;
    const SparseTextureInfoGLES& info = found->second;
    TextureRecordGLES* record = device.FindOrCreateTextureRecord(texture, kTexDim2D, true);
    device.BindTextureUnit(0, record->name, kTexDim2D, 4);
    if (mip >= info.tailLevel)
        return;
    CallLayerGLES& layer = device.GetCallLayer();
    // Tile indices become texel offsets: tile (2, 1) of 128 x 128 tiles starts at (256, 128).
    int x = tileX * info.tileWidth, y = tileY * info.tileHeight;
    // The page is committed before the upload, because texels written to an uncommitted page are
    // not kept.
    layer.CommitTexturePage(kTexDim2D, mip, x, y, 0, info.tileWidth, info.tileHeight, 1, data != nullptr);
    if (data == nullptr)
        return;
    // A level smaller than a tile commits a whole page but sends only its own texels: a 256-wide
    // texture is 64 wide at mip 2, so 64 columns go into a 128-wide tile.
    int width = std::min(info.tileWidth, std::max(info.width >> mip, 1));
    int height = std::min(info.tileHeight, std::max(info.height >> mip, 1));
    size_t bytes = size_t(width) * size_t(height) * layer.Tables().GetFormatDesc(info.format).size;
    layer.UploadTextureSubImage(record->name, kTexDim2D, info.format, mip, x, y, 0, width, height, 1, bytes,
                                data);
}

bool ForgetSparseTextureGLES(TextureID texture)
{
    return SparseRegistry().erase(texture) != 0;
}

void ClearSparseTexturesGLES()
{
    SparseRegistry().clear();
}
