#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "tests/support/ScopedColorSpace.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

// A recording device as the current one, on capabilities a test can change
// (volume textures and 16-bit single-channel textures unless it says otherwise).
class ShaderTestDevice
{
public:
    ShaderTestDevice();
    ~ShaderTestDevice();
    ShaderTestDevice(const ShaderTestDevice&) = delete;
    ShaderTestDevice& operator=(const ShaderTestDevice&) = delete;

    GraphicsCapabilities& Caps() { return m_Caps.Get(); }
    RecordingGfxDevice& Device() { return *m_Device; }

private:
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice* m_Device;
    ScopedCurrentGfxDevice* m_Current;
};

// The identifier of a property name.
inline int32_t PropertyID(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}
