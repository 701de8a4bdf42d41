/*
 * Answers questions about the device by passing each static call to its engine binding and
 * returning the result unchanged. Nothing is converted, checked or cached in these wrappers, so
 * any caching or argument checking happens on the engine's side. The method table and class
 * definition make the same functions visible to the runtime.
 */
#include "managed/engine/rendering/SystemInfo.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
using System::String;

// None of the property bindings takes an argument, as the class has no instances to pass. The
// return type must agree with the engine's: a string pointer, a 32-bit integer or a bool.
Binding<String*()> s_OperatingSystem("TavroEngine.SystemInfo::get_operatingSystem()");
Binding<String*()> s_ProcessorType("TavroEngine.SystemInfo::get_processorType()");
Binding<int32_t()> s_SystemMemorySize("TavroEngine.SystemInfo::get_systemMemorySize()");
// Comes back as a plain number, so callers compare integers rather than enum members.
Binding<int32_t()> s_GraphicsDeviceType("TavroEngine.SystemInfo::get_graphicsDeviceType()");
Binding<int32_t()> s_GraphicsShaderLevel("TavroEngine.SystemInfo::get_graphicsShaderLevel()");
Binding<bool()> s_SupportsRenderTextures("TavroEngine.SystemInfo::get_supportsRenderTextures()");
Binding<bool()> s_SupportsImageEffects("TavroEngine.SystemInfo::get_supportsImageEffects()");
Binding<bool()> s_SupportsComputeShaders("TavroEngine.SystemInfo::get_supportsComputeShaders()");
// The text names the enum type the engine method declares, while the C++ side passes its value as
// a 32-bit integer. The text has to keep the enum's name to denote the same method.
Binding<bool(int32_t)> s_SupportsRenderTextureFormat(
    "TavroEngine.SystemInfo::SupportsRenderTextureFormat(TavroEngine.RenderTextureFormat)");
Binding<String*()> s_DeviceUniqueIdentifier("TavroEngine.SystemInfo::get_deviceUniqueIdentifier()");
Binding<String*()> s_DeviceModel("TavroEngine.SystemInfo::get_deviceModel()");

// Properties carry the accessor flags; SupportsRenderTextureFormat takes an argument and is
// registered as an ordinary static method.
pravik::MethodInfo kSystemInfoMethods[] = {
    PRAVIK_METHOD(SystemInfo, get_operatingSystem, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, get_processorType, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, get_systemMemorySize, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, get_graphicsDeviceType, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, get_graphicsShaderLevel, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, get_supportsRenderTextures, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, get_supportsImageEffects, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, get_supportsComputeShaders, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, SupportsRenderTextureFormat, kStaticMethod),
    PRAVIK_METHOD(SystemInfo, get_deviceUniqueIdentifier, kStaticAccessor),
    PRAVIK_METHOD(SystemInfo, get_deviceModel, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(SystemInfo, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "SystemInfo",
                                 .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                 .methods = kSystemInfoMethods});

String* SystemInfo::get_operatingSystem()
{
    return s_OperatingSystem();
}

String* SystemInfo::get_processorType()
{
    return s_ProcessorType();
}

int32_t SystemInfo::get_systemMemorySize()
{
    return s_SystemMemorySize();
}

int32_t SystemInfo::get_graphicsDeviceType()
{
    return s_GraphicsDeviceType();
}

int32_t SystemInfo::get_graphicsShaderLevel()
{
    return s_GraphicsShaderLevel();
}

bool SystemInfo::get_supportsRenderTextures()
{
    return s_SupportsRenderTextures();
}

bool SystemInfo::get_supportsImageEffects()
{
    return s_SupportsImageEffects();
}

bool SystemInfo::get_supportsComputeShaders()
{
    return s_SupportsComputeShaders();
}

// Hands the number on unchecked, so a value outside the accepted range is dealt with by the engine
// call and not here.
bool SystemInfo::SupportsRenderTextureFormat(int32_t format)
{
    return s_SupportsRenderTextureFormat(format);
}

String* SystemInfo::get_deviceUniqueIdentifier()
{
    return s_DeviceUniqueIdentifier();
}

String* SystemInfo::get_deviceModel()
{
    return s_DeviceModel();
}

} // namespace TavroEngine
