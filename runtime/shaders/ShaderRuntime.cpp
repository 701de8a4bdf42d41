/*
 * Feeds time and colour-space constants to the device's built-in shader vectors, sets up and tears
 * down the keyword map, and holds the maximum LOD used in shader parsing. The one-argument
 * SetShaderTimeValues gathers times from the time manager and passes them to the three-argument
 * one, which writes the vectors. The LOD is a plain global guarded by a flag, so that a reset
 * takes effect once per parse session, until ReleaseParseGlobals.
 */
#include "runtime/shaders/ShaderRuntime.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/tintforge/ParseDriver.h"

namespace
{
int32_t g_GlobalMaximumLOD = std::numeric_limits<int32_t>::max();
// True once ResetGlobalMaximumLOD has run; it makes further resets do nothing.
bool g_GlobalMaximumLODSet = false;

void InitializeShaderRuntime(void*)
{
    ShaderKeywordMap::Initialize();
}
void CleanupShaderRuntime(void*)
{
    ShaderKeywordMap::Cleanup();
}
StaticInitAndCleanupRegistration g_ShaderRuntimeRegistration(InitializeShaderRuntime, CleanupShaderRuntime,
                                                             0);

// The built-in vectors this unit writes.
enum TimeVector : int
{
    kVecTime = 70,
    kVecSinTime = 71,
    kVecCosTime = 72,
    kVecPiTime = 73,
    kVecDeltaTime = 74,
    kVecColorSpaceGrey = 84,
    kVecColorSpaceDouble = 85,
    kVecColorSpaceLuminance = 86,
    kVecColorSpaceDielectricSpec = 97,
};

// Keeps a delta within [0.005, 0.2], so its reciprocal stays between 5 and 200 and a paused frame
// with delta 0 does not divide by zero.
float ClampDelta(float value)
{
    if (value < 0.005f)
        return 0.005f;
    if (value > 0.2f)
        return 0.2f;
    return value;
}

// Copies the bits to give exactly that float, with no decimal rounding and no aliasing cast.
float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

// Without a time manager the struct's default values are returned.
ShaderTime GetShaderTime()
{
    ShaderTime time;
    if (const TimeManager* manager = GetTimeManagerPtr())
    {
        time.currentTime = float(manager->GetTimeSinceLevelLoad());
        time.deltaTime = manager->GetDeltaTime();
        time.smoothDeltaTime = manager->GetSmoothDeltaTime();
    }
    return time;
}

// A negative t asks for the current level time, while 0 is a real time and is used as given. The
// deltas come from the time manager either way.
void SetShaderTimeValues(float t)
{
    const ShaderTime time = GetShaderTime();
    SetShaderTimeValues(t < 0.0f ? time.currentTime : t, time.deltaTime, time.smoothDeltaTime);
}

void SetShaderTimeValues(float t, float deltaTime, float smoothDeltaTime)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    float dt = ClampDelta(deltaTime);
    float sdt = ClampDelta(smoothDeltaTime);
    constexpr float kPi = 3.14159274f;

    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // For t = 2 this is (0.1, 2, 4, 6).
    values.GetVector(kVecTime) = Vector4f(t * 0.05f, t, t * 2.0f, t * 3.0f);
    values.GetVector(kVecSinTime) =
        Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    values.GetVector(kVecCosTime) =
        Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    // Wraps t to 4t at pi: for t = 2, about (2, 0.858, 2.858, 1.717).
    values.GetVector(kVecPiTime) = Vector4f(std::fmod(t, kPi), std::fmod(t * 2.0f, kPi),
                                            std::fmod(t * 3.0f, kPi), std::fmod(t * 4.0f, kPi));
    values.GetVector(kVecDeltaTime) = Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt);

    // Both branches write the same four vectors, so after a change of colour space the next call
    // leaves none with old values. The w of the luminance vector differs too: 1 for linear, 0 for
    // gamma.
    if (GetActiveColorSpace() == ActiveColorSpace::kLinear)
    {
        const float grey = 0.214041144f;
        const float doubled = 4.5947938f;
        const float dielectric = FloatFromBits(0x3D23D706u);
        values.GetVector(kVecColorSpaceGrey) = Vector4f(grey, grey, grey, 0.5f);
        values.GetVector(kVecColorSpaceDouble) = Vector4f(doubled, doubled, doubled, 2.0f);
        values.GetVector(kVecColorSpaceDielectricSpec) =
            Vector4f(dielectric, dielectric, dielectric, 1.0f - dielectric);
        values.GetVector(kVecColorSpaceLuminance) =
            Vector4f(0.0396819152f, 0.45802179f, 0.00609653955f, 1.0f);
    }
    else
    {
        const float dielectric = 0.220916301f;
        values.GetVector(kVecColorSpaceGrey) = Vector4f(0.5f, 0.5f, 0.5f, 0.5f);
        values.GetVector(kVecColorSpaceDouble) = Vector4f(2.0f, 2.0f, 2.0f, 2.0f);
        values.GetVector(kVecColorSpaceDielectricSpec) =
            Vector4f(dielectric, dielectric, dielectric, 1.0f - dielectric);
        values.GetVector(kVecColorSpaceLuminance) = Vector4f(0.22f, 0.707f, 0.071f, 0.0f);
    }
}

namespace Tintforge
{
// Lifts the limit the first time only. After Reset, SetGlobalMaximumLOD(300) and another Reset,
// the limit is still 300; it returns to the maximum after ReleaseParseGlobals and a new Reset.
void ResetGlobalMaximumLOD()
{
    if (g_GlobalMaximumLODSet)
        return;
    g_GlobalMaximumLOD = std::numeric_limits<int32_t>::max();
    g_GlobalMaximumLODSet = true;
}

// Rearms the reset but leaves the LOD value itself until that reset runs.
void ReleaseParseGlobals()
{
    g_GlobalMaximumLODSet = false;
    // Swapping with a temporary hands the old string to it, to be destroyed at the end of the
    // statement.
    EngineString().swap(CurrentShaderName());
}

int32_t GetGlobalMaximumLOD()
{
    return g_GlobalMaximumLOD;
}

void SetGlobalMaximumLOD(int32_t lod)
{
    g_GlobalMaximumLOD = lod;
}
} // namespace Tintforge
