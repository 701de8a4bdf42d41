/*
 * Holds a scene's fog, ambient, halo, flare, spot cookie, reflection and sun settings and turns
 * them into global shader state. Loading goes through Transfer, which upgrades older data and then
 * mends non-finite values; OnLoaded, or a change of the active scene, then calls Apply on the
 * object in the manager table. Apply derives the effective ambient probe, pushes fog vectors and
 * keywords, binds light textures and hands on the default reflection. The ambient vectors are
 * written apart from that, by SetupAmbientShaderParams. The fog mode, the vector indices and the
 * texture provider are shared by the whole process, so one settings object is in force at a time.
 */
#include "runtime/gi/RenderSettings.h"

#include "runtime/gi/LightCulling.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/ReflectionProbes.h"
#include "runtime/gi/RenderSettingsServices.h"

#include <cmath>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/ColorSpaceConversion.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"

namespace
{
constexpr const char* kSpotCookieName = "Soft.psd";
// 1 / sqrt(ln 2) and 1 / ln 2: exp2-based fog in the shaders.
constexpr float kFogExp2Factor = 1.2011224f;
// Both factors move a natural exponent to base 2: exp2(-x / ln 2) equals exp(-x). Squared fog
// applies its factor before squaring, hence the square root in the other one.
constexpr float kFogExpFactor = 1.4426950f;

// UpdateFogParams writes this for whichever settings object it runs on, not just the one in the
// manager table.
int32_t g_CurrentFogMode = 0;
IRenderSettingsTextures g_NoRenderSettingsTextures;
// Points at the base provider instead of null, so BuiltinSpotCookie can call through it unchecked.
IRenderSettingsTextures* g_RenderSettingsTextures = &g_NoRenderSettingsTextures;

FastPropertyName g_LightTextureB0("_LightTextureB0");
FastPropertyName g_HaloFalloff("_HaloFalloff");

// The built-in vectors the settings write, by name once.
struct FogAndAmbientVectors
{
    // A negative index marks a vector without a slot; SetBuiltinVector skips it.
    int fogStart = -1, fogEnd = -1, fogDensity = -1, fogColor = -1, fogParams = -1;
    int ambientSky = -1, ambientEquator = -1, ambientGround = -1, lightModelAmbient = -1;

    FogAndAmbientVectors()
    {
        FindBuiltinVector("tavro_FogStart", &fogStart);
        FindBuiltinVector("tavro_FogEnd", &fogEnd);
        FindBuiltinVector("tavro_FogDensity", &fogDensity);
        FindBuiltinVector("tavro_FogColor", &fogColor);
        FindBuiltinVector("tavro_FogParams", &fogParams);
        FindBuiltinVector("tavro_AmbientSky", &ambientSky);
        FindBuiltinVector("tavro_AmbientEquator", &ambientEquator);
        FindBuiltinVector("tavro_AmbientGround", &ambientGround);
        FindBuiltinVector("glstate_lightmodel_ambient", &lightModelAmbient);
    }
};

const FogAndAmbientVectors& Vectors()
{
    // Filled on the first call and kept from then on. Both callers test GfxDeviceExists first, so
    // the lookup waits until there is a device.
    static const FogAndAmbientVectors s_Vectors;
    return s_Vectors;
}

void SetBuiltinVector(GfxDevice& device, int index, const Vector4f& value)
{
    if (index >= 0)
        device.GetBuiltinParamValues().GetVector(index) = value;
}

Vector4f Splat(float value)
{
    return Vector4f(value, value, value, value);
}

// The fog keywords by mode (index 0 unused).
int32_t FogKeyword(int mode)
{
    // Nothing checks the index, so callers must pass 1 to 3: UpdateFogParams loops over that range
    // and tests the mode before it enables one.
    static const int32_t s_Keywords[4] = {-1, ShaderKeywordMap::Create("FOG_LINEAR"),
                                          ShaderKeywordMap::Create("FOG_EXP"),
                                          ShaderKeywordMap::Create("FOG_EXP2")};
    return s_Keywords[mode];
}

// Alpha stays as it is, whereas Scaled multiplies it too: at scale 2 an alpha of 1 remains 1 here
// and becomes 2 there.
ColorRGBAf ScaledRGB(const ColorRGBAf& color, float scale)
{
    return ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a);
}

ColorRGBAf Scaled(const ColorRGBAf& color, float scale)
{
    return ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
}

ColorRGBAf GammaToLinearRGB(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                      color.a);
}

Vector4f AsVector(const ColorRGBAf& color)
{
    return Vector4f(color.r, color.g, color.b, color.a);
}

bool IsLinear()
{
    return GetActiveColorSpace() == ActiveColorSpace::kLinear;
}

Texture2D* BuiltinSpotCookie()
{
    return dynamic_object_cast<Texture2D>(g_RenderSettingsTextures->FindBuiltinTexture(kSpotCookieName));
}

bool IsFinite(const ColorRGBAf& color)
{
    return std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) &&
           std::isfinite(color.a);
}
} // namespace

IMPLEMENT_OBJECT_CLASS(RenderSettings, &RenderSettingsClassInitialize, &InitializeBuiltinTextures,
                       &RenderSettingsClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    // Both probes start black. The colours have no initialiser in the class and get their defaults
    // from Reset.
    m_AmbientProbe.SetZero();
    m_EffectiveAmbientProbe.SetZero();
}

RenderSettings::~RenderSettings() = default;

// Leaves the skybox material, the stored ambient probe, the generated reflection and the sun as
// they are, and pushes nothing to the shaders: that takes a later Apply.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExponentialSquared;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    // Depends on the provider installed at this moment; Apply looks the cookie up again if this
    // reference resolves to null.
    m_SpotCookie = PPtr<Texture2D>(BuiltinSpotCookie());
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection = PPtr<Cubemap>();
}

// One body serves reading and writing, so the order and names of the fields define the stored
// layout. A change of meaning needs a higher version number and a matching step in UpgradeOldData.
template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Fog, "m_Fog", 0x800);
    // The bool is smaller than the fields that follow, so the stream is padded here; readers and
    // writers share the call and stay in step.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", 0x800);
    transfer.Transfer(m_FogMode, "m_FogMode", 0x800);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 0x800);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 0x800);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 0x800);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 0x800);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", 0x800);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", 0x800);
    transfer.Transfer(m_Sun, "m_Sun");
    // For readers the order matters: the old colour is fetched, the upgrade rewrites fields, and
    // the non-finite check comes last so that it also covers what the upgrade computed.
    if constexpr (TransferFunction::IsReading())
    {
        ColorRGBAf old = m_AmbientSkyColor;
        // Data up to version 1 has a single ambient colour under this name. For later data old
        // keeps the sky colour, and UpgradeOldData does not use it.
        if (transfer.FieldVersionAtMost(1))
            transfer.Transfer(old, "m_AmbientLight");
        UpgradeOldData(transfer, old);
        ReplaceNonFiniteValues();
    }
}
// The header only declares the Transfer template, so its instantiations have to come from here,
// where the body is visible.
INSTANTIATE_OBJECT_TRANSFER(RenderSettings)

template <class TransferFunction>
void RenderSettings::UpgradeOldData(TransferFunction& transfer, const ColorRGBAf& old)
{
    // The steps build on each other, oldest first: data of version 1 passes through all three,
    // data of version 5 only through the last. The single old colour fills all three slots, and
    // flat mode makes it shine evenly.
    if (transfer.FieldVersionAtMost(1))
    {
        m_AmbientSkyColor = old;
        m_AmbientEquatorColor = old;
        m_AmbientGroundColor = old;
        m_AmbientMode = kAmbientFlat;
    }
    // Flat ambient is read from the sky colour, while data up to version 4 has it in the equator
    // colour. After the step above both are equal and this changes nothing.
    if (transfer.FieldVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.FieldVersionAtMost(5))
    {
        // The ambient intensity is converted only in linear colour space and outside trilight
        // mode, so the result depends on the project's colour space at load time. The mode tested
        // is the one the first step may just have set.
        if (m_AmbientMode != kAmbientTrilight && IsLinear())
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
}

// A value a file holds as NaN or infinity would poison every shader that
// reads it: it takes its default with a warning.
void RenderSettings::ReplaceNonFiniteValues()
{
    // A temporary object run through Reset supplies the fallbacks, so the defaults are written
    // down in one place only.
    RenderSettings defaults(kMemTempAlloc, kCreateObjectFromNonMainThread);
    defaults.Reset();
    bool replaced = false;
    auto mendFloat = [&](float& value, float fallback)
    {
        // The shared flag gathers all replacements, so one object gives one warning however many
        // values were bad.
        if (!std::isfinite(value))
            value = fallback, replaced = true;
    };
    auto mendColor = [&](ColorRGBAf& value, const ColorRGBAf& fallback)
    {
        // One bad channel replaces the whole colour, since a mix of stored and default channels
        // would give a hue nobody chose.
        if (!IsFinite(value))
            value = fallback, replaced = true;
    };
    mendColor(m_FogColor, defaults.m_FogColor);
    mendFloat(m_FogDensity, defaults.m_FogDensity);
    mendFloat(m_LinearFogStart, defaults.m_LinearFogStart);
    mendFloat(m_LinearFogEnd, defaults.m_LinearFogEnd);
    mendColor(m_AmbientSkyColor, defaults.m_AmbientSkyColor);
    mendColor(m_AmbientEquatorColor, defaults.m_AmbientEquatorColor);
    mendColor(m_AmbientGroundColor, defaults.m_AmbientGroundColor);
    mendFloat(m_AmbientIntensity, defaults.m_AmbientIntensity);
    mendFloat(m_HaloStrength, defaults.m_HaloStrength);
    mendFloat(m_FlareStrength, defaults.m_FlareStrength);
    mendFloat(m_FlareFadeSpeed, defaults.m_FlareFadeSpeed);
    mendFloat(m_ReflectionIntensity, defaults.m_ReflectionIntensity);
    // The probe is mended coefficient by coefficient, with zero as the fallback; its finite
    // coefficients stay.
    for (float& coefficient : m_AmbientProbe.sh)
        mendFloat(coefficient, 0.0f);
    if (replaced)
        WarningStringObject(
            "RenderSettings held values that are not finite numbers; they take their defaults.",
            GetInstanceID());
}

// Forces values into the ranges the rest of the code expects. A NaN would slip through these
// comparisons, since each of them is false for it; Transfer has replaced such values on reading.
void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = m_FogDensity < 0.0f ? 0.0f : m_FogDensity > 1.0f ? 1.0f : m_FogDensity;
    m_HaloStrength = m_HaloStrength < 0.0f ? 0.0f : m_HaloStrength > 1.0f ? 1.0f : m_HaloStrength;
    if (m_DefaultReflectionResolution < 2)
        m_DefaultReflectionResolution = 2;
    // Keeps the end from lying before the start: 50 and 20 become 50 and 50.01. Equal values pass,
    // and UpdateFogParams copes with the zero range.
    if (m_LinearFogEnd < m_LinearFogStart)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = m_ReflectionBounces < 1 ? 1 : m_ReflectionBounces > 5 ? 5 : m_ReflectionBounces;
}

void RenderSettings::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // Settings of other loaded scenes must not overwrite the global state, so only the object in
    // the manager table applies itself here; the others wait for the scene change callback.
    if (awakeMode == 0 && GetManagerPtrFromTable(kManagerRenderSettings) == this)
        Apply();
}

// ---- global state

void RenderSettings::Apply()
{
    // Can be called repeatedly, since each step overwrites global state from the current fields.
    PassApplyContext& context = GetPassApplyContext();
    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    context.globalProperties.SetTexture(g_LightTextureB0.index, attenuation);
    // Covers an unset reference as well as one that no longer resolves. The built-in cookie is
    // stored in the field itself, so GetSpotCookie returns it from then on.
    if (m_SpotCookie.Get() == nullptr)
        m_SpotCookie = PPtr<Texture2D>(BuiltinSpotCookie());
    UpdateAmbientProbe();
    UpdateFogParams();
    UpdateHaloTexture();
    RefreshLightHalosAndFlares(true, true, m_HaloStrength, m_FlareStrength, m_FlareFadeSpeed);
    if (ReflectionProbes* probes = GetReflectionProbes())
    {
        // Mode 0 takes the reflection generated from the skybox, any other value the custom
        // cubemap. Only the instance ID is passed on.
        const int32_t reflection = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.GetInstanceID()
                                                                : m_CustomReflection.GetInstanceID();
        probes->SetDefaultReflection(reflection, m_ReflectionIntensity);
    }
}

void RenderSettings::UpdateHaloTexture()
{
    // The built-in halo is used for the binding only; m_HaloTexture stays null, unlike the spot
    // cookie in Apply.
    Texture2D* halo = m_HaloTexture.Get();
    GetPassApplyContext().globalProperties.SetTexture(g_HaloFalloff.index,
                                                      halo != nullptr ? halo : GetBuiltinHaloTexture());
}

void RenderSettings::UpdateAmbientProbe()
{
    // Decides whether the stored probe counts or one is built from the three colours. Skybox mode
    // without a material has no sky to represent, so it goes on to the colours.
    const bool skybox = m_SkyboxMaterial.Get() != nullptr;
    if (m_AmbientMode == kAmbientCustom || (m_AmbientMode == kAmbientSkybox && skybox))
    {
        m_EffectiveAmbientProbe = m_AmbientProbe;
        return;
    }
    // The intensity multiplies the gamma values before the conversion. The curve is not linear, so
    // swapping the two steps would change the brightness.
    ColorRGBAf sky = GammaToLinearRGB(ScaledRGB(m_AmbientSkyColor, m_AmbientIntensity));
    ColorRGBAf equator = GammaToLinearRGB(ScaledRGB(m_AmbientEquatorColor, m_AmbientIntensity));
    ColorRGBAf ground = GammaToLinearRGB(ScaledRGB(m_AmbientGroundColor, m_AmbientIntensity));
    // With three equal colours the differences below are zero, which leaves plain uniform light.
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
        equator = ground = sky;
    SphericalHarmonicsL2& probe = m_EffectiveAmbientProbe;
    probe.SetZero();
    // The equator colour shines from everywhere, and the poles add only their difference to it.
    // With sky 0.5, equator 0.3 and ground 0.1 that is 0.3 all round, +0.2 from above and -0.2
    // from below; negative light is intended here.
    probe.AddAmbientLight(equator.r, equator.g, equator.b);
    probe.AddDirectionalLight(Vector3f(0, 1, 0), sky.r - equator.r, sky.g - equator.g, sky.b - equator.b);
    probe.AddDirectionalLight(Vector3f(0, -1, 0), ground.r - equator.r, ground.g - equator.g,
                              ground.b - equator.b);
}

void RenderSettings::UpdateFogParams()
{
    const int32_t mode = m_Fog ? m_FogMode : 0;
    // Set before the device test, so GetCurrentFogMode and the keywords are right without a
    // graphics device too.
    g_CurrentFogMode = mode;
    // A stored mode outside 1 to 3 still counts as fog for the vectors but gets no keyword,
    // because FogKeyword would read past its table.
    const bool known = mode >= kFogLinear && mode <= kFogExponentialSquared;
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        const FogAndAmbientVectors& vectors = Vectors();
        if (mode != 0)
        {
            float c = 0.0f, d = 0.0f;
            if (mode == kFogLinear)
            {
                const float range = m_LinearFogEnd - m_LinearFogStart;
                // Gives c * z + d = 1 at the start and 0 at the end: for 0 to 300, c is about
                // -0.00333 and d is 1, so z = 150 yields 0.5. A range near zero leaves both at 0
                // instead of dividing by it.
                const float k = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
                c = -k;
                d = m_LinearFogEnd * k;
            }
            SetBuiltinVector(device, vectors.fogStart, Splat(m_LinearFogStart));
            SetBuiltinVector(device, vectors.fogEnd, Splat(m_LinearFogEnd));
            SetBuiltinVector(device, vectors.fogDensity, Splat(m_FogDensity));
            SetBuiltinVector(device, vectors.fogParams,
                             Vector4f(m_FogDensity * kFogExp2Factor, m_FogDensity * kFogExpFactor, c, d));
        }
        else
        {
            // With fog off, the start and end move far out and the density is zero, so nothing
            // remains of the previous scene's values.
            SetBuiltinVector(device, vectors.fogStart, Splat(10000.0f));
            SetBuiltinVector(device, vectors.fogEnd, Splat(20000.0f));
            SetBuiltinVector(device, vectors.fogDensity, Splat(0.0f));
            SetBuiltinVector(device, vectors.fogParams, Splat(0.0f));
        }
        SetBuiltinVector(device, vectors.fogColor,
                         AsVector(IsLinear() ? GammaToLinearRGB(m_FogColor) : m_FogColor));
    }
    ShaderKeywordSet& keywords = GetPassApplyContext().keywords;
    // Clearing all three first leaves at most one fog keyword on, whatever mode was active before.
    for (int m = kFogLinear; m <= kFogExponentialSquared; ++m)
        keywords.Disable(FogKeyword(m));
    if (known)
        keywords.Enable(FogKeyword(mode));
}

void RenderSettings::SetupAmbientShaderParams() const
{
    if (!GfxDeviceExists())
        return;
    ColorRGBAf sky = Scaled(m_AmbientSkyColor, m_AmbientIntensity);
    ColorRGBAf equator = Scaled(m_AmbientEquatorColor, m_AmbientIntensity);
    ColorRGBAf ground = Scaled(m_AmbientGroundColor, m_AmbientIntensity);
    // The colours are converted only in linear colour space and after the intensity has been
    // multiplied in, the same order as in UpdateAmbientProbe.
    if (IsLinear())
    {
        sky = GammaToLinearRGB(sky);
        equator = GammaToLinearRGB(equator);
        ground = GammaToLinearRGB(ground);
    }
    GfxDevice& device = GetGfxDevice();
    const FogAndAmbientVectors& vectors = Vectors();
    SetBuiltinVector(device, vectors.ambientSky, AsVector(sky));
    SetBuiltinVector(device, vectors.ambientEquator, AsVector(equator));
    SetBuiltinVector(device, vectors.ambientGround, AsVector(ground));
    // Half of the sky colour as just prepared: in gamma space, the default red of 0.212 at
    // intensity 1 gives 0.106.
    SetBuiltinVector(device, vectors.lightModelAmbient, AsVector(Scaled(sky, 0.5f)));
}

// ---- queries

ColorRGBAf RenderSettings::GetAmbientColor() const
{
    // Stays in the space the colour is stored in and scales alpha as well, with no conversion for
    // linear rendering.
    return Scaled(m_AmbientSkyColor, m_AmbientIntensity);
}

float RenderSettings::GetFogAmount(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // With density 0.01 and distance 100, x is 1 and the amount is 1 - exp(-1), about 0.63.
    const float x = m_FogDensity * distance;
    return 1.0f - std::exp(-(x * x));
}

void RenderSettings::SetFogEnabled(bool enabled)
{
    // The change takes effect at once in the vectors, the keywords and the current fog mode.
    m_Fog = enabled;
    UpdateFogParams();
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie.Get();
}

LightNode* RenderSettings::GetSun() const
{
    // ID 0 means no sun was chosen. An ID that matches no light in the list, for instance because
    // that light is not active, ends in the same fallback below.
    if (m_Sun.instanceID != 0)
        if (LightList* lights = GetGlobalLightList())
            for (LightNode* light = lights->First(); light != nullptr; light = lights->Next(*light))
                if (light->instanceID == m_Sun.instanceID)
                    return light;
    return FindMainDirectionalLight(false);
}

// ---- the class

RenderSettings* GetRenderSettings()
{
    return dynamic_object_cast<RenderSettings>(GetManagerPtrFromTable(kManagerRenderSettings));
}

int32_t GetCurrentFogMode()
{
    return g_CurrentFogMode;
}

void SetRenderSettingsTextures(IRenderSettingsTextures* textures)
{
    // The pointer is kept without taking ownership, so the provider must outlive its use here or
    // be replaced by passing null. A cookie already chosen is not looked up again.
    g_RenderSettingsTextures = textures != nullptr ? textures : &g_NoRenderSettingsTextures;
}

void OnActiveSceneChangedApplyRenderSettings(int32_t, int32_t)
{
    // Without settings in the slot, the global state of the previous scene stays in place.
    if (RenderSettings* settings = GetRenderSettings())
        settings->Apply();
}

void RenderSettingsClassInitialize()
{
    // The list and the probe manager exist before the callback is registered, because the Apply it
    // triggers uses them.
    CreateGlobalLightList();
    ReflectionProbes::Create();
    GlobalCallbacks::Get().activeSceneChanged.Register(&OnActiveSceneChangedApplyRenderSettings);
}

void RenderSettingsClassCleanup()
{
    // Runs in the reverse order: once the callback is gone, no scene change can call Apply while
    // its helpers are being destroyed.
    GlobalCallbacks::Get().activeSceneChanged.Unregister(&OnActiveSceneChangedApplyRenderSettings);
    ReflectionProbes::Destroy();
    DestroyGlobalLightList();
}
