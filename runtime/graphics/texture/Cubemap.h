#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/texture/Texture2D.h"

// A cube texture: six square power-of-two faces, stored as the six images of
// one SharedTextureData and uploaded through the device's cube upload. It
// always samples clamped. Everything else is Texture2D behaviour; image
// indices 0-5 select a face in the pixel operations.
class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D, 89)
    DECLARE_OBJECT_SERIALIZE()
public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);
    ~Cubemap() override;

    TextureDimension GetDimension() const override { return kTexDimCube; }
    // The image count is ignored: a cube map has six.
    bool InitTexture(int width, int height, TextureFormat format, uint32_t flags, int imageCount,
                     int mipCount, intptr_t nativeTexture) override;
    void UploadTexture(bool forceCreate) override;
    void FillAsyncUploadRequest(TextureStreamRequest& request) override;
    void RebuildMipMap() override;

    // The textures the faces were made from (six null entries when new).
    dynamic_array<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

protected:
    int GetStoredImageCount() const override { return 6; }

private:
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}
