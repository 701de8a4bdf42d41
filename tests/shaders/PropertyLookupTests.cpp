/*
 * Checks where shader property lookups find their values, and which time and colour-space vectors
 * are published in the device's built-in table. A lookup takes a material sheet and a global sheet
 * and reports, through its last argument, the kind of source that answered and the index inside
 * it. Built-in identifiers go to the device's tables; other names try the material, then the
 * globals, then a default. The time tests set a clock, deltas or a colour space, call
 * SetShaderTimeValues and read the vectors back by index. Much of this is global state, so the
 * fixtures work on a new device for each test and undo what they change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "runtime/shaders/tintforge/PropertyLookup.h"
#include "tests/shaders/ShaderTestSupport.h"

using namespace Tintforge;

namespace
{
// A source packs its kind and index into one value. These helpers take it apart for checks in
// which only one half matters.
uint32_t Kind(PropertySource source)
{
    return PropertySourceKindOf(source);
}
uint32_t Index(PropertySource source)
{
    return PropertySourceIndexOf(source);
}

class PropertyLookups : public ::testing::Test
{
protected:
    // Built-in textures are global, so leftovers are dropped before new ones are made. The device
    // is a member and already exists when SetUp runs.
    void SetUp() override
    {
        ResetBuiltinTexturesForTests();
        InitializeBuiltinTextures();
    }
    // Runs before the members are destroyed, so the textures are reset while their device still
    // exists.
    void TearDown() override { ResetBuiltinTexturesForTests(); }

    ShaderTestDevice m_Device;
    ShaderPropertySheet m_Material{kMemShader};
    ShaderPropertySheet m_Global{kMemShader};
    PropertySource m_Source = 0;
};

TEST_F(PropertyLookups, FloatsAndVectorsComeFromMaterialGlobalOrDevice)
{
    const int32_t gloss = PropertyID("_Gloss"), fade = PropertyID("_Fade"), missing = PropertyID("_NoSuch");
    m_Global.SetFloat(fade, false, 0.25f);
    m_Global.SetFloat(gloss, false, 0.75f);
    // Setting "_Other" first puts "_Gloss" second among the material's floats, which is why the
    // source below has index 1. Among the globals "_Fade" comes first and has index 0.
    m_Material.SetFloat(PropertyID("_Other"), false, 1.0f);
    m_Material.SetFloat(gloss, false, 0.5f);

    // Both sheets hold "_Gloss"; the material's 0.5 hides the global 0.75.
    EXPECT_EQ(LookupFloat(&m_Material, &m_Global, gloss, m_Source), 0.5f);
    EXPECT_EQ(m_Source, MakePropertySource(kSourceMaterial, 1));
    EXPECT_EQ(LookupFloat(&m_Material, &m_Global, fade, m_Source), 0.25f);
    EXPECT_EQ(m_Source, MakePropertySource(kSourceGlobal, 0));
    EXPECT_EQ(LookupFloat(&m_Material, &m_Global, missing, m_Source), 0.0f);
    EXPECT_EQ(Kind(m_Source), kSourceNotFound);
    EXPECT_EQ(Index(m_Source), 0xFFFFFFFFu);
    // The ID -1 means that there is no property at all. It also yields zero, but with a kind of
    // its own, so it can be told from a name that no sheet holds.
    EXPECT_EQ(LookupFloat(&m_Material, &m_Global, -1, m_Source), 0.0f);
    EXPECT_EQ(m_Source, MakePropertySource(kSourceNoProperty, 0xFFFFFFFFu));
    // Null sheets are skipped, which leaves the zero default.
    EXPECT_EQ(LookupFloat(nullptr, nullptr, gloss, m_Source), 0.0f);

    // Built-ins read the device's vector table whatever their kind.
    SetShaderTimeValues(8.0f);
    const int32_t time = PropertyID("_Time");
    // "_Time" holds the time divided by 20, then the time once, twice and three times: 0.4, 8, 16,
    // 24 for a time of 8. A float lookup takes the first component.
    EXPECT_EQ(LookupFloat(&m_Material, &m_Global, time, m_Source), 0.4f);
    EXPECT_EQ(m_Source, MakePropertySource(kSourceBuiltin, 70));
    const Vector4f* timeVector = LookupVector(&m_Material, &m_Global, time, m_Source);
    EXPECT_EQ(*timeVector, Vector4f(0.4f, 8, 16, 24));
    // The result points at the device's own entry and is not a copy, so it shows whatever the
    // table holds at the moment it is read.
    EXPECT_EQ(timeVector, &GetGfxDevice().GetBuiltinParamValues().vectors[70]);
    m_Material.SetVector(time, Vector4f(1, 1, 1, 1), false);
    EXPECT_EQ(Kind(m_Source), kSourceBuiltin);

    const int32_t tint = PropertyID("_Tint");
    m_Global.SetVector(tint, Vector4f(1, 2, 3, 4), false);
    EXPECT_EQ(*LookupVector(&m_Material, &m_Global, tint, m_Source), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(Kind(m_Source), kSourceGlobal);
    // A missing vector gives a pointer to a zero vector and not null, so the result can be read
    // without a test.
    EXPECT_EQ(*LookupVector(&m_Material, &m_Global, missing, m_Source), Vector4f());
    EXPECT_EQ(Kind(m_Source), kSourceNotFound);
}

TEST_F(PropertyLookups, MatricesOnlyReadTheMatrixTableInsideIt)
{
    Matrix4x4f view = Matrix4x4f::identity;
    // The 5 makes this matrix differ from the identity, which is also what a failed lookup
    // returns.
    view.Get(0, 3) = 5.0f;
    GetGfxDevice().GetBuiltinParamValues().matrices[0] = view;
    EXPECT_EQ(*LookupMatrix(&m_Material, &m_Global, PropertyID("tavro_MatrixV"), m_Source), view);
    EXPECT_EQ(m_Source, MakePropertySource(kSourceBuiltin, 0));

    // "_Time" is vector 70: past the 17 matrices, so no built-in matrix.
    const int32_t time = PropertyID("_Time");
    EXPECT_EQ(*LookupMatrix(&m_Material, &m_Global, time, m_Source), Matrix4x4f::identity);
    EXPECT_EQ(Kind(m_Source), kSourceNotFound);
    // Once ruled out as a built-in matrix, the identifier is searched in the sheets like any other
    // name, so a global matrix set under it is found.
    m_Global.SetMatrix(time, view);
    EXPECT_EQ(*LookupMatrix(&m_Material, &m_Global, time, m_Source), view);
    EXPECT_EQ(Kind(m_Source), kSourceGlobal);

    const int32_t custom = PropertyID("_Custom");
    m_Material.SetMatrix(custom, view);
    EXPECT_EQ(*LookupMatrix(&m_Material, &m_Global, custom, m_Source), view);
    EXPECT_EQ(m_Source, MakePropertySource(kSourceMaterial, 0));
    EXPECT_EQ(*LookupMatrix(&m_Material, &m_Global, -1, m_Source), Matrix4x4f::identity);
    EXPECT_EQ(Kind(m_Source), kSourceNoProperty);
}

TEST_F(PropertyLookups, TexturesFallToTheirDeclaredDefaultThenToTheDimensionDefault)
{
    const int32_t normal = PropertyID("_BumpMap");
    ShaderTextureDeclaration bump;
    bump.dimension = kTexDim2D;
    bump.defaultTextureName = "bump";
    // Declares the property without assigning a texture, so the lookups below have just the
    // default name "bump" and its dimension to go by.
    m_Material.AddTextureProperty(normal, &bump);

    const ShaderTextureSlot* slot = LookupTexture(&m_Material, &m_Global, normal, kTexDim2D, m_Source);
    // The declared default resolves to built-in texture 7, and the slot returned is the device's
    // own entry.
    EXPECT_EQ(m_Source, MakePropertySource(kSourceBuiltin, 7));
    EXPECT_STREQ(FindTextureByID(slot->textureID)->GetName(), "TavroNormalMap");
    EXPECT_EQ(slot, &DeviceBuiltinTextureSlot(GetGfxDevice(), 7));

    // A 2-D default does not answer a cube request: the cube default does.
    slot = LookupTexture(&m_Material, &m_Global, normal, kTexDimCube, m_Source);
    EXPECT_EQ(Kind(m_Source), kSourceNotFound);
    EXPECT_EQ(slot, &GetDefaultTexEnv(kTexDimCube));

    // Without a "bump" texture on the device, the dimension's default.
    ShaderTextureSlot saved = DeviceBuiltinTextureSlot(GetGfxDevice(), 7);
    DeviceBuiltinTextureSlot(GetGfxDevice(), 7) = ShaderTextureSlot();
    slot = LookupTexture(&m_Material, &m_Global, normal, kTexDim2D, m_Source);
    EXPECT_EQ(Kind(m_Source), kSourceNotFound);
    EXPECT_EQ(slot->textureID, GetDefaultTextureID(kTexDim2D));
    DeviceBuiltinTextureSlot(GetGfxDevice(), 7) = saved;

    // An assigned texture of the requested dimension wins; another dimension is passed over.
    m_Material.SetTextureByID(normal, 77, kTexDim2D);
    slot = LookupTexture(&m_Material, &m_Global, normal, kTexDimAny, m_Source);
    EXPECT_EQ(m_Source, MakePropertySource(kSourceMaterial, 3));
    EXPECT_EQ(slot->textureID, 77);
    m_Global.SetTextureByID(normal, 78, kTexDim3D);
    // The material's texture 77 is 2-D and does not fit a 3-D request, so the search goes on to
    // the globals and finds 78. A match in dimension thus counts for more than the order of the
    // sheets.
    slot = LookupTexture(&m_Material, &m_Global, normal, kTexDim3D, m_Source);
    EXPECT_EQ(m_Source, MakePropertySource(kSourceGlobal, 0));
    EXPECT_EQ(slot->textureID, 78);

    // A built-in texture name reads the device first.
    slot = LookupTexture(nullptr, nullptr, PropertyID("white"), kTexDimAny, m_Source);
    // Both sheets are null, so this slot can only have come from the device.
    EXPECT_EQ(m_Source, MakePropertySource(kSourceBuiltin, 0));
    EXPECT_EQ(slot->textureID, GetBuiltinWhiteTexture()->GetTextureID());
}

TEST_F(PropertyLookups, BuiltinIdentifiersOutsideTheTextureTableAreNoBuiltinTextures)
{
    // "_Time" (vector 70) names no built-in texture, as identifier or as a
    // declared default; the lookup goes on to the sheets and the default.
    const int32_t time = PropertyID("_Time");
    const ShaderTextureSlot* slot = LookupTexture(&m_Material, &m_Global, time, kTexDim2D, m_Source);
    EXPECT_EQ(Kind(m_Source), kSourceNotFound);
    EXPECT_EQ(slot, &GetDefaultTexEnv(kTexDim2D));

    const int32_t detail = PropertyID("_Detail");
    ShaderTextureDeclaration odd;
    odd.dimension = kTexDim2D;
    odd.defaultTextureName = "_Time";
    m_Material.AddTextureProperty(detail, &odd);
    slot = LookupTexture(&m_Material, &m_Global, detail, kTexDim2D, m_Source);
    // The texture is declared but its default name leads to no built-in texture, so the source is
    // reported as not found and not as the material.
    EXPECT_EQ(Kind(m_Source), kSourceNotFound);

    // A vector identifier inside the table's range does read it (the kind bits are ignored).
    const int32_t lightColor = PropertyID("tavro_LightColor0");
    slot = LookupTexture(&m_Material, &m_Global, lightColor, kTexDimAny, m_Source);
    // The identifier's index is 0, so it reads the same texture slot as "white".
    EXPECT_EQ(m_Source, MakePropertySource(kSourceBuiltin, 0));
}

TEST_F(PropertyLookups, BuffersTakeTheFirstNonZeroValue)
{
    const int32_t buffer = PropertyID("_Buffer");
    // No sheet holds a buffer, so the result points at a zero; the kind alone tells a missing name
    // from the ID -1.
    EXPECT_EQ(*LookupBuffer(&m_Material, &m_Global, buffer, m_Source), 0);
    EXPECT_EQ(Kind(m_Source), kSourceNotFound);
    EXPECT_EQ(*LookupBuffer(&m_Material, &m_Global, -1, m_Source), 0);
    EXPECT_EQ(Kind(m_Source), kSourceNoProperty);
}

TEST_F(PropertyLookups, TextureBindingsResolveToTheDefaultTexture)
{
    ShaderTextureSlot slot;
    slot.dimension = kTexDimCube;
    int32_t out[3];
    // The two numbers pass through unchanged. The third output is the slot's texture, or the
    // default for the slot's dimension when its texture ID is 0.
    ShaderTextureSlot::ResolveBinding(slot, 4, 5, out);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], GetDefaultTextureID(kTexDimCube));
    slot.textureID = 99;
    ShaderTextureSlot::ResolveBinding(slot, 0, 0, out);
    EXPECT_EQ(out[2], 99);

    ShaderTextureSlot declared;
    declared.dimension = kTexDim2D;
    // Preparing a default does not look up a texture: the ID stays 0 and the name is kept as a
    // property ID, to be resolved when the slot is looked up.
    ShaderTextureSlot::InitDefault(declared, "grey", kTexDim2D);
    EXPECT_EQ(declared.textureID, 0);
    EXPECT_EQ(declared.dimension, kTexDim2D);
    EXPECT_EQ(declared.requiredDimension, kTexDim2D);
    EXPECT_EQ(declared.defaultName, PropertyID("grey"));
}

TEST_F(PropertyLookups, TheDeviceReadsSheetsThroughTheirLookupSide)
{
    // The lookup side is the sheet itself seen through an interface, not a separate object, so
    // later changes to the sheet show through it.
    EXPECT_EQ(GetPropertySheetLookup(m_Material), &m_Material);
    EXPECT_EQ(GetDefaultTexture(kTexDimCube), GetDefaultTextureID(kTexDimCube));

    // Linear space has to be set before SetVector, because a value flagged as a colour is
    // converted when it is stored: 0.5 becomes 0.214041.
    ScopedColorSpace linear(1);
    const int32_t tint = PropertyID("_Tint"), normal = PropertyID("_BumpMap");
    m_Material.SetFloat(PropertyID("_Gloss"), false, 0.5f);
    m_Material.SetVector(tint, Vector4f(0.5f, 0.5f, 0.5f, 1), true);
    ShaderTextureDeclaration bump;
    bump.dimension = kTexDim2D;
    bump.defaultTextureName = "bump";
    m_Material.AddTextureProperty(normal, &bump);
    const ShaderPropertyLookup& lookup = *GetPropertySheetLookup(m_Material);

    Vector4f vector;
    uint32_t index = 0;
    ASSERT_TRUE(lookup.FindVector(tint, vector, index));
    EXPECT_EQ(index, uint32_t(m_Material.FindPosition(ShaderPropertySheet::kTypeVector, tint)));
    EXPECT_NEAR(vector.x, 0.214041f, 1e-5f); // programs read the stored linear value
    float value = 0;
    EXPECT_TRUE(lookup.FindFloat(PropertyID("_Gloss"), value, index));
    EXPECT_EQ(value, 0.5f);
    // Each type is searched on its own, so a name set as a vector is not found as a float.
    EXPECT_FALSE(lookup.FindFloat(tint, value, index));

    TextureID texture = 0;
    int32_t dimension = 0;
    // No texture is assigned yet, so the answer is the built-in texture behind "bump". After
    // SetTextureByID the same call gives 55.
    ASSERT_TRUE(lookup.FindTexture(normal, texture, dimension, index));
    EXPECT_EQ(texture, DeviceBuiltinTextureSlot(GetGfxDevice(), 7).textureID);
    EXPECT_EQ(dimension, kTexDim2D);
    m_Material.SetTextureByID(normal, 55, kTexDim2D);
    ASSERT_TRUE(lookup.FindTexture(normal, texture, dimension, index));
    EXPECT_EQ(texture, 55);
}

// Copies the bytes, since reading an integer through a float pointer would break the language's
// aliasing rules.
float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The deltas a test hands over: fixed values.
float g_Delta = 0.0f, g_SmoothDelta = 0.0f;

// The clock the time manager follows in these tests.
double g_ClockNow = 0.0;
double TestClock()
{
    return g_ClockNow;
}
// Time stands still for the manager until a test changes g_ClockNow, which makes its frames
// repeatable.
class TestClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return TestClock(); }
};
TestClockTime g_TestClockTime;

class ShaderTimeValues : public ::testing::Test
{
protected:
    // Refers straight into the device's table, so it shows the result of the latest
    // SetShaderTimeValues call.
    const Vector4f& Vector(int index) { return m_Device.Device().GetBuiltinParamValues().vectors[index]; }

    ShaderTestDevice m_Device;
};

TEST_F(ShaderTimeValues, TimeVectorsFromAnOverride)
{
    g_Delta = 0.02f;
    g_SmoothDelta = 0.04f;
    SetShaderTimeValues(8.0f, g_Delta, g_SmoothDelta);
    EXPECT_EQ(Vector(70), Vector4f(0.4f, 8, 16, 24));
    // The angles 1, 2, 4 and 8 are an eighth, a quarter, a half and the whole of the time; the
    // cosines below use the same four.
    EXPECT_EQ(Vector(71), Vector4f(std::sin(1.0f), std::sin(2.0f), std::sin(4.0f), std::sin(8.0f)));
    EXPECT_EQ(Vector(72), Vector4f(std::cos(1.0f), std::cos(2.0f), std::cos(4.0f), std::cos(8.0f)));
    const float pi = 3.14159274f;
    // The time is multiplied by 1, 2, 3 and 4 first and reduced by pi afterwards, so the last
    // component is the remainder of 32.
    EXPECT_EQ(Vector(73), Vector4f(std::fmod(8.0f, pi), std::fmod(16.0f, pi), std::fmod(24.0f, pi),
                                   std::fmod(32.0f, pi)));
    // Each delta is followed by its reciprocal, the plain one before the smoothed one: 0.02 with
    // 50, then 0.04 with 25.
    EXPECT_EQ(Vector(74), Vector4f(0.02f, 1.0f / 0.02f, 0.04f, 1.0f / 0.04f));

    // A negative time reads the time manager's: its second frame after a reset
    // advances one step of the scale, here 2 seconds.
    SetTimeManagerClock(&g_TestClockTime);
    auto* time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    ASSERT_NE(time, nullptr);
    time->SetTimeScale(100.0f);
    time->ResetTime(true);
    // Two half-second frames at scale 100 would add up to 100 seconds if the clock's difference
    // were counted. The 2.0 expected below shows that the first frames after a reset do not follow
    // it.
    g_ClockNow += 0.5;
    time->Update();
    g_ClockNow += 0.5;
    time->Update();
    // The negative time is resolved through the manager table, so the manager has to be registered
    // before SetShaderTimeValues is called.
    SetManagerPtrInTable(kManagerTimeManager, time);
    ASSERT_EQ(GetShaderTime().currentTime, 2.0f);
    SetShaderTimeValues(-1.0f);
    EXPECT_EQ(Vector(70), Vector4f(0.1f, 2, 4, 6));
    // The manager leaves the table before it is deleted, and the test clock is removed after that,
    // so later tests find neither.
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DeleteObjectLocked(time);
    SetTimeManagerClock(nullptr);
}

TEST_F(ShaderTimeValues, DeltasAreClamped)
{
    struct Case
    {
        float delta;
        float published;
        float reciprocal;
    };
    // Deltas are held between 0.005 and 0.2, and the reciprocal is taken from the held value:
    // 0.001 becomes 0.005 with 200, and 0.5 becomes 0.2 with 5. A delta of 0 also becomes 0.005,
    // so nothing is divided by zero. 0.1 lies inside the range and passes unchanged.
    const Case cases[] = {
        {0.001f, 0.005f, 200.0f}, {0.5f, 0.2f, 5.0f}, {0.0f, 0.005f, 200.0f}, {0.1f, 0.1f, 10.0f}};
    for (const Case& c : cases)
    {
        g_Delta = c.delta;
        g_SmoothDelta = c.delta;
        SetShaderTimeValues(1.0f, g_Delta, g_SmoothDelta);
        EXPECT_EQ(Vector(74), Vector4f(c.published, c.reciprocal, c.published, c.reciprocal)) << c.delta;
    }
}

TEST_F(ShaderTimeValues, ColourSpaceVectors)
{
    {
        ScopedColorSpace linear(1);
        // The colour-space vectors are written by the same call as the time ones, so it has to run
        // after the space has changed.
        SetShaderTimeValues(0.0f);
        // EXPECT_EQ compares floats exactly, and this value lies four float steps below 0.04f, so
        // the plain literal would not match.
        const float c = FloatFromBits(0x3D23D706u);
        EXPECT_EQ(c, 0.0399999842f);
        // The first three components are 0.5 converted to linear; the fourth stays 0.5.
        EXPECT_EQ(Vector(84), Vector4f(0.214041144f, 0.214041144f, 0.214041144f, 0.5f));
        EXPECT_EQ(Vector(85), Vector4f(4.5947938f, 4.5947938f, 4.5947938f, 2.0f));
        EXPECT_EQ(Vector(86), Vector4f(0.0396819152f, 0.45802179f, 0.00609653955f, 1.0f));
        EXPECT_EQ(Vector(97), Vector4f(c, c, c, 1.0f - c));
    }
    ScopedColorSpace gamma(0);
    SetShaderTimeValues(0.0f);
    EXPECT_EQ(Vector(84), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Vector(85), Vector4f(2, 2, 2, 2));
    EXPECT_EQ(Vector(86), Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
    // In both spaces the fourth component is one minus the value of the other three, here about
    // 0.779.
    EXPECT_EQ(Vector(97), Vector4f(0.220916301f, 0.220916301f, 0.220916301f, 1.0f - 0.220916301f));
}

TEST(ShaderRuntimeGlobals, MaximumLODIsResetOnceUntilReleased)
{
    // A reset works once per release, so this clears what an earlier use may have left behind.
    Tintforge::ReleaseParseGlobals();
    Tintforge::SetGlobalMaximumLOD(200);
    // The first reset after a release takes effect and replaces 200 with the largest 32-bit signed
    // value.
    Tintforge::ResetGlobalMaximumLOD();
    EXPECT_EQ(Tintforge::GetGlobalMaximumLOD(), 2147483647);
    Tintforge::SetGlobalMaximumLOD(300);
    // A second reset without a release in between does nothing, so the 300 set after the first one
    // survives.
    Tintforge::ResetGlobalMaximumLOD();
    EXPECT_EQ(Tintforge::GetGlobalMaximumLOD(), 300);
    // Releasing arms the reset again, and the next one replaces 300 with the maximum.
    Tintforge::ReleaseParseGlobals();
    Tintforge::ResetGlobalMaximumLOD();
    EXPECT_EQ(Tintforge::GetGlobalMaximumLOD(), 2147483647);
}
} // namespace
