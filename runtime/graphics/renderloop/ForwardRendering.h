#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/graphics/renderloop/ForwardPassSort.h"
#include "runtime/graphics/renderloop/RenderObject.h"

class DrawBatcher;
class ShaderPropertySheet;
namespace Tintforge
{
class ParsedShader;
class SubShader;
} // namespace Tintforge

// The forward and vertex-lit loop's build step: each render object's
// subshader and usable passes, as pass entries the sort orders.

// Per-object flags of the build.
enum ForwardObjectFlags : uint8_t
{
    kForwardLightmapped = 1,
    kForwardVertexLit = 2,
};

// The options a pass may require (bit 0: soft vegetation).
inline constexpr uint32_t kForwardOptionSoftVegetation = 1;

// Whether a pass takes part: its required options must be available; then
// vertex-lit objects take ALWAYS, VERTEX (unlit by lightmaps), VERTEXLM
// (lightmapped, RGBM not usable) and VERTEXLMRGBM (lightmapped, RGBM usable);
// the others ALWAYS, FORWARDBASE and FORWARDADD (only with an additional
// pixel light).
bool IsForwardPassUsable(uint32_t availableOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmUsable, bool vertexLit, bool hasAdditionalPixelLights);

// The subshader an object draws with (-1: none): the shader's forward
// subshader unless vertex-lit is forced or it has none, else its vertex-lit
// subshader for lightmapped or unlit objects (setting kForwardVertexLit).
int ChooseForwardSubShader(const Tintforge::ParsedShader& shader, bool vertexLitForced, uint8_t& objectFlags);

// What the build reads of the culling results' light lists: they are written
// by a job, whose fence the build waits on before the first read.
class ForwardLightLists
{
public:
    virtual ~ForwardLightLists() = default;
    // The fence of the job that fills the lists (empty when none runs).
    virtual JobHandle GetFence() const = 0;
    // Additional pixel lights the object's light block gets.
    virtual int GetAdditionalPixelLightCount(int objectIndex) const = 0;
    // The parsed form of the object's shader (null: the object draws nothing).
    virtual const Tintforge::ParsedShader* GetShaderForm(const RenderObject& object) const;
};

struct ForwardBuildSettings
{
    uint32_t availableOptions = 0;
    bool rgbmUsable = false;
    bool vertexLitForced = false; // rendering path 0
};

// One object's subshader and pass entries.
void AppendForwardObjectPasses(int objectIndex, RenderObject& object, const Tintforge::ParsedShader& form,
                               const ForwardBuildSettings& settings, bool hasAdditionalPixelLights,
                               dynamic_array<ForwardPassEntry>& entries);

// Chooses every object's subshader (written back into the object, bit 15
// kept) and appends one entry per usable pass, in pass order: bit 24 on the
// first, bit 25 when the object has two or more. Waits for the light lists'
// fence first.
void BuildForwardPassEntries(RenderObject* objects, int count, const ForwardBuildSettings& settings,
                             ForwardLightLists& lights, dynamic_array<ForwardPassEntry>& entries);

// The 27 L2 spherical-harmonics floats (9 per channel, red first) as the
// seven "tavro_SHA*", "tavro_SHB*" and "tavro_SHC" vectors.
void SetSHParameters(ShaderPropertySheet& sheet, const float coefficients[27]);
// The same on a batcher, whose queued draws are flushed first.
void SetSHParameters(DrawBatcher& batcher, const float coefficients[27]);
