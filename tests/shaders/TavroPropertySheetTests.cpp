/*
 * Tests the saved values of a property sheet, their transfer to and from the runtime
 * ShaderPropertySheet, and the copying of a pass context. Saved values live in three maps keyed by
 * property identifier: floats, colours, and texture entries with scale and offset. AssignToSheet
 * sends them to properties the runtime sheet already has, AddFromSheet collects them from such a
 * sheet, and AddMissingFrom fills gaps from another saved set. The two transfer tests run in
 * linear colour space, where flagged values are converted on the way in and turned back on the way
 * out.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/foundation/object/Object.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/TavroPropertySheet.h"
#include "tests/shaders/ShaderTestSupport.h"

namespace
{
TEST(TavroPropertySheet, EntriesStartWithTheirDefaults)
{
    TavroPropertySheet saved;
    TavroTexEnv& texEnv = saved.GetTexEnv(PropertyID("_MainTex"));
    EXPECT_TRUE(texEnv.m_Texture.IsNull());
    EXPECT_EQ(texEnv.m_Scale[0], 1.0f);
    EXPECT_EQ(texEnv.m_Scale[1], 1.0f);
    EXPECT_EQ(texEnv.m_Offset[0], 0.0f);
    EXPECT_EQ(saved.GetFloatRef(PropertyID("_Gloss")), 0.0f);
    // The accessor returns a reference into the stored entry, so assigning through it changes what
    // m_Floats holds.
    saved.GetFloatRef(PropertyID("_Gloss")) = 2.0f;
    EXPECT_EQ(saved.m_Floats.at(PropertyID("_Gloss")), 2.0f);
}

TEST(TavroPropertySheet, OnlyDeclaredPropertiesReceiveSavedValues)
{
    // Set before the sheet receives a value. In this space the colour conversion is visible, so a
    // missing or doubled conversion would show.
    ScopedColorSpace linear(1);
    ShaderTestDevice device;
    Texture2D* texture = NewTexture2D(0, kMemTexture);
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));

    const int32_t gloss = PropertyID("_Gloss"), color = PropertyID("_Color"),
                  mainTex = PropertyID("_MainTex");
    const int32_t undeclared = PropertyID("_Undeclared");
    ShaderPropertySheet sheet(kMemShader);
    // Setting a value is what declares a property on the runtime sheet. These three are the
    // properties that may receive saved values; the last argument of SetVector marks _Color as a
    // colour.
    sheet.SetFloat(gloss, false, 0.0f);
    sheet.SetVector(color, Vector4f(), true);
    sheet.AddTextureProperty(mainTex, nullptr);
    const int before = sheet.GetPropertyCount();

    TavroPropertySheet saved;
    saved.GetFloatRef(gloss) = 0.5f;
    saved.GetFloatRef(undeclared) = 3.0f;
    // The saved 0.5 is a gamma value. In the sheet it becomes ((0.5 + 0.055) / 1.055) ^ 2.4 =
    // 0.214041.
    saved.GetColorRef(color) = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    saved.GetColorRef(undeclared) = ColorRGBAf(1, 1, 1, 1);
    TavroTexEnv& texEnv = saved.GetTexEnv(mainTex);
    texEnv.m_Texture = texture;
    texEnv.m_Scale[0] = 2.0f;
    texEnv.m_Offset[1] = 0.5f;
    saved.AssignToSheet(sheet);

    // The undeclared values are skipped, not added to the sheet, and they also stay in the saved
    // set, so assigning loses nothing.
    EXPECT_EQ(sheet.GetPropertyCount(), before);
    EXPECT_FALSE(sheet.HasProperty(undeclared));
    EXPECT_EQ(saved.m_Floats.count(undeclared), 1u);
    EXPECT_EQ(*sheet.GetFloatValue(sheet.FindFloatIndex(gloss)), 0.5f);
    // The sheet's own colour flag converts the saved colour.
    EXPECT_NEAR(sheet.GetVectorValue(sheet.FindVectorIndex(color))->x, 0.214041f, 1e-5f);
    const SheetTextureValue& value = *sheet.GetTextureValue(sheet.FindTextureIndex(mainTex));
    EXPECT_EQ(value.slot.textureID, texture->GetTextureID());
    // Scale and offset share one vector, found through the index kept in the texture value: x and
    // y scale, then x and y offset. The 2 and 0.5 were set above, while 1 and 0 are the entry's
    // defaults.
    EXPECT_EQ(*sheet.GetVectorValue(value.scaleOffset), Vector4f(2, 1, 0, 0.5f));
    DeleteObjectLocked(texture);
}

TEST(TavroPropertySheet, AddingFromASheetSkipsCompanionsAndMatrices)
{
    ScopedColorSpace linear(1);
    ShaderPropertySheet sheet(kMemShader);
    const int32_t mainTex = PropertyID("_MainTex"), gloss = PropertyID("_Gloss"),
                  color = PropertyID("_Color");
    // Stores a scale and offset without a texture. They go into a companion vector of _MainTex,
    // which must not show up among the saved colours.
    sheet.SetTextureScaleOffset(mainTex, 3, 4, 0.25f, 0.5f);
    sheet.SetFloat(gloss, true, 0.5f);
    sheet.SetVector(color, Vector4f(0.5f, 0.5f, 0.5f, 1), true);
    sheet.SetMatrix(PropertyID("_Matrix"), Matrix4x4f::identity);
    // A texture with no scale and offset of its own; its saved entry has to fall back to scale 1
    // and offset 0.
    sheet.SetTextureByID(PropertyID("_Bare"), 5, kTexDim2D);

    TavroPropertySheet saved;
    // The result tells whether anything was added. The second call finds each property already
    // saved and returns false.
    EXPECT_TRUE(saved.AddFromSheet(sheet));
    EXPECT_FALSE(saved.AddFromSheet(sheet));
    ASSERT_EQ(saved.m_TexEnvs.size(), 2u);
    ASSERT_EQ(saved.m_Colors.size(), 1u);
    ASSERT_EQ(saved.m_Floats.size(), 1u);
    const TavroTexEnv& texEnv = saved.m_TexEnvs.at(mainTex);
    EXPECT_TRUE(texEnv.m_Texture.IsNull());
    EXPECT_EQ(texEnv.m_Scale[0], 3.0f);
    EXPECT_EQ(texEnv.m_Offset[1], 0.5f);
    const TavroTexEnv& bare = saved.m_TexEnvs.at(PropertyID("_Bare"));
    EXPECT_EQ(bare.m_Scale[1], 1.0f);
    EXPECT_EQ(bare.m_Offset[0], 0.0f);
    // Saved as gamma values.
    EXPECT_NEAR(saved.m_Floats.at(gloss), 0.5f, 1e-5f);
    EXPECT_NEAR(saved.m_Colors.at(color).r, 0.5f, 1e-5f);
}

TEST(TavroPropertySheet, MissingEntriesComeFromAnotherSet)
{
    TavroPropertySheet mine, other;
    const int32_t shared = PropertyID("_Shared"), theirs = PropertyID("_Theirs");
    mine.GetFloatRef(shared) = 1.0f;
    other.GetFloatRef(shared) = 2.0f;
    other.GetFloatRef(theirs) = 3.0f;
    other.GetColorRef(theirs) = ColorRGBAf(1, 0, 0, 1);
    other.GetTexEnv(theirs).m_Scale[0] = 7.0f;
    // The merge never overwrites: _Shared is in both sets and keeps 1, while _Theirs is copied
    // into each of the three maps.
    mine.AddMissingFrom(other);
    EXPECT_EQ(mine.m_Floats.at(shared), 1.0f);
    EXPECT_EQ(mine.m_Floats.at(theirs), 3.0f);
    EXPECT_EQ(mine.m_Colors.at(theirs).r, 1.0f);
    EXPECT_EQ(mine.m_TexEnvs.at(theirs).m_Scale[0], 7.0f);
}

TEST(TavroPropertySheet, SortedViewsFollowTheNamesBytes)
{
    // Registered in an order unlike their texts' byte order.
    const char* names[] = {"_b", "Zeta", "_A", "alpha"};
    TavroPropertySheet saved;
    for (const char* name : names)
    {
        saved.GetFloatRef(PropertyID(name)) = 1.0f;
        saved.GetColorRef(PropertyID(name)) = ColorRGBAf();
        saved.GetTexEnv(PropertyID(name));
    }
    // In ASCII, Z (0x5A) comes before the underscore (0x5F), which comes before a (0x61); after
    // the underscore, A (0x41) comes before b (0x62). Sorting by identifier or ignoring case would
    // give another order.
    const char* expected[] = {"Zeta", "_A", "_b", "alpha"};
    TavroPropertySheet::SortedProperties<float> floats;
    saved.SortedFloats(floats);
    TavroPropertySheet::SortedProperties<ColorRGBAf> colors;
    saved.SortedColors(colors);
    TavroPropertySheet::SortedProperties<TavroTexEnv> texEnvs;
    saved.SortedTexEnvs(texEnvs);
    ASSERT_EQ(floats.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(FastPropertyName::GetName(floats[i].first), expected[i]);
        // The names were checked on the float view, so equal identifiers are enough to show that
        // the other two views have the same order.
        EXPECT_EQ(colors[i].first, floats[i].first);
        EXPECT_EQ(texEnvs[i].first, floats[i].first);
    }
}

TEST(PassApplyContext, TheGlobalContextAllowsStencilAndCopies)
{
    PassApplyContext* context = GetPassApplyContextPtr();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(&GetPassApplyContext(), context);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(context) % 16, 0u);
    EXPECT_EQ(context->stencilAllowed, 1);

    PassApplyContext copy;
    // Set before the copy so it can be checked afterwards: word, keywords and global properties
    // come from the source, but this flag must still be 0.
    copy.stencilAllowed = 0;
    PassApplyContext source;
    source.word = 7;
    source.keywords.Enable(kKeywordFogExp);
    source.globalProperties.SetFloat(PropertyID("_GlobalFade"), false, 0.5f);
    PassApplyContext::Copy(copy, source);
    EXPECT_EQ(copy.word, 7u);
    EXPECT_TRUE(copy.keywords == source.keywords);
    EXPECT_EQ(copy.globalProperties.GetPropertyCount(), 1);
    EXPECT_EQ(copy.stencilAllowed, 0);
    // Changing the source afterwards must not reach the copy, which shows that the property sheet
    // was duplicated and not shared.
    source.globalProperties.SetFloat(PropertyID("_GlobalFade"), false, 1.0f);
    EXPECT_EQ(*copy.globalProperties.GetFloatValue(0), 0.5f);
}
} // namespace
