/*
 * Turns tag texts into small integer ids through one lazily created registry, and interprets two
 * kinds of tag value: light modes and render queues. Every access goes through Registry(), which
 * builds the map with its built-in tags if static initialization has not done so yet. Ids hold
 * until CleanupTagRegistry; a registry created after that starts again with the built-in tags
 * alone.
 */
#include "runtime/shaders/tintforge/ShaderTags.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/strings/StringUtilities.h"

namespace Tintforge
{
namespace
{
struct TextICompare
{
    bool operator()(const EngineString& a, const EngineString& b) const
    {
        return StrICompare(a.c_str(), b.c_str()) < 0;
    }
};
using TagRegistry =
    std::map<EngineString, int, TextICompare, LabelAllocator<std::pair<const EngineString, int>, kMemShader>>;

TagRegistry* g_TagRegistry = nullptr;

// The order must match BuiltinTagID, because an id is just the count of tags registered before it.
// Two texts that differ only in case would share an id and shift all later ones.
constexpr const char* kBuiltinTags[kBuiltinTagCount] = {
    "LIGHTMODE",       "SHADOWCASTER",  "SHADOWCOLLECTOR", "Vertex",         "VertexLM",
    "VertexLMRGBM",    "true",          "QUEUE",           "REQUIREOPTIONS", "FORCENOSHADOWCASTING",
    "IGNOREPROJECTOR", "SHADOWSUPPORT",
};

struct NamedQueue
{
    const char* name;
    int queue;
};
constexpr NamedQueue kNamedQueues[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

TagRegistry& Registry()
{
    if (g_TagRegistry == nullptr)
        InitializeTagRegistry();
    return *g_TagRegistry;
}

void InitTags(void*)
{
    InitializeTagRegistry();
}
void CleanupTags(void*)
{
    CleanupTagRegistry();
}
StaticInitAndCleanupRegistration g_TagRegistration(InitTags, CleanupTags, 0);
} // namespace

// The row number is the light-mode index that FindLightMode returns, so the rows must follow the
// LightMode enum.
const LightModeInfo kLightModes[kLightModeCount] = {
    {"ALWAYS", kRenderPathNone},
    {"VERTEX", 0},
    {"VERTEXLM", 1},
    {"VERTEXLMRGBM", 1},
    {"FORWARDBASE", 2},
    {"FORWARDADD", 2},
    {"PREPASSBASE", 3},
    {"PREPASSFINAL", 3},
    {"SHADOWCASTER", kRenderPathNone},
    {"SHADOWCOLLECTOR", kRenderPathNone},
    {"DEFERRED", 4},
    {"META", kRenderPathNone},
};

void InitializeTagRegistry()
{
    if (g_TagRegistry != nullptr)
        return;
    // The pointer is set before the loop because GetTagID calls Registry(), which would otherwise
    // start the initialization again.
    g_TagRegistry = TavroNew<TagRegistry>(kMemShader);
    for (const char* text : kBuiltinTags)
        GetTagID(text);
}

void CleanupTagRegistry()
{
    TavroDelete(g_TagRegistry, kMemShader);
    g_TagRegistry = nullptr;
}

int GetTagID(const char* text)
{
    TagRegistry& registry = Registry();
    EngineString key(text);
    auto found = registry.find(key);
    if (found != registry.end())
        return found->second;
    // Entries are never removed singly, so the size is always the next free id.
    int id = int(registry.size());
    registry.emplace(std::move(key), id);
    return id;
}

EngineString GetTagName(int id)
{
    // The map is ordered by text, so finding an id takes a walk over all entries.
    for (const auto& [text, tagID] : Registry())
        if (tagID == id)
            return text;
    return EngineString("<unknown tag>");
}

int FindLightMode(const char* text)
{
    for (int i = 0; i < kLightModeCount; ++i)
        if (StrICompare(text, kLightModes[i].name) == 0)
            return i;
    return -1;
}

bool ParseRenderQueue(const char* text, int& queue)
{
    EngineString upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const NamedQueue& named : kNamedQueues)
    {
        size_t nameLength = std::strlen(named.name);
        if (upper.size() < nameLength || upper.compare(0, nameLength, named.name) != 0)
            continue;
        if (upper.size() == nameLength)
        {
            queue = named.queue;
            return true;
        }
        // "Transparent+10" leaves "+10" here and gives 3000 + 10 = 3010. Text after the digits is
        // ignored.
        const char* rest = upper.c_str() + nameLength;
        char* end = nullptr;
        errno = 0;
        long offset = std::strtol(rest, &end, 10);
        // No number follows the name, as in "GeometryFoo"; no other name can match either, so the
        // result is false.
        if (end == rest)
            continue;
        // An offset beyond the int range stays at its limit.
        long long sum = (long long)named.queue + offset;
        if (sum > INT32_MAX)
            sum = INT32_MAX;
        if (sum < INT32_MIN)
            sum = INT32_MIN;
        queue = int(sum);
        return true;
    }
    return false;
}
} // namespace Tintforge
