#pragma once

#include <map>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"

// Tag names and values of subshaders and passes, as small integers from one
// process-wide registry that compares texts without regard to ASCII case and
// keeps the spelling it met first. Also the light-mode vocabulary of passes
// and the named render queues.
namespace Tintforge
{
// Ids that the registry hands out first, in this order.
enum BuiltinTagID : int
{
    kTagLightMode = 0,            // "LIGHTMODE"
    kTagShadowCaster = 1,         // "SHADOWCASTER"
    kTagShadowCollector = 2,      // "SHADOWCOLLECTOR"
    kTagVertex = 3,               // "Vertex"
    kTagVertexLM = 4,             // "VertexLM"
    kTagVertexLMRGBM = 5,         // "VertexLMRGBM"
    kTagTrue = 6,                 // "true"
    kTagQueue = 7,                // "QUEUE"
    kTagRequireOptions = 8,       // "REQUIREOPTIONS"
    kTagForceNoShadowCasting = 9, // "FORCENOSHADOWCASTING"
    kTagIgnoreProjector = 10,     // "IGNOREPROJECTOR"
    kTagShadowSupport = 11,       // "SHADOWSUPPORT"
    kBuiltinTagCount = 12,
};

// Tag-name id to tag-value id; a later value for a name replaces the earlier.
using TagMap = std::map<int, int, std::less<int>, LabelAllocator<std::pair<const int, int>, kMemShader>>;

// The id of a tag text, registering it when new.
int GetTagID(const char* text);
// The registered text of an id; "<unknown tag>" when no text has it.
EngineString GetTagName(int id);
// Creates the registry with its built-in tags (once), and destroys it.
void InitializeTagRegistry();
void CleanupTagRegistry();

// Light modes of passes by index, and the render path each serves (0 vertex,
// 1 vertex lightmapped, 2 forward, 3 pre-pass, 4 deferred, 5 none).
enum LightMode : int
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeDeferred = 10,
    kLightModeMeta = 11,
    kLightModeCount = 12,
};
constexpr int kRenderPathNone = 5;
// Light modes that put their path into a subshader's render-path mask.
constexpr int kRenderPathLightModeBits = 0x4FE;

struct LightModeInfo
{
    const char* name;
    int renderPath;
};
extern const LightModeInfo kLightModes[kLightModeCount];

// The light-mode index of a tag value (ASCII case ignored), or -1.
int FindLightMode(const char* text);

// A render queue from a tag value: a queue name ("Background", "Geometry",
// "AlphaTest", "Transparent", "Overlay", any case) optionally followed by a
// signed offset. False (queue unchanged) when the text names no queue.
bool ParseRenderQueue(const char* text, int& queue);
} // namespace Tintforge
