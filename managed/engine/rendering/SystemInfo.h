#pragma once
// TavroEngine.SystemInfo: facts about the device (system, processor, memory,
// graphics device and its capabilities, model, unique identifier). Memory,
// model and identifier are read once and then cached by the engine.
#include <cstdint>

#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{

class SystemInfo final : public pravik::Object
{
    PRAVIK_OBJECT(SystemInfo, pravik::Object)
public:
    static System::String* get_operatingSystem();
    static System::String* get_processorType();
    // Megabytes.
    static int32_t get_systemMemorySize();
    // The engine's renderer type.
    static int32_t get_graphicsDeviceType();
    static int32_t get_graphicsShaderLevel();
    static bool get_supportsRenderTextures();
    static bool get_supportsImageEffects();
    static bool get_supportsComputeShaders();
    // A render-texture format value (0 to 21); any other raises ArgumentException.
    static bool SupportsRenderTextureFormat(int32_t format);
    static System::String* get_deviceUniqueIdentifier();
    static System::String* get_deviceModel();
};

} // namespace TavroEngine
