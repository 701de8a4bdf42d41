/*
 * Makes the engine's built-in textures on a recording device and checks their names, settings,
 * pixels and the slots that lead to them. InitializeBuiltinTextures makes them from the device's
 * capabilities, so a test changes those before calling it. The results are then reached by three
 * paths that must agree: the getters, the device's built-in slots by position, and the default
 * texture of each dimension. The textures are shared by the whole process, so the fixture resets
 * them before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/SharedTextureData.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/Texture3D.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "tests/shaders/ShaderTestSupport.h"

namespace
{
// The built-ins made on a recording device whose capabilities the test sets first.
class BuiltinTextures : public ::testing::Test
{
protected:
    // The reset before the test drops built-ins that earlier code in the process may have made on
    // another device.
    void SetUp() override { ResetBuiltinTexturesForTests(); }
    // TearDown runs before the fixture's members are destroyed, so the textures are dropped while
    // their device still exists.
    void TearDown() override { ResetBuiltinTexturesForTests(); }

    ShaderTestDevice m_Device;
};

// Level 0 of one image of a built-in, as bytes.
std::vector<uint8_t> Level0(const Texture2D& texture, int image = 0)
{
    const SharedTextureData* data = texture.GetTextureData();
    // A texture without pixel data in memory gives an empty vector, which the size checks in the
    // tests then catch.
    if (data == nullptr || data->GetData() == nullptr)
        return {};
    const size_t bytes = size_t(texture.GetDataWidth()) * size_t(texture.GetDataHeight()) *
                         size_t(GetBytesPerPixel(texture.GetTextureFormat()));
    // The images lie one after another, GetImageSize bytes apart. Just width * height * bytes per
    // pixel are copied from the start of one, so smaller mip levels stay out.
    const uint8_t* level = data->GetData() + size_t(image) * size_t(data->GetImageSize());
    return std::vector<uint8_t>(level, level + bytes);
}

// Goes from slot to texture ID to object. Positions hold textures of different classes, so callers
// cast the result and check the cast.
Texture* SlotTexture(int position)
{
    const ShaderTextureSlot& slot = DeviceBuiltinTextureSlot(GetGfxDevice(), position);
    return FindTextureByID(slot.textureID);
}

TEST_F(BuiltinTextures, ColoursNamesAndSettings)
{
    InitializeBuiltinTextures();
    struct Case
    {
        int position; // in the built-in texture names
        const char* name;
        uint8_t texel[4];
        int colorSpace;
    };
    const Case cases[] = {
        {0, "TavroWhite", {255, 255, 255, 255}, 1},
        {1, "TavroBlack", {0, 0, 0, 0}, 1},
        {2, "TavroRed", {255, 0, 0, 0}, 1},
        {3, "TavroGrey", {127, 127, 127, 127}, 1},
        {7, "TavroNormalMap", {127, 127, 255, 127}, 0},
    };
    for (const Case& c : cases)
    {
        auto* texture = dynamic_object_cast<Texture2D>(SlotTexture(c.position));
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_STREQ(texture->GetName(), c.name);
        EXPECT_EQ(texture->GetHideFlags(), 61) << c.name;
        EXPECT_EQ(texture->GetStoredColorSpace(), c.colorSpace) << c.name;
        EXPECT_EQ(texture->GetSettings().m_Aniso, 0) << c.name;
        EXPECT_EQ(texture->GetDataWidth(), 4) << c.name;
        std::vector<uint8_t> bytes = Level0(*texture);
        ASSERT_EQ(bytes.size(), 64u) << c.name;
        // The four expected values repeat for each texel: byte 5 is the second channel of texel 1,
        // so it is compared with texel[1].
        for (size_t i = 0; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], c.texel[i % 4]) << c.name << " byte " << i;
    }
    EXPECT_TRUE(dynamic_object_cast<Texture2D>(SlotTexture(2))->HasMipMap());
    EXPECT_FALSE(dynamic_object_cast<Texture2D>(SlotTexture(0))->HasMipMap());
    // The getters must give the very object the slots hold, not a second texture with the same
    // pixels.
    EXPECT_EQ(GetBuiltinWhiteTexture(), SlotTexture(0));
    EXPECT_EQ(GetBuiltinBlackTexture(), SlotTexture(1));
    EXPECT_EQ(GetBuiltinBlackTextureID(), GetBuiltinBlackTexture()->GetTextureID());

    auto* defaultTexture = dynamic_object_cast<Texture2D>(FindTextureByID(GetDefaultTextureID(kTexDim2D)));
    ASSERT_NE(defaultTexture, nullptr);
    EXPECT_STREQ(defaultTexture->GetName(), "TavroDefault2D");
    EXPECT_EQ(defaultTexture->GetDataWidth(), 16);
    // The default texture starts with 128, one more than the 127 of the grey built-in, so the two
    // cannot be exchanged unnoticed.
    EXPECT_EQ(Level0(*defaultTexture)[0], 128);

    auto* ramp = dynamic_object_cast<Texture2D>(SlotTexture(5));
    ASSERT_NE(ramp, nullptr);
    // Positions 5 and 6 share one ramp texture.
    EXPECT_EQ(SlotTexture(6), ramp);
    EXPECT_STREQ(ramp->GetName(), "TavroGrayscaleRamp");
    EXPECT_EQ(ramp->GetSettings().m_WrapMode, 1);
    std::vector<uint8_t> rampBytes = Level0(*ramp);
    ASSERT_EQ(rampBytes.size(), 256u * 2 * 4);
    // The ramp's value equals its column: byte 800 is the first channel of column 200 in row 0.
    // The next line reads the fourth channel of that column in row 1, so both rows and both
    // channels are covered.
    EXPECT_EQ(rampBytes[200 * 4], 200);
    EXPECT_EQ(rampBytes[(256 + 200) * 4 + 3], 200);
}

TEST_F(BuiltinTextures, HaloAttenuationAndSpecularTables)
{
    InitializeBuiltinTextures();
    Texture2D* halo = GetBuiltinHaloTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    std::vector<uint8_t> spot = Level0(*halo);
    ASSERT_EQ(spot.size(), 64u * 64);
    // Three corners of the 64 by 64 image are dark: index 0, index 63 at the end of the first row,
    // and index 63 * 64 = 4032 at the start of the last.
    EXPECT_EQ(spot[0], 0);
    EXPECT_EQ(spot[63], 0);
    EXPECT_EQ(spot[63 * 64], 0);
    const uint8_t centre = spot[32 * 64 + 32];
    // With an even width the centre lies between texels 31 and 32, so these two are equally far
    // from it, half a texel along each axis.
    EXPECT_EQ(centre, spot[31 * 64 + 31]);
    EXPECT_EQ(centre, 255); // (1 - 2 (0.5 / 32)^2) * 255 + 0.5
    for (uint8_t value : spot)
        EXPECT_LE(value, centre);

    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatTwoBytePixel);
    std::vector<uint8_t> curve = Level0(*attenuation);
    // One row of 1024 columns at two bytes each.
    ASSERT_EQ(curve.size(), 2048u);
    auto column = [&curve](int x)
    {
        // memcpy reads the two bytes in the machine's own order and needs no alignment, which a
        // cast pointer into a byte vector would.
        uint16_t word;
        std::memcpy(&word, &curve[size_t(x) * 2], 2);
        return int(word);
    };
    EXPECT_EQ(column(0), 65535);
    // Before 0.64 the plain curve; from column 656 on it is scaled towards 0.
    EXPECT_EQ(column(655), int((1.0f / (1.0f + 25.0f * (655.0f / 1024.0f))) * 65535.0f + 0.5f));
    // 656 / 1024 = 0.640625 is the first column past 0.64. The factor is 1 - 0.000625 / 0.36,
    // about 0.998, which lowers the value from about 3851 to 3845. The odd float constants matter,
    // since the result is compared exactly.
    const float d = 656.0f / 1024.0f;
    const float scaled = 1.0f / (1.0f + 25.0f * d) * (1.0f + (d - 0.64000005f) / -0.35999995f);
    EXPECT_EQ(column(656), int(scaled * 65535.0f + 0.5f));
    // Scaling brings the last column down to about 7; the plain curve would still give about 2523
    // there.
    EXPECT_LT(column(1023), 100);

    auto* specular = dynamic_object_cast<Texture2D>(SlotTexture(18));
    ASSERT_NE(specular, nullptr);
    EXPECT_STREQ(specular->GetName(), "TavroNHxRoughness");
    EXPECT_EQ(specular->GetDataWidth(), 256);
    EXPECT_EQ(specular->GetDataHeight(), 64);
    EXPECT_EQ(specular->GetTextureFormat(), kTexFormatTwoBytePixel);
    // The last column fades to 0 for the smoothest rows.
    EXPECT_EQ(BuiltinTextureGenerators::NHxRoughness(255, 0, 256, 64), 0.0f);
    // Asks the generator for x, y, width and height directly, so a value too small to survive in
    // 16 bits still counts as above 0.
    EXPECT_GT(BuiltinTextureGenerators::NHxRoughness(255, 10, 256, 64), 0.0f);
    EXPECT_EQ(BuiltinTextureGenerators::NHxRoughness(0, 10, 256, 64), 0.0f);
}

TEST_F(BuiltinTextures, WithoutSixteenBitOrVolumeSupport)
{
    // Both capabilities go before the textures are made, because format and existence are decided
    // at that point.
    m_Device.Caps().supportsTextureFormat[kTexFormatTwoBytePixel] = 0;
    m_Device.Caps().has3DTextures = false;
    InitializeBuiltinTextures();
    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    std::vector<uint8_t> curve = Level0(*attenuation);
    // The fallback keeps the 1024 columns but spends one byte on each.
    ASSERT_EQ(curve.size(), 1024u);
    EXPECT_EQ(curve[0], 255);
    // 1 / 16.991 * 255 + 0.5 is about 15.5, which is cut to 15. The curve is the same one, scaled
    // to 255 instead of 65535.
    EXPECT_EQ(curve[655], int((1.0f / (1.0f + 25.0f * (655.0f / 1024.0f))) * 255.0f + 0.5f));

    EXPECT_EQ(GetDefaultTextureID(kTexDim3D), 0);
    EXPECT_EQ(GetDefaultTexEnv(kTexDim3D).textureID, 0);
    // Without volume textures slot 15 stays empty, with ID and dimension 0, while the flat mask in
    // slot 16 is still made.
    const ShaderTextureSlot& ditherLOD = DeviceBuiltinTextureSlot(GetGfxDevice(), 15);
    EXPECT_EQ(ditherLOD.textureID, 0);
    EXPECT_EQ(ditherLOD.dimension, 0);
    EXPECT_NE(DeviceBuiltinTextureSlot(GetGfxDevice(), 16).textureID, 0);
    EXPECT_EQ(m_Device.Device().CountCalls("UploadTexture3D"), 0);
}

TEST_F(BuiltinTextures, DitherMasksLightOneMoreTexelPerLevelButEight)
{
    InitializeBuiltinTextures();
    auto* mask2D = dynamic_object_cast<Texture2D>(SlotTexture(16));
    ASSERT_NE(mask2D, nullptr);
    EXPECT_STREQ(mask2D->GetName(), "TavroDitherMask2D");
    EXPECT_EQ(mask2D->GetSettings().m_FilterMode, 0);
    std::vector<uint8_t> bytes = Level0(*mask2D);
    ASSERT_EQ(bytes.size(), 256u);
    // Level 8 already lights 9 texels. From there on the count is level + 1, so level 15 reaches
    // all 16, which a plain count equal to the level would not.
    const int lit[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int level = 0; level < 16; ++level)
    {
        int count = 0;
        for (int j = 0; j < 16; ++j)
        {
            // Each level takes 16 bytes in a row, one per texel: level 3 is bytes 48 to 63.
            uint8_t value = bytes[size_t(level * 16 + j)];
            EXPECT_TRUE(value == 0 || value == 255);
            // The comparison adds 1 for a lit texel and 0 for a dark one.
            count += value == 255;
        }
        EXPECT_EQ(count, lit[level]) << "level " << level;
    }

    auto* mask3D = dynamic_object_cast<Texture3D>(SlotTexture(15));
    ASSERT_NE(mask3D, nullptr);
    EXPECT_STREQ(mask3D->GetName(), "TavroDitherMask3D");
    EXPECT_EQ(mask3D->GetDepth(), 16);
    // The volume holds the same bytes in the same order, so its 16 slices are the 16 levels of the
    // flat mask.
    EXPECT_EQ(std::memcmp(mask3D->GetData(), bytes.data(), 256), 0);
    EXPECT_EQ(DeviceBuiltinTextureSlot(GetGfxDevice(), 15).dimension, kTexDim3D);
}

TEST_F(BuiltinTextures, RandomRotationsAreTheSameEveryRun)
{
    InitializeBuiltinTextures();
    auto* rotations = dynamic_object_cast<Texture2D>(SlotTexture(17));
    ASSERT_NE(rotations, nullptr);
    std::vector<uint8_t> first = Level0(*rotations);
    ASSERT_EQ(first.size(), 16u * 16 * 4);
    // The first draw of the generator: w = 1900725526, angle 3.6702578.
    EXPECT_EQ(first[0], 17);
    // The bytes are cos, -sin, sin and cos of the angle, moved from -1..1 to 0..255. Here cos is
    // about -0.863, which gives 17, and -sin is about 0.504, which gives 192 after rounding.
    EXPECT_EQ(first[1], 192);
    EXPECT_EQ(first[2], 63);
    EXPECT_EQ(first[3], 17);
    // Making the texture a second time in one process must give the same bytes, so the generator
    // has to start from the same state each time and not go on from the last draw.
    ResetBuiltinTexturesForTests();
    InitializeBuiltinTextures();
    EXPECT_EQ(Level0(*dynamic_object_cast<Texture2D>(SlotTexture(17))), first);
}

TEST_F(BuiltinTextures, CubesTablesAndTheDevicesBuiltinSlots)
{
    // The difference is checked, so cube uploads the device noted earlier do not matter. The two
    // new ones are the black cube and the default cube.
    const int uploadsBefore = m_Device.Device().CountCalls("UploadTextureCube");
    InitializeBuiltinTextures();
    EXPECT_EQ(m_Device.Device().CountCalls("UploadTextureCube") - uploadsBefore, 2);
    Cubemap* black = GetBuiltinBlackCube();
    ASSERT_NE(black, nullptr);
    EXPECT_STREQ(black->GetName(), "TavroBlackCube");
    EXPECT_EQ(black->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(GetBuiltinBlackCubeTextureID(), black->GetTextureID());
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(Level0(*black, face), std::vector<uint8_t>(4, 0)) << face;

    struct Default
    {
        int dimension;
        const char* name; // null: no texture
    };
    // Dimensions 0 and 1 have no default, and 5 shares the 2D texture of dimension 2.
    const Default defaults[] = {
        {0, nullptr},
        {1, nullptr},
        {2, "TavroDefault2D"},
        {3, "TavroDefault3D"},
        {4, "TavroDefaultCube"},
        {5, "TavroDefault2D"},
    };
    for (const Default& d : defaults)
    {
        TextureID id = GetDefaultTextureID(d.dimension);
        const ShaderTextureSlot& slot = GetDefaultTexEnv(d.dimension);
        EXPECT_EQ(slot.textureID, id) << d.dimension;
        if (d.name == nullptr)
        {
            EXPECT_EQ(id, 0) << d.dimension;
            continue;
        }
        Texture* texture = FindTextureByID(id);
        ASSERT_NE(texture, nullptr) << d.dimension;
        EXPECT_STREQ(texture->GetName(), d.name);
        // The slot states the dimension of the texture it holds, so the slot for dimension 5
        // reports that of the 2D texture.
        EXPECT_EQ(slot.dimension, texture->GetDimension()) << d.dimension;
    }
    // -1 and 6 lie just outside the table on either side and give 0 instead of reading past it.
    EXPECT_EQ(GetDefaultTextureID(-1), 0);
    EXPECT_EQ(GetDefaultTextureID(6), 0);

    // Every built-in property but the last four has a texture of its kind.
    const GfxDevice& device = GetGfxDevice();
    const int cubes[] = {8, 19};
    for (int position : cubes)
    {
        EXPECT_EQ(DeviceBuiltinTextureSlot(device, position).textureID, black->GetTextureID());
        EXPECT_EQ(DeviceBuiltinTextureSlot(device, position).dimension, kTexDimCube);
    }
    // Positions 9 to 14 have no texture of their own and share the flat black one.
    for (int position = 9; position <= 14; ++position)
        EXPECT_EQ(DeviceBuiltinTextureSlot(device, position).textureID, GetBuiltinBlackTextureID())
            << position;
    for (int position = 20; position < 24; ++position)
    {
        EXPECT_EQ(DeviceBuiltinTextureSlot(device, position).textureID, 0) << position;
        // An empty slot accepts a texture of any dimension.
        EXPECT_EQ(DeviceBuiltinTextureSlot(device, position).requiredDimension, kTexDimAny) << position;
    }
    EXPECT_EQ(DeviceBuiltinTextureSlot(device, 7).textureID, SlotTexture(7)->GetTextureID());

    float direction[3];
    struct Direction
    {
        int face;
        float expected[3];
    };
    // Texel (0, 0) of a 2-texel face: u = v = -1.
    const Direction directions[] = {
        {0, {1, 1, 1}},   {1, {-1, 1, -1}}, {2, {-1, 1, -1}},
        {3, {-1, -1, 1}}, {4, {-1, 1, 1}},  {5, {1, 1, -1}},
    };
    for (const Direction& c : directions)
    {
        // Texel 0 maps to the edge of the face, 0 * 2 / 2 - 1 = -1. Sampling at texel centres
        // would give -0.5 on a face of two texels.
        BuiltinTextureGenerators::CubeTexelDirection(c.face, 0, 0, 2, direction);
        EXPECT_EQ(direction[0], c.expected[0]) << c.face;
        EXPECT_EQ(direction[1], c.expected[1]) << c.face;
        EXPECT_EQ(direction[2], c.expected[2]) << c.face;
    }
}

TEST_F(BuiltinTextures, MadeOnceAsRenderSettingsPostInitialisation)
{
    const ClassCallbacks* callbacks = GetObjectRegistry().GetClassCallbacks(104);
    ASSERT_NE(callbacks, nullptr);
    // Compares the function's address, so the class registration itself has to name this function
    // for the built-ins to be made at start-up.
    EXPECT_EQ(callbacks->postInitialize, &InitializeBuiltinTextures);

    // Asking for a built-in does not make it: until the initialisation has run, the getters give
    // null and 0.
    EXPECT_EQ(GetBuiltinWhiteTexture(), nullptr);
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), 0);
    EXPECT_EQ(GetDefaultTexEnv(kTexDim2D).requiredDimension, kTexDimAny);
    InitializeBuiltinTextures();
    const int uploads = m_Device.Device().CountCalls("UploadTexture2D");
    Texture2D* white = GetBuiltinWhiteTexture();
    // A second call must neither upload again nor replace the textures, because pointers and IDs
    // handed out after the first call stay in use.
    InitializeBuiltinTextures();
    EXPECT_EQ(m_Device.Device().CountCalls("UploadTexture2D"), uploads);
    EXPECT_EQ(GetBuiltinWhiteTexture(), white);
}
} // namespace
