/*
 * Prepares a parsed shader for drawing: it drops the passes and subshaders the device cannot run,
 * takes in the subshaders of a fallback, and picks the subshader that serves each render path.
 * ResolveDependencies validates the subshaders and gathers the properties their pass states read;
 * SelectSubShaders then sets up what is left and works out indices, queue and batching. Those
 * indices point into the subshader list, so they must be computed again after a removal. Tags are
 * held as ids, with -1 for a missing one. A pass may sit in several subshaders, each holding its
 * own reference.
 */
#include "runtime/shaders/tintforge/ParsedShader.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/utility/MurmurHash.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/shaders/ShaderLookup.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/Program.h"

namespace Tintforge
{
namespace
{
int FindTag(const TagMap& tags, int tag)
{
    auto it = tags.find(tag);
    return it != tags.end() ? it->second : -1;
}

// Compares the text without regard to case, so "ShadowCaster" matches "SHADOWCASTER". A missing
// tag matches nothing.
bool TagValueEquals(const TagMap& tags, int tag, const char* text)
{
    int value = FindTag(tags, tag);
    return value != -1 && StrICompare(GetTagName(value).c_str(), text) == 0;
}

// ValidatePasses gives up the whole subshader when a pass with one of these light modes fails.
bool IsVertexLightModeValue(int value)
{
    return value == kTagVertex || value == kTagVertexLM || value == kTagVertexLMRGBM;
}

// The shader's name fills the first %s of the format and the pass name the second; a format with
// one %s leaves the null default unread.
void PrintUnsupported(const char* format, const char* pass = nullptr)
{
    EngineString line("WARNING: Shader ");
    line += format;
    ConsolePrintf(line.c_str(), CurrentShaderName().c_str(), pass);
}
} // namespace

// A light mode outside the table, such as -1, gives kRenderPathNone instead of a read out of
// bounds.
int RenderPathOfLightMode(int lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModes[lightMode].renderPath
                                                         : kRenderPathNone;
}

// --- Pass ---

Pass::Pass(int type) : passType(type), usedProperties(kMemShader) {}

// The count starts at 1 for the creator. A caller must not touch the pass after this unless it
// holds another reference.
void Pass::Release()
{
    if (--refCount == 0)
        TavroDelete(this, kMemShader);
}

void Pass::ParseLightMode()
{
    state.lightMode = kLightModeAlways;
    int value = FindTag(tags, kTagLightMode);
    if (value != -1)
    {
        EngineString text = GetTagName(value);
        int mode = FindLightMode(text.c_str());
        if (mode < 0)
        {
            EngineString message("Invalid lightMode: ");
            message += text;
            ErrorString(message.c_str());
            // Setup uses the mode as a shift count, so a negative one must not be stored.
            mode = kLightModeAlways;
        }
        state.lightMode = mode;
    }
    value = FindTag(tags, kTagRequireOptions);
    if (value != -1)
    {
        EngineString text = GetTagName(value);
        // Raises ASCII letters so that the search below ignores case. It finds the word anywhere
        // in the value, alone or within a list.
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        requiresSoftVegetation = std::strstr(text.c_str(), "SOFTVEGETATION") != nullptr ? 1 : 0;
    }
}

bool Pass::IsSupported() const
{
    if (passType == kPassUse)
        return false;
    if (passType == kPassGrab)
    {
        const GraphicsCapabilities& caps = GetGraphicsCapabilities();
        bool anyFormat = false;
        for (uint8_t supported : caps.supportsRenderTextureFormat)
            anyFormat = anyFormat || supported != 0;
        return caps.hasRenderToTexture && anyFormat;
    }
    // The stages are tested before the blend, and a missing one gets a console line; a blend the
    // device lacks fails without one.
    if (state.programs[kShaderStageVertex] == nullptr)
    {
        PrintUnsupported("Unsupported: '%s' - Pass '%s' has no vertex shader\n", name.c_str());
        return false;
    }
    if (state.programs[kShaderStageFragment] == nullptr)
    {
        PrintUnsupported("Unsupported: '%s' - Pass '%s' has no fragment shader\n", name.c_str());
        return false;
    }
    return state.IsBlendSupported();
}

void Pass::AddUsedProperty(int32_t property)
{
    // Relies on the list being sorted already: adding 5 to 3, 7 gives 3, 5, 7, and adding 7 again
    // changes nothing.
    auto it = std::lower_bound(usedProperties.begin(), usedProperties.end(), property);
    if (it == usedProperties.end() || *it != property)
        usedProperties.insert(it, property);
}

int32_t Pass::ComputeParameterHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const Pass* self = this;
    // The pass's own address goes in first, so passes with equal values still differ in their
    // input, and the hash has no meaning beyond this run.
    buffer.resize_uninitialized(sizeof(self) + sizeof(keywords));
    std::memcpy(buffer.data(), &self, sizeof(self));
    std::memcpy(buffer.data() + sizeof(self), &keywords, sizeof(keywords));
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    for (Program* program : state.programs)
    {
        if (program == nullptr)
            continue;
        ShaderKeywordSet used;
        int status = 0;
        SubProgram* variant = program->GetSubProgram(keywords, used, status);
        if (variant == nullptr || device == nullptr)
            continue;
        variant->parameters->PrepareForUseIfDirty().PrepareValues(
            material, global, device->GetBuiltinParamValues(), buffer, 0, nullptr, nullptr);
    }
    return int32_t(MurmurHash2A(buffer.data(), uint32_t(buffer.size()), kMurmurSeedShaderProperties));
}

// --- SubShader ---

SubShader::SubShader() : passes(kMemDynamicArray) {}

// Fields such as renderPathMask and queue keep their defaults until Setup runs on the copy. Both
// subshaders point at the same Pass objects, so a change to a pass shows in each.
SubShader::SubShader(const SubShader& other)
    : passes(kMemDynamicArray), validPassCount(int32_t(other.passes.size())), tags(other.tags),
      lod(other.lod), castsShadows(other.castsShadows), shadowCasterPass(other.shadowCasterPass)
{
    passes.reserve(other.passes.size());
    for (Pass* pass : other.passes)
    {
        // Each subshader releases its passes when destroyed, so the copy needs references of its
        // own.
        pass->AddRef();
        passes.push_back(pass);
    }
}

SubShader::~SubShader()
{
    for (Pass* pass : passes)
        pass->Release();
}

void SubShader::AddPass(Pass* pass)
{
    passes.push_back(pass);
    validPassCount = int32_t(passes.size());
}

// Later passes move down one place, so a loop must not advance its index after this, and
// shadowCasterPass may be out of date. Other subshaders that share the pass keep their references.
void SubShader::RemovePassAt(int index)
{
    passes[size_t(index)]->Release();
    passes.erase(passes.begin() + index);
    --validPassCount;
}

void SubShader::Setup()
{
    renderPathMask = 0;
    forwardAddNeedsShadows = false;
    hasLightingPathPasses = false;
    bool hasAlwaysPass = false;
    for (Pass* pass : passes)
    {
        int mode = pass->state.lightMode;
        if ((kRenderPathLightModeBits >> mode & 1) != 0)
            renderPathMask |= 1 << RenderPathOfLightMode(mode);
        // 13 is 1 + 4 + 8, the bits of the Vertex, Forward and PrePass paths. The ALWAYS case
        // after the loop does not reach this flag.
        if ((renderPathMask & 13) != 0)
            hasLightingPathPasses = true;
        if (mode == kLightModeForwardAdd)
        {
            hasForwardAddPass = true;
            if (pass->state.HasShadowVariantProgram() || pass->tags.count(kTagShadowSupport) != 0)
                forwardAddNeedsShadows = true;
        }
        if (mode == kLightModeAlways)
            hasAlwaysPass = true;
    }
    // A subshader with no path of its own but with an ALWAYS pass serves Vertex and Forward: 5 is
    // 1 + 4.
    if (renderPathMask == 0 && hasAlwaysPass)
        renderPathMask = 5;
    shadowCasterPass = FindShadowCasterPass();
    if (FindTag(tags, kTagForceNoShadowCasting) == kTagTrue)
        castsShadows = false;
    // -1 means no queue of its own, and GetSubShaderQueue then answers with the shader's queue. An
    // unknown name ends at -1 too.
    queue = -1;
    int value = FindTag(tags, kTagQueue);
    if (value != -1)
    {
        EngineString text = GetTagName(value);
        if (!ParseRenderQueue(text.c_str(), queue))
        {
            EngineString message("Undefined Queue: '");
            message += text;
            message += "'";
            ErrorString(message.c_str());
            queue = -1;
        }
    }
}

// Goes by the tag and not by state.lightMode, so it does not depend on ParseLightMode having run.
// The first match wins.
int SubShader::FindShadowCasterPass() const
{
    for (int i = 0; i < validPassCount && i < int(passes.size()); ++i)
        if (TagValueEquals(passes[size_t(i)]->tags, kTagLightMode, "SHADOWCASTER"))
            return i;
    return -1;
}

void SubShader::CollectPassesByName(const EngineString& passName, dynamic_array<Pass*>& out) const
{
    for (Pass* pass : passes)
        if (pass->name == passName)
        {
            // Whoever takes the list must release these references or pass them to AddPass, which
            // adds none.
            pass->AddRef();
            out.push_back(pass);
        }
}

// Works in two rounds: the first removes passes that fail, the second removes what shares a render
// path with them, so that no path is left with part of its passes. After a false result the list
// may already be shorter; RemoveUnsupportedSubShaders deletes the subshader then.
bool SubShader::ValidatePasses()
{
    if (passes.empty())
    {
        PrintUnsupported("Unsupported: '%s' - All passes removed\n");
        return false;
    }
    int removedPaths = 0;
    bool removedAny = false;
    for (int i = 0; i < int(passes.size());)
    {
        Pass* pass = passes[size_t(i)];
        // The path bits below and the second round both read the light mode, so it is parsed
        // before a pass can be kept or dropped.
        pass->ParseLightMode();
        if (pass->IsSupported())
        {
            ++i;
            continue;
        }
        int lightModeValue = FindTag(pass->tags, kTagLightMode);
        // Without a LightMode tag, or with a vertex one, a failing pass rules out the whole
        // subshader and not just itself.
        if (lightModeValue == -1 || IsVertexLightModeValue(lightModeValue))
            return false;
        // If a pass of the Forward path (2) fails, this sets bit value 4, and the second round
        // drops the other Forward passes even if they are supported.
        removedPaths |= 1 << RenderPathOfLightMode(pass->state.lightMode);
        RemovePassAt(i);
        removedAny = true;
    }
    if (removedPaths != 0)
    {
        for (int i = 0; i < int(passes.size());)
        {
            if ((removedPaths >> RenderPathOfLightMode(passes[size_t(i)]->state.lightMode) & 1) != 0)
                RemovePassAt(i);
            else
                ++i;
        }
    }
    // Removal shifts indices: a caster at 2 is at 1 once pass 0 is gone. The search gives -1 if
    // the caster itself went.
    if (shadowCasterPass != -1 && removedAny)
        shadowCasterPass = FindShadowCasterPass();
    if (!passes.empty())
        return true;
    PrintUnsupported("Unsupported: '%s' - All passes removed\n");
    return false;
}

// --- ParsedShader ---

ParsedShader::ParsedShader() : stateProperties(kMemDynamicArray) {}

// The property sheet is shared, so one reference is dropped; the subshaders belong to this shader
// and are deleted.
ParsedShader::~ParsedShader()
{
    if (defaultProperties != nullptr)
        ThreadSharedObject::Release(defaultProperties, kMemShader);
    for (SubShader* subShader : subShaders)
        TavroDelete(subShader, kMemShader);
}

int ParsedShader::FindTagValue(int tag, bool activeOnly) const
{
    if (activeOnly)
    {
        const SubShader* active = GetActiveSubShader();
        return active != nullptr ? FindTag(active->tags, tag) : -1;
    }
    for (const SubShader* subShader : subShaders)
    {
        int value = FindTag(subShader->tags, tag);
        if (value != -1)
            return value;
    }
    return -1;
}

int ParsedShader::GetSubShaderQueue(int index) const
{
    int own = subShaders[size_t(index)]->queue;
    return own != -1 ? own : queue;
}

// The copies go behind the shader's own subshaders, which SelectSubShaders therefore tries first.
// Copies added after ResolveDependencies would miss its validation and its property collection. A
// fallback that cannot be found is reported and leaves the list as it was.
void ParsedShader::ResolveFallback(void* dependencies, bool baked)
{
    if (fallbackName.empty())
        return;
    ShaderLookup* lookup = GetShaderLookup();
    ShaderObject* fallback =
        lookup != nullptr ? lookup->FindShaderDependency(fallbackName.c_str(), dependencies, baked) : nullptr;
    if (fallback == nullptr)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", CurrentShaderName().c_str(),
                      fallbackName.c_str());
        return;
    }
    ParsedShader* form = fallback->GetParsedShader();
    if (form == nullptr)
    {
        ConsolePrintf("Shader '%s': failed to set fallback shader '%s'\n", CurrentShaderName().c_str(),
                      fallbackName.c_str());
        return;
    }
    subShaders.reserve(subShaders.size() + form->subShaders.size());
    for (const SubShader* subShader : form->subShaders)
        subShaders.push_back(TavroNew<SubShader>(kMemShader, *subShader));
}

void ParsedShader::ResolveDependencies(void* dependencyList, bool baked)
{
    ShaderLookup* lookup = GetShaderLookup();
    // A missing dependency is only reported; set-up goes on without it.
    for (const ShaderDependency& dependency : dependencies)
    {
        ShaderObject* found = lookup != nullptr ? lookup->FindShaderDependency(dependency.shaderName.c_str(),
                                                                               dependencyList, baked)
                                                : nullptr;
        if (found == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", CurrentShaderName().c_str(),
                          dependency.name.c_str(), dependency.shaderName.c_str());
    }
    // Comes before the loop so that properties are collected only from passes that stay.
    RemoveUnsupportedSubShaders();
    for (SubShader* subShader : subShaders)
        for (int i = 0; i < subShader->validPassCount; ++i)
            subShader->passes[size_t(i)]->state.CollectStateProperties(defaultProperties, stateProperties);
}

// Leaves activeSubShader and pathSubShader as they are, so SelectSubShaders must run before
// GetActiveSubShader is used again.
void ParsedShader::RemoveUnsupportedSubShaders()
{
    // Runs from the back, so erasing an entry moves only those already checked.
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (subShaders[i]->ValidatePasses())
            continue;
        TavroDelete(subShaders[i], kMemShader);
        subShaders.erase(subShaders.begin() + ptrdiff_t(i));
    }
}

void ParsedShader::SelectSubShaders()
{
    hasLightingPathPasses = false;
    // Setup must come first, because the path search below reads the renderPathMask it fills.
    for (SubShader* subShader : subShaders)
    {
        subShader->Setup();
        hasLightingPathPasses = hasLightingPathPasses || subShader->hasLightingPathPasses;
    }
    // With a limit of 200, a subshader of LOD 300 is passed over and the first one of 200 or less
    // is taken.
    int limit = maximumLOD != -1 ? maximumLOD : GetGlobalMaximumLOD();
    auto eligible = [&](const SubShader* s) { return s->validPassCount >= 1 && s->lod <= limit; };

    // Index 0 stands when none is eligible, so a shader with subshaders still has an active one.
    activeSubShader = 0;
    for (size_t i = 0; i < subShaders.size(); ++i)
        if (eligible(subShaders[i]))
        {
            activeSubShader = int32_t(i);
            break;
        }
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        pathSubShader[path] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i)
            if (eligible(subShaders[i]) && (subShaders[i]->renderPathMask >> path & 1) != 0)
            {
                pathSubShader[path] = int32_t(i);
                break;
            }
        if (path == kRenderPathVertexLightmapped || pathSubShader[path] == -1)
            continue;
        // A later path gives way to an earlier path served by an earlier subshader: with Vertex on
        // 0 and Forward on 1, Forward goes back to -1, but with both on 0 both stay.
        // VertexLightmapped skips this test, though its index still counts against later paths.
        for (int earlier = 0; earlier < path; ++earlier)
            if (pathSubShader[earlier] != -1 && pathSubShader[earlier] < pathSubShader[path])
            {
                pathSubShader[path] = -1;
                break;
            }
    }

    queue = 2000;
    ignoreProjector = false;
    disableBatching = 0;
    const SubShader* active = GetActiveSubShader();
    if (active == nullptr)
        return;
    int value = FindTag(active->tags, kTagQueue);
    if (value != -1)
    {
        EngineString text = GetTagName(value);
        if (!ParseRenderQueue(text.c_str(), queue))
        {
            EngineString message("Undefined Queue: '");
            message += text;
            message += "'";
            ErrorString(message.c_str());
            queue = 2000;
        }
    }
    ignoreProjector = FindTag(active->tags, kTagIgnoreProjector) == kTagTrue;
    int batching = FindTag(active->tags, GetTagID("DisableBatching"));
    disableBatching = batching == kTagTrue ? 1 : batching != -1 && batching == GetTagID("LodFading") ? 2 : 0;
}

// Covers all subshaders, not just the active one. The key must have been computed from the same
// two sheets, because a pass that already has the key keeps its old states.
void ParsedShader::CreateDeviceStatesForAllPasses(int32_t key, const ShaderPropertySheet* material,
                                                  const ShaderPropertySheet* global)
{
    for (SubShader* subShader : subShaders)
        for (Pass* pass : subShader->passes)
            pass->state.CreateDeviceStates(key, material, global);
}
} // namespace Tintforge
