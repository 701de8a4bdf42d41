#include "platform-ios/LowerResBlitTexture.h"

#include "runtime/gfxdevice/GfxDevice.h"

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

void LowerResBlitTexture::ReleaseOnMainThread()
{
    // The identifier only ever named another surface's texture: the device
    // forgets the binding, it owns nothing to free.
    if (GfxDevice* device = GetTextureDevice(); device != nullptr && m_TexID != 0)
        device->UnregisterNativeTexture(m_TexID);
    Texture::ReleaseOnMainThread();
}

void LowerResBlitTexture::SetSourceSize(int width, int height, float verticalSign)
{
    m_DataWidth = width;
    m_DataHeight = height;
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? verticalSign / float(height) : verticalSign;
}
