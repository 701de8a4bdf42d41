#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/shaders/PassApplyContext.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/StoredBytes.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// A version-1 file's fields: the single ambient colour before the three.
struct StoredRenderSettingsV1
{
    bool fog = false;
    ColorRGBAf ambientLight{0.2f, 0.3f, 0.4f, 1.0f};
    float fogDensity = 0.01f;

    // Gives the real class's name, so that the file is read as RenderSettings although this struct
    // wrote it.
    static const char* GetTypeString() { return "RenderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version decides how the reader treats the file; under 1 it has to accept the old
        // single colour.
        transfer.SetVersion(1);
        transfer.Transfer(fog, "m_Fog");
        // The flag takes one byte, so padding follows it to bring the colour to a four-byte
        // boundary. The reader expects the same padding.
        transfer.Align();
        transfer.Transfer(ambientLight, "m_AmbientLight");
        transfer.Transfer(fogDensity, "m_FogDensity");
    }
};

// The current layout with a few floats free to damage.
struct StoredRenderSettingsV6
{
    float fogDensity = 0.02f;
    float haloStrength = 0.25f;
    ColorRGBAf fogColor{0.1f, 0.2f, 0.3f, 1.0f};

    static const char* GetTypeString() { return "RenderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(6);
        // Just these three fields are written, so the reader has to cope with the rest being
        // absent.
        transfer.Transfer(fogColor, "m_FogColor");
        transfer.Transfer(fogDensity, "m_FogDensity");
        transfer.Transfer(haloStrength, "m_HaloStrength");
    }
};

class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = CreateScratchObject<RenderSettings>();
        // Each test starts from the defaults, and several compare with them without setting them
        // first.
        m_Settings->Reset();
    }
    void TearDown() override
    {
        DestroyObjectUnchecked(m_Settings);
        // The keywords live in a global context, so a fog keyword switched on here would otherwise
        // still be on in the next test.
        GetPassApplyContext().keywords.Clear();
    }

    Vector4f Builtin(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVector(name, &index)) << name;
        // An unknown name has already failed the expectation above; returning a zero vector avoids
        // reading the device's values at index -1.
        return index >= 0 ? m_Device.GetBuiltinParamValues().GetVector(index) : Vector4f();
    }
    static bool KeywordOn(const char* name)
    {
        return GetPassApplyContext().keywords.IsEnabled(ShaderKeywordMap::Create(name));
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Takes the address of m_Device, which must therefore be declared above it.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    RenderSettings* m_Settings = nullptr;
};

void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    // Compares with a tolerance of a few rounding steps, since the expected values are decimal
    // roundings of computed ones.
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}
} // namespace

TEST_F(RenderSettingsTest, ResetGivesTheDefaults)
{
    const RenderSettings& s = *m_Settings;
    EXPECT_FALSE(s.m_Fog);
    // Mode 3 is exponential squared, as the fog cases below show. The flag is off, so the mode has
    // no effect until fog is enabled.
    EXPECT_EQ(s.m_FogMode, 3);
    EXPECT_EQ(s.m_FogDensity, 0.01f);
    EXPECT_EQ(s.m_LinearFogStart, 0.0f);
    EXPECT_EQ(s.m_LinearFogEnd, 300.0f);
    EXPECT_EQ(s.m_FogColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(s.m_AmbientSkyColor, ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f));
    EXPECT_EQ(s.m_AmbientMode, 0);
    EXPECT_EQ(s.m_AmbientIntensity, 1.0f);
    EXPECT_EQ(s.m_HaloStrength, 0.5f);
    EXPECT_EQ(s.m_FlareStrength, 1.0f);
    EXPECT_EQ(s.m_FlareFadeSpeed, 3.0f);
    EXPECT_EQ(s.m_DefaultReflectionResolution, 128);
    EXPECT_EQ(s.m_ReflectionBounces, 1);
    EXPECT_EQ(s.m_ReflectionIntensity, 1.0f);
}

TEST_F(RenderSettingsTest, FogParametersAndKeywordsFollowTheMode)
{
    struct Case
    {
        const char* what;
        bool fog;
        int mode;
        float density, start, end;
        // x is density / sqrt(ln 2) and y is density / ln 2: 0.5 gives 0.6005612 and 0.7213475. z
        // is -1 / (end - start) and w is end / (end - start): 10 to 30 gives -0.05 and 1.5. With
        // start equal to end both stay 0, which avoids a division by zero. An unknown mode still
        // gets the density terms but no keyword.
        Vector4f params;
        const char* keyword; // null: none
    } cases[] = {
        {"off", false, 2, 0.5f, 0, 300, Vector4f(0, 0, 0, 0), nullptr},
        {"exponential", true, 2, 0.5f, 0, 300, Vector4f(0.6005612f, 0.7213475f, 0, 0), "FOG_EXP"},
        {"exponential squared", true, 3, 0.5f, 0, 300, Vector4f(0.6005612f, 0.7213475f, 0, 0), "FOG_EXP2"},
        {"linear", true, 1, 0.0f, 10, 30, Vector4f(0, 0, -0.05f, 1.5f), "FOG_LINEAR"},
        {"linear without a range", true, 1, 0.0f, 20, 20, Vector4f(0, 0, 0, 0), "FOG_LINEAR"},
        {"unknown mode", true, 7, 0.5f, 0, 300, Vector4f(0.6005612f, 0.7213475f, 0, 0), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Settings->m_FogMode = c.mode;
        m_Settings->m_FogDensity = c.density;
        m_Settings->m_LinearFogStart = c.start;
        m_Settings->m_LinearFogEnd = c.end;
        // Called last because it publishes the fields set above. From the second case on fog is
        // already enabled, so it must publish even when the flag does not change.
        m_Settings->SetFogEnabled(c.fog);
        ExpectVector(Builtin("tavro_FogParams"), c.params);
        EXPECT_EQ(GetCurrentFogMode(), c.fog ? c.mode : 0);
        // Looks at the three keywords in turn, so one left on from the previous case fails as well
        // as a missing one.
        for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            EXPECT_EQ(KeywordOn(keyword), c.keyword != nullptr && std::string(c.keyword) == keyword)
                << keyword;
        if (!c.fog)
        {
            // With fog off, the published distances are large fixed values and not the fields,
            // whose end is 300 in this case.
            ExpectVector(Builtin("tavro_FogStart"), Vector4f(10000, 10000, 10000, 10000));
            ExpectVector(Builtin("tavro_FogEnd"), Vector4f(20000, 20000, 20000, 20000));
            ExpectVector(Builtin("tavro_FogDensity"), Vector4f(0, 0, 0, 0));
        }
        else
            ExpectVector(Builtin("tavro_FogEnd"), Vector4f(c.end, c.end, c.end, c.end));
    }
}

TEST_F(RenderSettingsTest, FogAmountIsTheSameForEveryMode)
{
    EXPECT_EQ(m_Settings->GetFogAmount(10.0f), 0.0f);
    m_Settings->m_Fog = true;
    m_Settings->m_FogDensity = 0.1f;
    // Distance 10 times density 0.1 is 1, so the amount is 1 - e^-1, about 0.632. Linear mode uses
    // the same formula and ignores its start and end.
    const float expected = 1.0f - std::exp(-1.0f);
    for (int mode : {1, 2, 3})
    {
        m_Settings->m_FogMode = mode;
        EXPECT_FLOAT_EQ(m_Settings->GetFogAmount(10.0f), expected) << mode;
    }
}

TEST_F(RenderSettingsTest, AmbientProbeFollowsTheMode)
{
    auto onlyConstantTerms = [](const SphericalHarmonicsL2& sh)
    {
        // Coefficient 0 is the constant term and 1 to 8 vary with direction. The nonzero check at
        // the end keeps a probe that was left empty from passing as flat.
        for (int channel = 0; channel < 3; ++channel)
            for (int k = 1; k < 9; ++k)
                if (std::fabs(sh.GetCoefficient(channel, k)) > 1e-7f)
                    return false;
        return sh.GetCoefficient(0, 0) != 0.0f;
    };
    // Trilight with three equal colours, and skybox mode without a material
    // (the flat ambient of the sky colour): constant terms only.
    m_Settings->m_AmbientMode = kAmbientTrilight;
    m_Settings->m_AmbientEquatorColor = m_Settings->m_AmbientGroundColor = m_Settings->m_AmbientSkyColor;
    // The effective probe is derived, so it has to be updated after a change of mode or colour and
    // before it is read.
    m_Settings->UpdateAmbientProbe();
    EXPECT_TRUE(onlyConstantTerms(m_Settings->GetEffectiveAmbientProbe()));
    const SphericalHarmonicsL2 trilightFlat = m_Settings->GetEffectiveAmbientProbe();

    m_Settings->Reset();
    // If the stored probe were used in this mode, both the flatness check and the comparison with
    // the trilight result would fail.
    m_Settings->m_AmbientProbe.sh[5] = 3.0f; // ignored: no skybox material
    m_Settings->UpdateAmbientProbe();
    EXPECT_TRUE(onlyConstantTerms(m_Settings->GetEffectiveAmbientProbe()));
    EXPECT_TRUE(m_Settings->GetEffectiveAmbientProbe() == trilightFlat);

    m_Settings->m_AmbientMode = kAmbientTrilight;
    m_Settings->UpdateAmbientProbe();
    EXPECT_FALSE(onlyConstantTerms(m_Settings->GetEffectiveAmbientProbe())) << "sky and ground differ";

    m_Settings->m_AmbientMode = kAmbientCustom;
    // Custom mode takes the stored probe unchanged, including the 3.0 written to it above, which
    // the skybox mode ignored.
    m_Settings->UpdateAmbientProbe();
    EXPECT_TRUE(m_Settings->GetEffectiveAmbientProbe() == m_Settings->m_AmbientProbe);
}

TEST_F(RenderSettingsTest, ConsistencyClampsOutOfRangeValues)
{
    struct Case
    {
        int bounces, expectedBounces;
        float start, end, expectedEnd;
        float density, expectedDensity;
    } cases[] = {
        {0, 1, 20, 10, 20.01f, -1.0f, 0.0f},
        {9, 5, 0, 300, 300, 2.0f, 1.0f},
        {3, 3, 5, 5, 5, 0.5f, 0.5f},
    };
    // Bounces are held within 1 to 5 and density within 0 to 1. A fog end below its start moves to
    // just past it, 20 and 10 giving 20.01, while an end equal to the start is left alone. A
    // reflection resolution of 1 is raised to 2.
    for (const Case& c : cases)
    {
        m_Settings->m_ReflectionBounces = c.bounces;
        m_Settings->m_LinearFogStart = c.start;
        m_Settings->m_LinearFogEnd = c.end;
        m_Settings->m_FogDensity = c.density;
        m_Settings->m_DefaultReflectionResolution = 1;
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->m_ReflectionBounces, c.expectedBounces);
        EXPECT_FLOAT_EQ(m_Settings->m_LinearFogEnd, c.expectedEnd);
        EXPECT_EQ(m_Settings->m_FogDensity, c.expectedDensity);
        EXPECT_EQ(m_Settings->m_DefaultReflectionResolution, 2);
    }
}

TEST_F(RenderSettingsTest, AVersionOneAmbientLightBecomesAFlatAmbient)
{
    StoredRenderSettingsV1 stored;
    dynamic_array<uint8_t> file = WriteStoredValueFile(RenderSettings::kClassID, "RenderSettings", stored);
    // The file holds none of the three newer colours, and the expected one differs from the
    // default sky colour, so the values must come from converting the old field.
    ReadObjectFileInto(file, *m_Settings);
    const ColorRGBAf expected(0.2f, 0.3f, 0.4f, 1.0f);
    EXPECT_EQ(m_Settings->m_AmbientMode, kAmbientFlat);
    EXPECT_EQ(m_Settings->m_AmbientSkyColor, expected);
    EXPECT_EQ(m_Settings->m_AmbientEquatorColor, expected);
    EXPECT_EQ(m_Settings->m_AmbientGroundColor, expected);
}

TEST_F(RenderSettingsTest, NonFiniteStoredValuesTakeTheirDefaultsWithAWarning)
{
    StoredRenderSettingsV6 stored;
    stored.fogDensity = NAN;
    // One bad channel discards the whole colour: red was a valid 0.1 but is expected to return as
    // the default 0.5.
    stored.fogColor.g = INFINITY;
    ReportCapture log;
    dynamic_array<uint8_t> file = WriteStoredValueFile(RenderSettings::kClassID, "RenderSettings", stored);
    ReadObjectFileInto(file, *m_Settings);
    EXPECT_EQ(m_Settings->m_FogDensity, 0.01f);
    EXPECT_EQ(m_Settings->m_FogColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(m_Settings->m_HaloStrength, 0.25f) << "finite values stay";
    // One warning covers the read, though two fields were bad.
    EXPECT_EQ(log.CountContaining("not finite"), 1);
}

TEST_F(RenderSettingsTest, StoredFormRoundTripsAndATruncatedOneFails)
{
    m_Settings->m_Fog = true;
    m_Settings->m_FogMode = 1;
    m_Settings->m_AmbientIntensity = 0.75f;
    // The last of the 27 coefficients, three channels of nine, so a probe that was stored short
    // would show.
    m_Settings->m_AmbientProbe.sh[26] = 4.0f;
    m_Settings->m_Sun.instanceID = 0;
    StoredBytes bytes = WriteStoredBytes(*m_Settings);
    // Pins the stored size, so that a field added, dropped or padded differently is noticed here.
    EXPECT_EQ(bytes.size(), 300u);
    RenderSettings* copy = CreateScratchObject<RenderSettings>();
    ASSERT_TRUE(ReadStoredBytes(*copy, bytes));
    EXPECT_TRUE(copy->m_Fog);
    EXPECT_EQ(copy->m_FogMode, 1);
    EXPECT_EQ(copy->m_AmbientIntensity, 0.75f);
    EXPECT_EQ(copy->m_AmbientProbe.sh[26], 4.0f);
    // Cuts the data in half. The read must return false and report it, not fill the remaining
    // fields from beyond the end.
    bytes.resize(150);
    ReportCapture log;
    EXPECT_FALSE(ReadStoredBytes(*copy, bytes));
    EXPECT_TRUE(log.Contains("corrupted"));
    DestroyObjectUnchecked(copy);
}

// Every cut of the stored form fails; copies with flipped bits either fail
// or read into finite values that the consistency check brings in range, and
// Apply takes them.
TEST_F(RenderSettingsTest, DamagedStoredFormsFailOrReadSaneValues)
{
    m_Settings->m_Fog = true;
    m_Settings->m_FogMode = 2;
    m_Settings->m_Sun.instanceID = 0;
    const StoredBytes bytes = WriteStoredBytes(*m_Settings);
    RenderSettings* copy = CreateScratchObject<RenderSettings>();
    ReportCapture log;
    // Runs from an empty buffer to one byte short of the full size; the complete form is left out
    // because it reads successfully.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(ReadStoredBytes(*copy, StoredBytes(bytes.begin(), bytes.begin() + ptrdiff_t(size))))
            << "cut at " << size;

    // A fixed seed gives the same flips on each run, so the round number in a failure message is
    // enough to reproduce it.
    std::mt19937 random(60);
    for (int round = 0; round < 400; ++round)
    {
        StoredBytes flipped = bytes;
        for (int i = 0, flips = 1 + int(random() % 3); i < flips; ++i)
        {
            // Picks one bit of the whole buffer: bit 19 is bit 3 of byte 2, with mask 8. A round
            // makes one to three flips, and two on the same bit cancel out.
            const size_t bit = random() % (flipped.size() * 8);
            flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        if (!ReadStoredBytes(*copy, flipped))
            continue;
        // References name no object of this test.
        copy->m_Sun.instanceID = 0;
        copy->m_SkyboxMaterial = PPtr<Material>();
        copy->m_HaloTexture = PPtr<Texture2D>();
        copy->m_SpotCookie = PPtr<Texture2D>();
        copy->m_CustomReflection = PPtr<Cubemap>();
        copy->m_GeneratedSkyboxReflection = PPtr<Cubemap>();
        // Has to run before the checks below: a flipped float can be finite and still out of
        // range, and the limits on density and fog end hold only after this.
        copy->CheckConsistency();
        const float values[] = {copy->m_FogDensity,       copy->m_LinearFogStart,     copy->m_LinearFogEnd,
                                copy->m_AmbientIntensity, copy->m_HaloStrength,       copy->m_FlareStrength,
                                copy->m_FlareFadeSpeed,   copy->m_ReflectionIntensity};
        for (float value : values)
            ASSERT_TRUE(std::isfinite(value)) << "round " << round;
        for (float coefficient : copy->m_AmbientProbe.sh)
            ASSERT_TRUE(std::isfinite(coefficient)) << "round " << round;
        EXPECT_GE(copy->m_FogDensity, 0.0f);
        EXPECT_LE(copy->m_FogDensity, 1.0f);
        EXPECT_GE(copy->m_LinearFogEnd, copy->m_LinearFogStart);
        copy->Apply();
    }
    DestroyObjectUnchecked(copy);
}

TEST_F(RenderSettingsTest, AmbientShaderValuesAreTheColoursTimesTheIntensity)
{
    m_Settings->m_AmbientIntensity = 2.0f;
    m_Settings->SetupAmbientShaderParams();
    const ColorRGBAf& sky = m_Settings->m_AmbientSkyColor;
    // The intensity scales alpha as well as the colour, so an alpha of 1 is published as 2. The
    // glstate value below gets the plain colour without the intensity, and GetAmbientColor agrees
    // with the scaled one.
    ExpectVector(Builtin("tavro_AmbientSky"), Vector4f(sky.r * 2, sky.g * 2, sky.b * 2, sky.a * 2));
    ExpectVector(Builtin("glstate_lightmodel_ambient"), Vector4f(sky.r, sky.g, sky.b, sky.a));
    EXPECT_EQ(m_Settings->GetAmbientColor(), ColorRGBAf(sky.r * 2, sky.g * 2, sky.b * 2, sky.a * 2));
}
