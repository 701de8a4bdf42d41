/*
 * Keeps the baked lightmaps and realtime GI mapping of the loaded scenes in one shared list each,
 * with a range per scene that tells which part belongs to it. The scene callbacks drive it: an
 * additive load shifts the new renderers' indices and appends, an unload erases the scene's range
 * and shifts the renderers behind it back, and a change of active scene copies the lists to the
 * new instance. Texture ids are a derived copy of the lightmap list, in the same order, and are
 * rebuilt after a change to it.
 */
#include "runtime/gi/LightmapSettings.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/gi/IEnlighten.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/shaders/BuiltinTextures.h"

IMPLEMENT_OBJECT_CLASS(LightmapSettings, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

namespace
{
// The merge looks for lightmap settings in queue 0 of the loaded objects and for renderers in
// queue 7.
constexpr int kGameManagerQueue = 0;
constexpr int kComponentQueue = 7;

// A missing texture becomes the built-in black one, so an entry without an indirect lightmap adds
// no light.
TextureID TextureIDOrBlack(const PPtr<Texture2D>& texture)
{
    const Texture2D* resolved = texture.Get();
    return resolved != nullptr ? resolved->GetTextureID() : GetBuiltinBlackTextureID();
}

// Moves an index by delta unless it is reserved.
uint16_t Shifted(uint16_t index, int32_t delta)
{
    if (index == kLightmapIndexNone || index == kLightmapIndexNoneStatic)
        return index;
    // The sum is taken in 32 bits because delta can be negative: 3 with a delta of 5 gives 8, and
    // 6 with -2 gives 4.
    return uint16_t(int32_t(index) + delta);
}

// Finds the settings a scene owns itself, which need not be the current ones in the manager table.
// Handle 0 stands for no scene and gives null.
LightmapSettings* SettingsOfScene(int32_t handle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    SceneRecord* scene = scenes != nullptr && handle != 0 ? scenes->FindScene(handle) : nullptr;
    return scene != nullptr
               ? dynamic_object_cast<LightmapSettings>(scene->GetLevelManager(kManagerLightmapSettings))
               : nullptr;
}

void RegisterCallbacks(void*)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneLoadedAfterAwake.Register(&LightmapSettings::OnSceneLoaded);
    callbacks.sceneUnloaded.Register(&LightmapSettings::OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(&LightmapSettings::OnActiveSceneChanged);
}

void UnregisterCallbacks(void*)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneLoadedAfterAwake.Unregister(&LightmapSettings::OnSceneLoaded);
    callbacks.sceneUnloaded.Unregister(&LightmapSettings::OnSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&LightmapSettings::OnActiveSceneChanged);
}

// Ties both functions to engine start-up and clean-up, so the three callbacks are removed by the
// same registration that added them.
StaticInitAndCleanupRegistration g_LightmapCallbacks(&RegisterCallbacks, &UnregisterCallbacks);
} // namespace

LightmapSettings::~LightmapSettings() = default;

namespace
{
// Whether every index of the mapping points into its lists.
bool MappingIsConsistent(const EnlightenSceneMapping& mapping)
{
    const int64_t renderers = int64_t(mapping.renderers.size());
    const int64_t systems = int64_t(mapping.systems.size());
    const int64_t atlases = int64_t(mapping.systemAtlases.size());
    for (const EnlightenRendererInformation& renderer : mapping.renderers)
        if (renderer.systemId < 0 || renderer.systemId >= systems)
            return false;
    for (const EnlightenSystemInformation& system : mapping.systems)
    {
        // Going through uint32_t turns a negative value into a huge one, and the 64-bit sum below
        // cannot wrap. With 10 renderers, first 8 and count 3 give 11 and fail; first -1 becomes
        // 4294967295 and fails too.
        const int64_t first = int64_t(uint32_t(system.rendererIndex));
        const int64_t count = int64_t(uint32_t(system.rendererSize));
        if (first + count > renderers || system.atlasIndex < 0 || system.atlasIndex >= atlases)
            return false;
    }
    for (const EnlightenSystemAtlasInformation& atlas : mapping.systemAtlases)
        if (atlas.firstSystemId < 0 || atlas.firstSystemId >= systems)
            return false;
    for (const EnlightenTerrainChunksInformation& chunks : mapping.terrainChunks)
        if (chunks.firstSystemId < 0 || chunks.firstSystemId >= systems)
            return false;
    return true;
}
} // namespace

void LightmapSettings::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // A mapping that points outside its own lists would send the GI manager
    // and the scene merges through memory they do not own: it is dropped.
    if (!MappingIsConsistent(m_EnlightenSceneMapping))
    {
        ErrorStringObject(
            "The realtime GI scene mapping is corrupted: its indices leave its lists. The scene's "
            "realtime GI systems are not used.",
            GetInstanceID());
        // The lists refer to each other by index, so they are emptied together. The lookup is then
        // rebuilt from the empty lists, leaving no entry for a dropped renderer. The baked
        // lightmaps are kept.
        m_EnlightenSceneMapping.renderers.clear();
        m_EnlightenSceneMapping.systems.clear();
        m_EnlightenSceneMapping.probesets.clear();
        m_EnlightenSceneMapping.systemAtlases.clear();
        m_EnlightenSceneMapping.terrainChunks.clear();
        m_EnlightenSceneMapping.sceneRanges.clear();
        m_EnlightenSceneMapping.BuildRendererLookup();
    }
    // The ids are not serialized, so they have to be derived again once the lightmap list has been
    // read.
    RebuildLightmapTextureIDs();
}

void LightmapSettings::Reset()
{
    Super::Reset();
    // These repeat the member initializers in the class; change both places together.
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    m_GISettings.Reset();
}

void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTextureIDs();
}

void LightmapSettings::RebuildLightmapTextureIDs()
{
    // Entry i here must describe lightmap i, because renderers use one index for both lists.
    // Rebuilding the whole list keeps that true after an erase in the middle.
    m_TextureIDs.clear();
    for (const LightmapData& data : m_Lightmaps)
        m_TextureIDs.push_back(
            LightmapTextureIDs{TextureIDOrBlack(data.m_Lightmap), TextureIDOrBlack(data.m_IndirectLightmap)});
}

void LightmapSettings::SetRealtimeLightmapTextures(const RealtimeLightmapTextureIDs* textures, int32_t count)
{
    // The new array replaces the old one entirely. Null or a count of zero or less leaves the list
    // empty, and lookups then return the fallback with its zero ids.
    m_RealtimeIDs.clear();
    if (textures != nullptr && count > 0)
        m_RealtimeIDs.assign(textures, textures + count);
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes.Get();
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = probes;
}

bool LightmapSettings::HasLightProbePositions() const
{
    const LightProbes* probes = GetLightProbes();
    // Probe positions can exist without tetrahedra, so this test and the next one are not
    // interchangeable.
    return probes != nullptr && probes->GetData().GetProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->GetData().m_Tetrahedralization.m_Tetrahedra.empty();
}

void LightmapSettings::GetInterpolatedLightProbe(const Vector3f& position, int32_t& hint,
                                                 SphericalHarmonicsL2& result) const
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
    {
        // A hint of -1 drops the remembered cell, so a later search does not start from one that
        // belonged to other probe data.
        hint = -1;
        result.SetZero();
        return;
    }
    // The weights and the hull value are outputs the interpolation needs room for; callers here
    // get just the coefficients and the updated hint.
    float weights[4];
    float hull = 0.0f;
    probes->Interpolate(position, hint, weights, hull, result, m_GISettings.m_IndirectOutputScale);
}

void LightmapSettings::GetLightProbeCoefficients(int32_t probe, SphericalHarmonicsL2& result) const
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
    {
        result.SetZero();
        return;
    }
    probes->GetCoefficients(probe, result, m_GISettings.m_IndirectOutputScale);
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    // One decode vector serves the whole list, so the first lightmap's usage mode and colour space
    // decide for all of them. An empty list or an unresolved first texture keeps the plain values.
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : m_Lightmaps[0].m_Lightmap.Get();
    HDRDecodeValues values = GetTextureHDRDecodeValues(0, false);
    if (first != nullptr)
    {
        const bool linear =
            GetActiveColorSpace() == ActiveColorSpace::kLinear && first->GetStoredColorSpace() != 0;
        values = GetTextureHDRDecodeValues(first->GetUsageMode(), linear);
    }
    return Vector4f(values.x, values.y, values.z, values.w);
}

Vector4f GetDynamicLightmapDecodeValues()
{
    // In gamma space the exponent is 1 / 2.2, about 0.4545; in linear space it is 1 and changes
    // nothing.
    const float exponent = GetActiveColorSpace() == ActiveColorSpace::kGamma ? 1.0f / 2.2f : 1.0f;
    return Vector4f(5.0f, exponent, 0.0f, 0.0f);
}

bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int64_t count = int64_t(lightmaps.size());
    // An empty list succeeds without recording a range, so a later removal of that scene finds
    // nothing to do.
    if (count <= 0)
        return true;
    const int64_t current = int64_t(m_Lightmaps.size());
    // The highest total accepted is 65533, which makes 65532 the highest index and keeps it clear
    // of the reserved 0xFFFE (65534). So 65000 present and 533 new ones pass, while 534 are
    // refused as a whole.
    if (count + current >= int64_t(kMaxLightmaps) + 1)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                            int(count), int(kMaxLightmaps));
        return false;
    }
    for (const LightmapData& data : lightmaps)
        m_Lightmaps.push_back(data);
    // The range starts at the old size. Ranges therefore stay in the order of their lightmaps,
    // which the removal depends on.
    AddSceneRange(sceneHandle, int32_t(current), int32_t(count), m_LightmapRanges);
    RebuildLightmapTextureIDs();
    return true;
}

// Cuts a scene's lightmaps out and tells the caller how to move the indices behind them. With
// ranges (0,3), (3,2) and (5,4), removing the middle one erases entries 3 and 4, moves the last
// range to 3 and returns (5, -2): index 5 becomes 3.
std::pair<int32_t, int32_t> LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    const int found = FindSceneRange(sceneHandle, m_LightmapRanges);
    if (found < 0)
        return {-1, 0};
    const SceneRange range = m_LightmapRanges[uint64_t(found)];
    // The list can have been replaced by a shorter one since the range was recorded, so the end is
    // clamped to the present size.
    const int32_t end = std::min<int32_t>(range.first + range.count, int32_t(m_Lightmaps.size()));
    if (range.first >= 0 && range.first < end)
        m_Lightmaps.erase(m_Lightmaps.begin() + range.first, m_Lightmaps.begin() + end);
    m_LightmapRanges.erase(m_LightmapRanges.begin() + found);
    for (uint64_t i = uint64_t(found); i < m_LightmapRanges.size(); ++i)
        m_LightmapRanges[i].first -= range.count;
    RebuildLightmapTextureIDs();
    // The removed range was the last one, so no lightmap lies behind it and no index has to move.
    if (uint64_t(found) == m_LightmapRanges.size())
        return {-1, 0};
    return {range.first + range.count, -range.count};
}

// Makes one scene the owner of everything now in the lists, as the starting point for later
// additive merges.
void LightmapSettings::ResetSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.sceneRanges.clear();
    SetSingleSceneRange(sceneHandle, int32_t(m_EnlightenSceneMapping.systems.size()),
                        m_EnlightenSceneMapping.sceneRanges);
    m_LightmapRanges.clear();
    SetSingleSceneRange(sceneHandle, int32_t(m_Lightmaps.size()), m_LightmapRanges);
}

void LightmapSettings::MergeAdditiveScene(int32_t sceneHandle, LoadedObjectQueue& loaded)
{
    LightmapSettings* source = nullptr;
    for (const LoadedObjectQueue::Entry& entry : loaded.GetQueue(kGameManagerQueue))
        if ((source = dynamic_object_cast<LightmapSettings>(entry.object)) != nullptr)
            break;
    // With no settings among the loaded objects, or with this very instance there, nothing can be
    // merged.
    if (source == nullptr || source == this)
        return;
    if (!source->m_Lightmaps.empty() || !source->m_EnlightenSceneMapping.systems.empty())
    {
        if (source->m_LightmapsMode != m_LightmapsMode)
            ReportMessageFormat(
                kLogModeWarningWithPosition, 0, __LINE__,
                "The loaded level has a different lightmaps mode than the current one. Current: %d. "
                "Loaded: %d. Will use: %d.",
                m_LightmapsMode, source->m_LightmapsMode, m_LightmapsMode);
        // A scene whose lightmaps cannot be taken gets none: its renderers
        // must not point at the lightmaps a later scene appends.
        const int64_t lightmaps = int64_t(m_Lightmaps.size());
        // The same limit test as in AppendLightmaps. It is needed ahead of the append because the
        // renderers are changed first, and the two must agree.
        const bool fits = lightmaps + int64_t(source->m_Lightmaps.size()) < int64_t(kMaxLightmaps) + 1;
        const int32_t atlases = int32_t(m_EnlightenSceneMapping.systemAtlases.size());
        // With both lists empty and room for the new entries the shifts would be zero, so the walk
        // over the loaded components is skipped.
        if (lightmaps != 0 || atlases != 0 || !fits)
            for (const LoadedObjectQueue::Entry& entry : loaded.GetQueue(kComponentQueue))
            {
                Renderer* renderer = dynamic_object_cast<Renderer>(entry.object);
                if (renderer == nullptr)
                    continue;
                // The shifts are the list sizes before the merge. With 4 lightmaps and 2 atlases
                // present, a renderer with baked index 1 and realtime index 0 ends up with 5 and
                // 2.
                renderer->m_LightmapIndex =
                    fits ? Shifted(renderer->m_LightmapIndex, int32_t(lightmaps)) : kLightmapIndexNone;
                renderer->m_LightmapIndexDynamic = Shifted(renderer->m_LightmapIndexDynamic, atlases);
            }
        // When the lightmaps do not fit, this call logs the error and appends nothing. The
        // realtime mapping below is still merged, which is why the realtime indices were shifted
        // regardless.
        AppendLightmaps(sceneHandle, source->m_Lightmaps);
        if (!source->m_EnlightenSceneMapping.systems.empty())
            m_EnlightenSceneMapping.AppendSceneMapping(sceneHandle, source->m_EnlightenSceneMapping);
    }
    // Probes are replaced, not joined, and a scene without probe positions leaves the current ones
    // in place.
    if (source->HasLightProbePositions())
        m_LightProbes = source->m_LightProbes;
}

void LightmapSettings::UnloadScene(int32_t sceneHandle)
{
    std::pair<int32_t, int32_t> atlas{-1, 0};
    const int range = FindSceneRange(sceneHandle, m_EnlightenSceneMapping.sceneRanges);
    if (range >= 0)
    {
        // The mapping is cut before the GI manager is told to sync, so that the sync meets the
        // mapping without the unloaded scene.
        atlas = m_EnlightenSceneMapping.RemoveSceneRange(range);
        if (IEnlighten* gi = GetEnlightenRuntimeManager())
            gi->SyncSceneData("");
    }
    const std::pair<int32_t, int32_t> lightmap = RemoveSceneLightmaps(sceneHandle);
    // If no index moves, collecting the scene renderers can be skipped.
    if (atlas.second == 0 && lightmap.second == 0)
        return;
    dynamic_array<Object*> renderers(kMemTempAlloc);
    CollectSceneRenderers(renderers);
    for (Object* object : renderers)
    {
        Renderer* renderer = dynamic_object_cast<Renderer>(object);
        if (renderer == nullptr)
            continue;
        uint16_t& index = renderer->m_LightmapIndex;
        // Indices below the first one belong to scenes loaded earlier and stay. The upper test
        // protects both reserved values, which would otherwise turn into ordinary indices after
        // the negative shift.
        if (lightmap.second != 0 && int32_t(index) >= lightmap.first && index < kLightmapIndexNoneStatic)
            index = uint16_t(int32_t(index) + lightmap.second);
        uint16_t& dynamicIndex = renderer->m_LightmapIndexDynamic;
        if (atlas.second != 0 && int32_t(dynamicIndex) >= atlas.first &&
            dynamicIndex < kLightmapIndexNoneStatic)
            dynamicIndex = uint16_t(int32_t(dynamicIndex) + atlas.second);
    }
}

// Copies the shared lists so that the new active scene's instance can serve renderers whose
// indices already point into them. The lightmaps mode, GI settings and CPU usage remain this
// scene's own.
void LightmapSettings::TakeOverFrom(LightmapSettings& previous)
{
    m_LightProbes = previous.m_LightProbes;
    if (&previous != this)
    {
        m_Lightmaps = previous.m_Lightmaps;
        m_LightmapRanges = previous.m_LightmapRanges;
        EnlightenSceneMapping& to = m_EnlightenSceneMapping;
        const EnlightenSceneMapping& from = previous.m_EnlightenSceneMapping;
        to.renderers = from.renderers;
        to.systems = from.systems;
        to.probesets = from.probesets;
        to.sceneRanges = from.sceneRanges;
        to.systemAtlases = from.systemAtlases;
        to.terrainChunks = from.terrainChunks;
        // The lookup describes the lists copied above, so it comes along with them.
        to.rendererLookup = from.rendererLookup;
    }
    RebuildLightmapTextureIDs();
    // Realtime ids are handed in from outside and cannot be derived from the lightmap list, so
    // they are copied instead of rebuilt.
    if (&previous != this)
        m_RealtimeIDs = previous.m_RealtimeIDs;
}

void LightmapSettings::OnSceneLoaded(uint32_t sceneHandle, LoadedObjectQueue* loaded, int32_t loadMode)
{
    LightmapSettings* current = GetLightmapSettingsIfPresent();
    if (current == nullptr)
        return;
    // Modes 1 and 5 add to what is loaded, and the merge needs the queue of loaded objects. Other
    // loads start the ranges afresh.
    if ((loadMode == 1 || loadMode == 5) && loaded != nullptr)
        current->MergeAdditiveScene(int32_t(sceneHandle), *loaded);
    else
        current->ResetSceneRanges(int32_t(sceneHandle));
    // Told last, so the GI manager meets a mapping that already includes the scene.
    if (IEnlighten* gi = GetEnlightenRuntimeManager())
        gi->OnSceneLoaded(int32_t(sceneHandle));
}

void LightmapSettings::OnSceneUnloaded(int32_t sceneHandle)
{
    if (LightmapSettings* current = GetLightmapSettingsIfPresent())
        current->UnloadScene(sceneHandle);
}

void LightmapSettings::OnActiveSceneChanged(int32_t previousScene, int32_t newScene)
{
    LightmapSettings* previous = SettingsOfScene(previousScene);
    LightmapSettings* next = SettingsOfScene(newScene);
    // The lists move on just when both scenes have settings; otherwise the new scene keeps its
    // own.
    if (previous != nullptr && next != nullptr)
        next->TakeOverFrom(*previous);
}

LightmapSettings* GetLightmapSettingsIfPresent()
{
    return dynamic_object_cast<LightmapSettings>(GetManagerPtrFromTable(kManagerLightmapSettings));
}

LightmapSettings& GetLightmapSettings()
{
    // The manager must exist when this is called; use GetLightmapSettingsIfPresent where it may
    // not.
    return *GetLightmapSettingsIfPresent();
}

LightProbes* GetCurrentLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsIfPresent();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

GISettings* GetGISettings()
{
    return &GetLightmapSettings().GetGISettings();
}
