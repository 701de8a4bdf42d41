#pragma once

#include <cstdint>
#include <utility>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/graphics/lighting/EnlightenSceneMapping.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/serialize/SerializeTraits.h"

class LoadedObjectQueue;
struct SphericalHarmonicsL2;

// The scene's global-illumination switches and scales.
struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    // 0: the environment lighting feeds realtime GI; 1: it does not.
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset() { *this = GISettings(); }
    bool UsesRealtimeEnvironmentLighting() const
    {
        return m_EnableRealtimeLightmaps && (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_BounceScale);
        TRANSFER(m_IndirectOutputScale);
        TRANSFER(m_AlbedoBoost);
        TRANSFER(m_TemporalCoherenceThreshold);
        TRANSFER(m_EnvironmentLightingMode);
        TRANSFER(m_EnableBakedLightmaps);
        TRANSFER(m_EnableRealtimeLightmaps);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            if (transfer.FieldVersionAtMost(1))
            {
                bool dynamicEnvironment = true; // absent: the environment feeds realtime GI
                transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
                m_EnvironmentLightingMode = dynamicEnvironment ? 0 : 1;
            }
    }
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Lightmap);
        TRANSFER(m_IndirectLightmap);
    }
};

struct LightmapTextureIDs
{
    TextureID lightmap = 0;
    TextureID indirectLightmap = 0;
};

struct RealtimeLightmapTextureIDs
{
    TextureID lightmap = 0;
    TextureID directionality = 0;
    TextureID normal = 0;
};

// Renderer lightmap indices that mean "no lightmap" and are never shifted.
constexpr uint16_t kLightmapIndexNone = 0xFFFF;
constexpr uint16_t kLightmapIndexNoneStatic = 0xFFFE;
// At most this many lightmaps: the indices above are reserved.
constexpr int32_t kMaxLightmaps = 65533;

// Each scene's baked lightmaps and realtime-GI scene data. The active scene's
// instance (manager slot 25) is the current one: additively loaded scenes
// merge their share into it and take it out again when they unload, moving
// every renderer's lightmap indices along.
class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager, 157)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightmapSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    ~LightmapSettings() override;

    void OnLoaded(int awakeMode) override;
    void Reset() override;

    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    int32_t GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode) { m_LightmapsMode = mode; }
    int32_t GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    void SetRuntimeCPUUsage(int32_t percent) { m_RuntimeCPUUsage = percent; }
    GISettings& GetGISettings() { return m_GISettings; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const SceneRanges& GetLightmapSceneRanges() const { return m_LightmapRanges; }

    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);
    bool HasLightProbePositions() const;
    bool HasLightProbeTetrahedra() const;
    void GetInterpolatedLightProbe(const Vector3f& position, int32_t& hint,
                                   SphericalHarmonicsL2& result) const;
    void GetLightProbeCoefficients(int32_t probe, SphericalHarmonicsL2& result) const;

    Vector4f GetLightmapDecodeValues() const;

    // An index below the count selects an entry; any other the fallback.
    const LightmapTextureIDs& GetLightmapTextureIDs(uint32_t index) const
    {
        return index < m_TextureIDs.size() ? m_TextureIDs[index] : m_FallbackIDs;
    }
    const RealtimeLightmapTextureIDs& GetRealtimeLightmapTextureIDs(uint32_t index) const
    {
        return index < m_RealtimeIDs.size() ? m_RealtimeIDs[index] : m_FallbackRealtimeIDs;
    }
    uint64_t GetLightmapTextureIDCount() const { return m_TextureIDs.size(); }
    void SetRealtimeLightmapTextures(const RealtimeLightmapTextureIDs* textures, int32_t count);
    void RebuildLightmapTextureIDs();

    // False (and nothing appended) when the scene's lightmaps would pass the
    // limit.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // (first index to shift, shift); (-1, 0) when nothing moves.
    std::pair<int32_t, int32_t> RemoveSceneLightmaps(int32_t sceneHandle);

    // The scene callbacks (registered at start-up).
    static void OnSceneLoaded(uint32_t sceneHandle, LoadedObjectQueue* loaded, int32_t loadMode);
    static void OnSceneUnloaded(int32_t sceneHandle);
    static void OnActiveSceneChanged(int32_t previousScene, int32_t newScene);
    // The steps of the callbacks, on this instance as the current one.
    void MergeAdditiveScene(int32_t sceneHandle, LoadedObjectQueue& loaded);
    void ResetSceneRanges(int32_t sceneHandle);
    void UnloadScene(int32_t sceneHandle);
    void TakeOverFrom(LightmapSettings& previous);

private:
    dynamic_array<LightmapTextureIDs> m_TextureIDs{kMemGI};
    dynamic_array<RealtimeLightmapTextureIDs> m_RealtimeIDs{kMemGI};
    LightmapTextureIDs m_FallbackIDs;
    RealtimeLightmapTextureIDs m_FallbackRealtimeIDs;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps{kMemDynamicArray};
    SceneRanges m_LightmapRanges{kMemGI};
    int32_t m_LightmapsMode = 1;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage = 25;
};

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    TRANSFER(m_EnlightenSceneMapping);
    TRANSFER(m_LightProbes);
    TRANSFER(m_Lightmaps);
    TRANSFER(m_LightmapsMode);
    transfer.Align();
    TRANSFER(m_GISettings);
    TRANSFER(m_RuntimeCPUUsage);
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.FieldVersionAtMost(3))
            m_LightmapsMode = 1;
        if (transfer.FieldVersionAtMost(1))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
    }
}

LightmapSettings* GetLightmapSettingsIfPresent();
LightmapSettings& GetLightmapSettings();
// The live GI settings of the lightmap settings manager (which must exist),
// never a copy.
GISettings* GetGISettings();
// The current settings' light probes, or null.
LightProbes* GetCurrentLightProbes();
Vector4f GetDynamicLightmapDecodeValues();
