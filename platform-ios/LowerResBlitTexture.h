#pragma once

#include "runtime/graphics/texture/Texture.h"

// The texture through which the present step draws the engine's back buffer
// onto a display's system buffer when the game renders at another size: it
// owns no pixels of its own; the present step binds its identifier to the
// back buffer's texture each time and gives it that texture's size. The
// screen manager keeps the one instance (hidden, never saved or unloaded).
class LowerResBlitTexture final : public Texture
{
public:
    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);

    void ReleaseOnMainThread() override;
    TextureDimension GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageReference&, BlitMode, bool, int) const override { return false; }

    // The source's size; its texel size is 1/width and verticalSign/height
    // (the Metal surfaces are read upside down).
    void SetSourceSize(int width, int height, float verticalSign);

private:
    int32_t m_DataWidth = 0;
    int32_t m_DataHeight = 0;
};
