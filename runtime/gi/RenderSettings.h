#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/Material.h"

struct LightNode;

// The sun as the settings store it: a reference to a light (the light
// component is the lighting code's; the settings keep its instance ID).
struct LightReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Light>"; }
    static constexpr uint64_t kMinimumStreamSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

enum FogMode : int32_t
{
    kFogLinear = 1,
    kFogExponential = 2,
    kFogExponentialSquared = 3,
};

// Any other value behaves as trilight.
enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

// A scene's lighting environment: fog, ambient light, the skybox, halos and
// flares, the spot cookie, the default reflection and the sun. The one in the
// manager table is the current scene's; applying it pushes fog values and
// keywords and the ambient into the global shader state.
class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager, 104)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderSettings(MemLabelId label, ObjectCreationMode mode);
    ~RenderSettings() override;

    void Reset() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;

    // ---- global state
    void Apply();
    void UpdateAmbientProbe();
    void UpdateFogParams();
    void UpdateHaloTexture();
    // Once per camera render: the ambient vectors.
    void SetupAmbientShaderParams() const;

    // ---- queries
    ColorRGBAf GetAmbientColor() const;
    // 0 with fog off, else 1 - exp(-(density * distance)^2) whatever the mode.
    float GetFogAmount(float distance) const;
    bool GetFogEnabled() const { return m_Fog; }
    void SetFogEnabled(bool enabled);
    const SphericalHarmonicsL2& GetEffectiveAmbientProbe() const { return m_EffectiveAmbientProbe; }
    Texture2D* GetSpotCookie() const;
    int32_t GetSunID() const { return m_Sun.instanceID; }
    // The light m_Sun names in the light list; else the brightest
    // directional light of the list; null without either.
    LightNode* GetSun() const;
    int32_t GetSkyboxMaterialID() const { return m_SkyboxMaterial.GetInstanceID(); }

    // ---- fields (read directly by the lighting code and tests)
    bool m_Fog = false;
    ColorRGBAf m_FogColor;
    int32_t m_FogMode = kFogExponentialSquared;
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    float m_ReflectionIntensity = 1.0f;
    PPtr<Cubemap> m_CustomReflection;
    SphericalHarmonicsL2 m_AmbientProbe{};
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    LightReference m_Sun;

private:
    template <class TransferFunction> void UpgradeOldData(TransferFunction& transfer, const ColorRGBAf& old);
    void ReplaceNonFiniteValues();

    SphericalHarmonicsL2 m_EffectiveAmbientProbe{};
};

// The current scene's settings (manager slot 24), null when none.
RenderSettings* GetRenderSettings();
// m_FogMode while fog is on, else 0 (kept by UpdateFogParams).
int32_t GetCurrentFogMode();

// The class's start-up: the renamed fields are the serializer's table; the
// global light list and the reflection-probe manager are made, and the
// scene-change apply joins the active-scene-changed callbacks. The clean-up
// drops them again.
void RenderSettingsClassInitialize();
void RenderSettingsClassCleanup();
// The active scene changed: the settings now in slot 24 apply.
void OnActiveSceneChangedApplyRenderSettings(int32_t previousScene, int32_t newScene);
