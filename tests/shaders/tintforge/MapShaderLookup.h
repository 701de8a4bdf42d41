#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/shaders/ShaderLookup.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace Tintforge
{
class ParsedShader;
struct ParserShader;
} // namespace Tintforge

// The shader lookup of the tests: shaders by name in a map, each parsed from
// its text through the parse driver with itself as the shader object, and the
// schedules recorded.
namespace tintforge_test
{
class TestShader : public ShaderObject
{
public:
    explicit TestShader(std::string name, bool persistent = true, int32_t instanceID = 7);
    ~TestShader() override;

    // Parses the text into the runtime form (replacing an earlier one); the
    // form is null when the shader is rejected.
    Tintforge::ParsedShader* Parse(const std::string& text, int rendererKind = 17);

    const char* GetShaderName() const override { return name.c_str(); }
    int32_t GetShaderInstanceID() const override { return instanceID; }
    bool IsPersistentShader() const override { return persistent; }
    bool GetSubProgramData(int index, const uint8_t*& data, size_t& size) const override;
    Tintforge::ParsedShader* GetParsedShader() const override { return form; }

    std::string name;
    bool persistent;
    int32_t instanceID;
    std::vector<uint8_t> blob; // the indexed program blob
    ShaderErrors errors;
    Tintforge::ParsedShader* form = nullptr;
    Tintforge::ParserShader* tree = nullptr;

private:
    void Destroy();
};

// Installed while it lives.
class MapShaderLookup : public ShaderLookup
{
public:
    MapShaderLookup();
    ~MapShaderLookup() override;

    // A shader the lookup owns and finds under `name`.
    TestShader& Add(const std::string& name, const std::string& text, int rendererKind = 17);

    ShaderObject* FindShaderDependency(const char* name, void* dependencies, bool baked) override;
    void ClearDependencies(void* dependencies) override;
    ShaderObject* GetErrorShader() override { return errorShader; }
    void ScheduleSwitchToErrorShader(ShaderObject* shader) override;
    void ScheduleSubShaderRevalidation(ShaderObject* shader) override;

    std::map<std::string, std::unique_ptr<TestShader>> shaders;
    TestShader* errorShader = nullptr;
    std::vector<int32_t> switched;
    std::vector<int32_t> revalidated;
    std::vector<std::string> lookedUp;
    int dependencyClears = 0;

private:
    ShaderLookup* m_Previous;
};

// A recording device as the current and the real device, with capabilities
// a test may change: the null renderer unless given.
class TintforgeDevice
{
public:
    explicit TintforgeDevice(GfxDeviceRenderer renderer = kGfxRendererNull);
    ~TintforgeDevice();
    TintforgeDevice(const TintforgeDevice&) = delete;
    TintforgeDevice& operator=(const TintforgeDevice&) = delete;

    GraphicsCapabilities& Caps() { return m_Caps.Get(); }
    RecordingGfxDevice& Device() { return m_Device; }

private:
    // Read before this device becomes the current one: the real device falls
    // back to the current one, so read afterwards it would be this device and
    // be left dangling once it is gone.
    GfxDevice* m_PreviousReal;
    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current;
};
} // namespace tintforge_test
