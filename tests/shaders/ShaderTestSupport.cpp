/*
 * The device is made current only after its capabilities are filled in, and stops being current
 * before it is deleted.
 */
#include "tests/shaders/ShaderTestSupport.h"

#include "runtime/gfxdevice/TextureFormatTypes.h"

ShaderTestDevice::ShaderTestDevice()
{
    Caps().npotSupport = 2;
    Caps().maxTextureSize = 4096;
    Caps().has3DTextures = true;
    Caps().supportsTextureFormat[kTexFormatTwoBytePixel] = 1;
    m_Device = new RecordingGfxDevice();
    m_Current = new ScopedCurrentGfxDevice(m_Device);
}

ShaderTestDevice::~ShaderTestDevice()
{
    delete m_Current;
    delete m_Device;
}
