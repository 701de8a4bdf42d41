#include <gtest/gtest.h>

#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/TextureReloads.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "tests/graphics/texture/TextureTestSupport.h"
#include "tests/support/ReportCapture.h"

// The texture base: sampling settings, the global anisotropy policy, the
// master texture limit and the texture ID map.
namespace
{
struct AnisoCase
{
    int mode;
    int filter;
    int aniso;
    int expected;
};

TEST(TextureSettings, EffectiveAnisoFollowsFilterLevelAndMode)
{
    const AnisoCase cases[] = {
        {1, 0, 8, 1}, {1, 1, 0, 1}, {1, 1, 20, 16}, {1, 2, 4, 4},
        {0, 1, 8, 1}, {2, 1, 1, 9}, {2, 1, 12, 12}, {2, 0, 12, 1},
    };
    for (const AnisoCase& c : cases)
    {
        Texture::SetAnisotropicFiltering(c.mode, true);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(settings.GetEffectiveAniso(), c.expected)
            << "mode " << c.mode << " filter " << c.filter << " aniso " << c.aniso;
    }
    Texture::SetAnisotropicFiltering(1, true);
}

TEST(TextureSettings, ReadValuesAreClampedByTheConsistencyCheck)
{
    TestObject<Texture2D> texture;
    texture->GetSettings().m_FilterMode = 5;
    texture->GetSettings().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);
}

TEST(TextureSettings, AnisoLimitsOutsideTheRangeAreReportedAndKept)
{
    ReportCapture reports;
    SetGlobalAnisoLimits(0, 17);
    int minimum = 0, maximum = 0;
    GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
    EXPECT_TRUE(reports.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(reports.Contains("gUserMaxAniso > 16"));
    Texture::SetAnisotropicFiltering(1, true);
}

TEST(TextureSettings, ClampForNonPowerOfTwoOnlyFor2DWithoutFullSupport)
{
    struct Case
    {
        int npot;
        bool clamp;
        TextureDimension dimension;
        const char* wrap;
    };
    const Case cases[] = {
        {1, true, kTexDim2D, "wrap=1"},  {0, true, kTexDim2D, "wrap=1"}, {2, true, kTexDim2D, "wrap=0"},
        {1, false, kTexDim2D, "wrap=0"}, {1, true, kTexDim3D, "wrap=0"}, {1, true, kTexDimCube, "wrap=0"},
    };
    for (const Case& c : cases)
    {
        TextureTestDevice device;
        device.Caps().npotSupport = c.npot;
        GLTextureSettings settings;
        settings.Apply(device.Device(), 42, c.dimension, false, 0, c.clamp);
        EXPECT_NE(device.Device().LastArguments("SetTextureParams").find(c.wrap), std::string::npos)
            << c.npot << " " << c.clamp << " " << int(c.dimension);
    }
}

TEST(Texture, SettersApplyOnlyWhenTheValueChanges)
{
    TextureTestDevice device;
    TestObject<Texture2D> texture;
    device.Device().ClearCalls();
    texture->SetFilterMode(1);
    texture->SetAnisoLevel(1);
    texture->SetWrapMode(0);
    texture->SetMipMapBias(0.0f);
    texture->SetUsageMode(0);
    texture->SetStoredColorSpace(0);
    EXPECT_EQ(device.Device().CountCalls("SetTextureParams"), 0);
    texture->SetFilterMode(2);
    texture->SetWrapMode(1);
    texture->SetMipMapBias(0.5f);
    EXPECT_EQ(device.Device().CountCalls("SetTextureParams"), 3);
    EXPECT_NE(device.Device().LastArguments("SetTextureParams").find("filter=2 wrap=1"), std::string::npos);
}

TEST(Texture, SwitchingAnisoModeReappliesEveryTextureOnce)
{
    TextureTestDevice device;
    TestObject<Texture2D> first;
    TestObject<Texture2D> second;
    first->GetSettings().m_Aniso = 8;
    second->GetSettings().m_Aniso = 4;
    device.Device().ClearCalls();
    Texture::SetAnisotropicFiltering(0);
    std::vector<std::string> applied = device.Arguments("SetTextureParams");
    ASSERT_GE(applied.size(), 2u);
    for (const std::string& arguments : applied)
        EXPECT_NE(arguments.find("aniso=1 "), std::string::npos) << arguments;
    device.Device().ClearCalls();
    Texture::SetAnisotropicFiltering(0);
    EXPECT_EQ(device.Device().CountCalls("SetTextureParams"), 0);
    Texture::SetAnisotropicFiltering(1);
}

TEST(Texture, MasterLimitReloadsTexturesOnlyWhenItChanges)
{
    TextureTestDevice device;
    static int notifications = 0;
    notifications = 0;
    struct CountingSprites : ISpriteTextures
    {
        void TexturesReloaded(bool unload, bool reload) override
        {
            notifications += unload && reload ? 1 : 100;
        }
    } sprites;
    SetSpriteTextures(&sprites);
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMaps, 1, -1, 0));
    texture->UploadTexture(false);
    device.Device().ClearCalls();

    Texture::SetMasterTextureLimit(0, true);
    EXPECT_EQ(device.Device().CountCalls("UploadTexture2D"), 0);
    EXPECT_EQ(notifications, 0);
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(device.Device().CountCalls("DeleteTexture"), 1);
    EXPECT_EQ(device.Arguments("UploadTexture2D").size(), 1u);
    EXPECT_NE(device.Device().LastArguments("UploadTexture2D").find(" 8x8 "), std::string::npos);
    EXPECT_EQ(notifications, 1);
    Texture::SetMasterTextureLimit(0, false);
    SetSpriteTextures(nullptr);
}

TEST(Texture, TheDeviceReloadUploadsEveryTextureAgain)
{
    TextureTestDevice device;
    TestObject<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
    texture->UploadTexture(false);
    device.Device().ClearCalls();
    device.Device().ReloadGraphicsResources(4);
    EXPECT_EQ(device.Device().CountCalls("DeleteTexture"), 1);
    EXPECT_NE(device.Device().LastArguments("UploadTexture2D").find("flags=19"), std::string::npos);
}

TEST(TextureIDMap, KeepsTheFirstTextureOfAnIDAndForgetsItOnRelease)
{
    TestObject<Texture2D> first;
    TestObject<Texture2D> second;
    TextureIDMap::Register(5000, first.Get());
    TextureIDMap::Register(5000, second.Get());
    EXPECT_EQ(FindTextureByID(5000), first.Get());
    EXPECT_TRUE(TextureIDMap::Unregister(5000));
    EXPECT_FALSE(TextureIDMap::Unregister(5000));
    EXPECT_EQ(FindTextureByID(5000), nullptr);

    TextureID id = 0;
    {
        TextureTestDevice device;
        TestObject<Texture2D> uploaded;
        ASSERT_TRUE(uploaded->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
        uploaded->UploadTexture(false);
        id = uploaded->GetTextureID();
        EXPECT_EQ(FindTextureByID(id), uploaded.Get());
    }
    EXPECT_EQ(FindTextureByID(id), nullptr);
}
} // namespace
