/*
 * Backs shader tests with an in-memory lookup and a recording device. Constructing a lookup
 * installs it globally, and its destructor puts the previous one back, so nested instances must
 * end in reverse order. Shaders added to it are parsed from text and own the resulting form and
 * tree, while lookups and scheduled requests are only recorded for tests to inspect.
 */
#include "tests/shaders/tintforge/MapShaderLookup.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderConversion.h"

namespace tintforge_test
{
TestShader::TestShader(std::string shaderName, bool isPersistent, int32_t id)
    : name(std::move(shaderName)), persistent(isPersistent), instanceID(id)
{
}

TestShader::~TestShader()
{
    Destroy();
}

void TestShader::Destroy()
{
    TavroDelete(form, kMemShader);
    // Nulling both pointers matters because this runs before every parse and again from the
    // destructor, which must not free the same objects twice.
    form = nullptr;
    Tintforge::DestroyParserShader(tree);
    tree = nullptr;
}

Tintforge::ParsedShader* TestShader::Parse(const std::string& text, int rendererKind)
{
    Destroy();
    form = Tintforge::ParseAndBuildShader(text.data(), text.size(), this, false, tree, errors, rendererKind,
                                          this);
    if (form != nullptr)
        form->SelectSubShaders();
    return form;
}

bool TestShader::GetSubProgramData(int index, const uint8_t*& data, size_t& size) const
{
    data = nullptr;
    size = 0;
    if (blob.size() < 4 || index < 0)
        return false;
    uint32_t count = 0;
    std::memcpy(&count, blob.data(), 4);
    // The blob holds a 32-bit count, then one 8-byte offset and size pair per program. Index 1 has
    // its pair at byte 12, so the blob needs at least 20 bytes.
    if (uint32_t(index) >= count || 4 + 8 * size_t(index) + 8 > blob.size())
        return false;
    uint32_t entry[2];
    std::memcpy(entry, blob.data() + 4 + 8 * size_t(index), 8);
    // Offsets count from the start of the blob, not from the end of the table.
    if (size_t(entry[0]) + entry[1] > blob.size())
        return false;
    data = blob.data() + entry[0];
    size = entry[1];
    return true;
}

MapShaderLookup::MapShaderLookup() : m_Previous(GetShaderLookup())
{
    SetShaderLookup(this);
}

MapShaderLookup::~MapShaderLookup()
{
    SetShaderLookup(m_Previous);
    // Shaders that share passes with others may go in any order: passes are
    // counted.
    shaders.clear();
}

TestShader& MapShaderLookup::Add(const std::string& name, const std::string& text, int rendererKind)
{
    auto shader = std::make_unique<TestShader>(name, true, int32_t(100 + shaders.size()));
    TestShader& added = *shader;
    // Stored before parsing, so a lookup of this name during the parse already finds it. Reusing a
    // name destroys the earlier shader and leaves references to it dangling.
    shaders[name] = std::move(shader);
    if (!text.empty())
        added.Parse(text, rendererKind);
    return added;
}

ShaderObject* MapShaderLookup::FindShaderDependency(const char* name, void*, bool)
{
    // Misses are recorded too, in call order and with repeats.
    lookedUp.emplace_back(name);
    auto it = shaders.find(name);
    return it != shaders.end() ? it->second.get() : nullptr;
}

void MapShaderLookup::ClearDependencies(void*)
{
    ++dependencyClears;
}

void MapShaderLookup::ScheduleSwitchToErrorShader(ShaderObject* shader)
{
    // A null shader is logged as 0.
    switched.push_back(shader != nullptr ? shader->GetShaderInstanceID() : 0);
}

void MapShaderLookup::ScheduleSubShaderRevalidation(ShaderObject* shader)
{
    revalidated.push_back(shader != nullptr ? shader->GetShaderInstanceID() : 0);
}

TintforgeDevice::TintforgeDevice(GfxDeviceRenderer renderer)
    // No real device of its own before: the current one stood in for it.
    : m_PreviousReal(GetRealGfxDevice() != CurrentGfxDevice() ? GetRealGfxDevice() : nullptr),
      m_Device(renderer), m_Current(&m_Device)
{
    Caps().hasBlendColorFactors = true;
    Caps().hasBlendSubtract = true;
    Caps().hasSeparateAlphaBlend = true;
    Caps().hasBlendMinMax = true;
    SetRealGfxDevice(&m_Device);
}

TintforgeDevice::~TintforgeDevice()
{
    // Runs while the device member is still alive, since members are destroyed after this body.
    SetRealGfxDevice(m_PreviousReal);
}
} // namespace tintforge_test
