#include "runtime/persistence/blobs/ShaderKeywordMap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"

const char* const kBuiltinShaderKeywordNames[kBuiltinShaderKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_OFF",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "HDR_LIGHT_PREPASS_ON",
    "ENABLE_LOD_FADE",
    "TAVRO_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
    "ETC1_EXTERNAL_ALPHA",
};

namespace
{
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
// Keys are private copies under the shader label; the limit message lists
// them in this (byte-wise) order.
using KeywordTable = std::map<const char*, int32_t, NameLess,
                              LabelAllocator<std::pair<const char* const, int32_t>, kMemNewDelete>>;

KeywordTable* g_Keywords = nullptr;
// Names by index, for GetName in constant time (the same copies as the keys).
const char* g_NamesByIndex[kMaxShaderKeywords] = {};

// The names past the limit reported so far. Each new one makes a message the
// log keeps (it is logged once), so only the first few are: a damaged
// material or program of endless new names would otherwise grow the log's
// memory by a listing of every keyword for each of them.
constexpr size_t kMostReportedPastLimit = 32;
std::set<std::string>* g_ReportedPastLimit = nullptr;

void ReportLimit(const char* name)
{
    if (g_ReportedPastLimit == nullptr)
        g_ReportedPastLimit = new std::set<std::string>();
    if (g_ReportedPastLimit->count(name) == 0)
    {
        if (g_ReportedPastLimit->size() == kMostReportedPastLimit)
            return;
        g_ReportedPastLimit->insert(name);
    }
    EngineString message("Maximum number (");
    message += std::to_string(kMaxShaderKeywords).c_str();
    message += ") of shader keywords exceeded, keyword ";
    message += name;
    message += " will be ignored.\nYou will have to delete some shaders or make them use less keywords.\n"
               "Keywords used in project now:";
    for (const auto& entry : *g_Keywords)
    {
        message += ' ';
        message += entry.first;
    }
    LogMessageOnce(message.c_str(), kLogModeErrorWithPosition, 0);
}
} // namespace

void ShaderKeywordMap::Initialize()
{
    if (g_Keywords != nullptr)
        return;
    g_Keywords = TavroNew<KeywordTable>(kMemShader);
    for (const char* name : kBuiltinShaderKeywordNames)
        Create(name);
}

void ShaderKeywordMap::Cleanup()
{
    if (g_Keywords == nullptr)
        return;
    for (auto& entry : *g_Keywords)
        TAVRO_FREE(kMemShader, const_cast<char*>(entry.first));
    TavroDelete(g_Keywords, kMemShader);
    g_Keywords = nullptr;
    std::fill(std::begin(g_NamesByIndex), std::end(g_NamesByIndex), nullptr);
    delete g_ReportedPastLimit;
    g_ReportedPastLimit = nullptr;
}

bool ShaderKeywordMap::Exists()
{
    return g_Keywords != nullptr;
}

int32_t ShaderKeywordMap::Create(const char* name)
{
    // Start-up makes the map; a name from a file read before it still finds one.
    if (g_Keywords == nullptr)
        Initialize();
    auto found = g_Keywords->find(name);
    if (found != g_Keywords->end())
        return found->second;
    int32_t index = int32_t(g_Keywords->size());
    if (index >= kMaxShaderKeywords)
    {
        ReportLimit(name);
        return kMaxShaderKeywords - 1;
    }
    size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(TAVRO_MALLOC(kMemShader, length));
    std::memcpy(copy, name, length);
    g_Keywords->emplace(copy, index);
    g_NamesByIndex[index] = copy;
    return index;
}

const char* ShaderKeywordMap::GetName(int32_t index)
{
    if (g_Keywords == nullptr)
        Initialize();
    if (index < 0 || index >= kMaxShaderKeywords || g_NamesByIndex[index] == nullptr)
        return "";
    return g_NamesByIndex[index];
}

int ShaderKeywordMap::Count()
{
    return g_Keywords != nullptr ? int(g_Keywords->size()) : 0;
}
