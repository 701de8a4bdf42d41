#pragma once

#include <cstddef>
#include <cstdint>

// What the Tintforge compiler needs of the shader assets, as one small
// interface: the asset being built (its name, instance ID, whether it came
// from a file, its compiled-program blob and its runtime form), the lookup of
// other shaders by name (fallbacks, dependencies, UsePass), the error shader,
// and the two schedules a pass calls when its programs cannot be used. The
// shader asset installs it at start-up; tests install a map-backed one.
namespace Tintforge
{
class ParsedShader;
}

// One shader asset as the compiler sees it.
class ShaderObject
{
public:
    virtual ~ShaderObject() = default;

    // The shader's name for messages ("" when it has none yet).
    virtual const char* GetShaderName() const = 0;
    virtual int32_t GetShaderInstanceID() const = 0;
    // True for a shader loaded from a file, false for one made at run time.
    virtual bool IsPersistentShader() const = 0;
    // Record `index` of the compiled-program blob; false (null, 0) when the
    // blob has no such record.
    virtual bool GetSubProgramData(int index, const uint8_t*& data, size_t& size) const = 0;
    // The runtime form, or null while the shader has none.
    virtual Tintforge::ParsedShader* GetParsedShader() const = 0;
};

// The shader system: lookup by name and the pending-change lists.
class ShaderLookup
{
public:
    virtual ~ShaderLookup() = default;

    // The shader of a name, through the asset's dependency list (`dependencies`
    // is the asset's own list, handed back untouched; may be null) and the
    // baked flag that says whether that list is authoritative; null when none.
    // May parse the shader it finds; keeps the current shader name as it was.
    virtual ShaderObject* FindShaderDependency(const char* name, void* dependencies, bool baked) = 0;
    // Empties the asset's dependency list before a conversion that is not
    // baked (the lookups of the conversion fill it again).
    virtual void ClearDependencies(void* dependencies) = 0;
    // The built-in error shader, or null when it is missing.
    virtual ShaderObject* GetErrorShader() = 0;
    // Null shaders queue instance ID 0.
    virtual void ScheduleSwitchToErrorShader(ShaderObject* shader) = 0;
    virtual void ScheduleSubShaderRevalidation(ShaderObject* shader) = 0;
};

// The installed lookup; null until the shader system (or a test) installs one,
// and then every lookup finds nothing and schedules are dropped.
void SetShaderLookup(ShaderLookup* lookup);
ShaderLookup* GetShaderLookup();
