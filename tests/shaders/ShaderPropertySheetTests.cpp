/*
 * Exercises a sheet that keeps shader property values packed in one byte buffer, next to parallel
 * arrays of names, value offsets and flags. Two kinds of number address it: a position orders
 * properties by type, while the Find...Index calls return a byte offset into the values, which the
 * Get...Value calls take. The tests follow values from the setters through colour conversion,
 * texture companions and hashing to the flat form, which a second sheet can use in place. Stored
 * colours depend on the active colour space, so the colour tests pin it with ScopedColorSpace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/utility/MurmurHash.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "tests/shaders/ShaderTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
using Sheet = ShaderPropertySheet;

// A flat copy of a sheet in 4-byte aligned storage.
std::vector<uint32_t> Flatten(const Sheet& sheet)
{
    // The size is in bytes and is rounded up to whole words, so 69 bytes would take 18. Callers
    // pass the exact byte size on separately, since the vector's length no longer tells it.
    std::vector<uint32_t> words((sheet.GetSerializedSize() + 3) / 4);
    sheet.WriteSerializedBuffer(reinterpret_cast<uint8_t*>(words.data()));
    return words;
}

TEST(ShaderPropertySheet, ColourValuesAreStoredLinearAndReadBackAsGamma)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    // The four branches each way: the straight part, the curve, exactly 1, HDR.
    const Case cases[] = {
        {0.04f, 0.04f / 12.92f},
        {0.5f, 0.21404114f},
        {1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.2f)},
    };
    ScopedColorSpace linear(1);
    for (const Case& c : cases)
    {
        Sheet sheet(kMemShader);
        const int32_t name = PropertyID("_Gloss");
        sheet.SetFloat(name, true, c.gamma);
        // GetFloatValue reads the stored linear number at a byte offset; GetFloat takes a position
        // and converts back. For 0.5 the first gives about 0.214 and the second 0.5 again.
        EXPECT_NEAR(*sheet.GetFloatValue(sheet.FindFloatIndex(name)), c.linear, 1e-5f) << c.gamma;
        EXPECT_NEAR(sheet.GetFloat(0), c.gamma, 1e-5f) << c.gamma;
        // A later set without the colour argument keeps the flag and converts.
        sheet.SetFloat(name, false, c.gamma);
        EXPECT_NEAR(*sheet.GetFloatValue(sheet.FindFloatIndex(name)), c.linear, 1e-5f) << c.gamma;
    }
    Sheet plain(kMemShader);
    plain.SetFloat(PropertyID("_Plain"), false, 0.5f);
    EXPECT_EQ(*plain.GetFloatValue(0), 0.5f);
}

TEST(ShaderPropertySheet, GammaProjectsStoreColoursAsGiven)
{
    ScopedColorSpace gamma(0);
    Sheet sheet(kMemShader);
    sheet.SetFloat(PropertyID("_Gloss"), true, 0.5f);
    sheet.SetVector(PropertyID("_Color"), Vector4f(0.5f, 0.25f, 1.0f, 0.5f), true);
    EXPECT_EQ(*sheet.GetFloatValue(0), 0.5f);
    EXPECT_EQ(*sheet.GetVectorValue(sheet.FindVectorIndex(PropertyID("_Color"))),
              Vector4f(0.5f, 0.25f, 1.0f, 0.5f));
}

TEST(ShaderPropertySheet, ColourVectorsKeepTheirAlpha)
{
    ScopedColorSpace linear(1);
    Sheet sheet(kMemShader);
    const int32_t color = PropertyID("_Color");
    sheet.SetVector(color, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), true);
    const Vector4f& stored = *sheet.GetVectorValue(sheet.FindVectorIndex(color));
    EXPECT_NEAR(stored.x, 0.214041f, 1e-5f);
    EXPECT_NEAR(stored.z, 0.214041f, 1e-5f);
    EXPECT_EQ(stored.w, 0.5f);
    Vector4f back = sheet.GetVector(0);
    EXPECT_NEAR(back.x, 0.5f, 1e-5f);
    EXPECT_EQ(back.w, 0.5f);

    // One component: the default is converted when added, alpha never.
    const int32_t tint = PropertyID("_Tint");
    // The property is new, so it starts from the default: x 1 stays 1, y 0.5 becomes about 0.214.
    // Component 3 is 0.25 in place of the default's 0.5, and being alpha it isn't converted.
    sheet.SetVectorComponent(tint, 3, Vector4f(1.0f, 0.5f, 0.0f, 0.5f), true, 0.25f);
    const Vector4f& tinted = *sheet.GetVectorValue(sheet.FindVectorIndex(tint));
    EXPECT_EQ(tinted.x, 1.0f);
    EXPECT_NEAR(tinted.y, 0.214041f, 1e-5f);
    EXPECT_EQ(tinted.w, 0.25f);
    // The colour flag from the first call still applies although false is passed here: 0.5 is
    // stored as about 0.214.
    sheet.SetVectorComponent(tint, 0, Vector4f(), false, 0.5f);
    EXPECT_NEAR(sheet.GetVectorValue(sheet.FindVectorIndex(tint))->x, 0.214041f, 1e-5f);
}

TEST(ShaderPropertySheet, RangesKeepTypeOrderAndValuesKeepAddingOrder)
{
    Sheet sheet(kMemShader);
    const int32_t a = PropertyID("_A"), b = PropertyID("_B"), m = PropertyID("_M"), f = PropertyID("_F");
    sheet.SetVector(a, Vector4f(1, 2, 3, 4), false);
    sheet.SetMatrix(m, Matrix4x4f::identity);
    sheet.SetFloat(f, false, 7.0f);
    sheet.SetVector(b, Vector4f(5, 6, 7, 8), false);
    ASSERT_EQ(sheet.GetPropertyCount(), 4);
    // Positions: float, the two vectors in adding order, then the matrix.
    EXPECT_EQ(sheet.GetName(0), f);
    EXPECT_EQ(sheet.GetName(1), a);
    EXPECT_EQ(sheet.GetName(2), b);
    EXPECT_EQ(sheet.GetName(3), m);
    // Offsets follow the adding order, not the positions.
    EXPECT_EQ(sheet.GetValueOffset(1), 0);
    // _A takes bytes 0 to 15, the 64-byte matrix 16 to 79, the float 80 to 83 and _B 84 to 99,
    // which makes 100. Appending this way leaves earlier offsets valid when a property is added.
    EXPECT_EQ(sheet.GetValueOffset(3), 16);
    EXPECT_EQ(sheet.GetValueOffset(0), 80);
    EXPECT_EQ(sheet.GetValueOffset(2), 84);
    EXPECT_EQ(sheet.GetValueBufferSize(), 100u);
    EXPECT_EQ(sheet.FindFloatIndex(a), -1);
    EXPECT_TRUE(sheet.HasProperty(m));
    EXPECT_FALSE(sheet.HasProperty(PropertyID("_Missing")));
}

TEST(ShaderPropertySheet, TexturesBringTheirCompanionsFirst)
{
    ShaderTestDevice device;
    ScopedColorSpace gamma(0);
    Texture2D* texture = NewTexture2D(0, kMemTexture);
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1, -1, 0));

    Sheet sheet(kMemShader);
    const int32_t mainTex = PropertyID("_MainTex");
    sheet.SetTexture(mainTex, texture);
    ASSERT_EQ(sheet.GetPropertyCount(), 4);
    EXPECT_EQ(sheet.GetRangeEnd(Sheet::kTypeVector) - sheet.GetRangeBegin(Sheet::kTypeVector), 3);
    const char* companions[] = {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(FastPropertyName::GetName(sheet.GetName(i)), companions[i]);
        EXPECT_EQ(sheet.GetFlags(i), Sheet::kFlagTextureCompanion);
        EXPECT_EQ(sheet.GetValueOffset(i), 16 * i);
    }
    const SheetTextureValue& value = *sheet.GetTextureValue(sheet.FindTextureIndex(mainTex));
    // Three 16-byte companions come first, so the texture value starts at byte 3 * 16 = 48. It
    // stores the byte offsets of its companions, so a scaleOffset of 0 is a real offset and not a
    // sign of absence.
    EXPECT_EQ(sheet.FindTextureIndex(mainTex), 48);
    EXPECT_EQ(value.slot.textureID, texture->GetTextureID());
    EXPECT_EQ(value.slot.dimension, kTexDim2D);
    EXPECT_EQ(value.scaleOffset, 0);
    EXPECT_EQ(*sheet.GetVectorValue(value.scaleOffset), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(*sheet.GetVectorValue(value.texelSize), Vector4f(0.125f, 0.25f, 8, 4));
    HDRDecodeValues hdr = GetTextureHDRDecodeValues(0, false);
    EXPECT_EQ(*sheet.GetVectorValue(value.hdrDecode), Vector4f(hdr.x, hdr.y, hdr.z, hdr.w));

    // Unbinding keeps the slot and resets the texel size.
    sheet.SetTexture(mainTex, nullptr);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    const SheetTextureValue& empty = *sheet.GetTextureValue(48);
    EXPECT_EQ(empty.slot.textureID, 0);
    EXPECT_EQ(*sheet.GetVectorValue(empty.texelSize), Vector4f(1, 1, 1, 1));
    DeleteObjectLocked(texture);
}

TEST(ShaderPropertySheet, ScaleAndOffsetSnapOnlyWhenBothAxesAreNear)
{
    struct Case
    {
        float scaleX, scaleY, offsetX, offsetY;
        Vector4f stored;
    };
    // The first case has x within about 5e-7 of 1 but y at 2, so neither snaps; in the second both
    // are near and both do. Scale and offset are judged apart: the third snaps its offset to 0 and
    // leaves the scale at 2, 3.
    const Case cases[] = {
        {1.0000005f, 2.0f, 0.0f, 0.0f, Vector4f(1.0000005f, 2.0f, 0, 0)},
        {1.0000005f, 0.9999995f, 0.0f, 0.0f, Vector4f(1, 1, 0, 0)},
        {2.0f, 3.0f, 5e-7f, -5e-7f, Vector4f(2, 3, 0, 0)},
        {2.0f, 3.0f, 5e-7f, 0.5f, Vector4f(2, 3, 5e-7f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        Sheet sheet(kMemShader);
        const int32_t name = PropertyID("_Detail");
        sheet.SetTextureScaleOffset(name, c.scaleX, c.scaleY, c.offsetX, c.offsetY);
        const SheetTextureValue& value = *sheet.GetTextureValue(sheet.FindTextureIndex(name));
        EXPECT_EQ(*sheet.GetVectorValue(value.scaleOffset), c.stored) << c.scaleX << " " << c.offsetX;
    }
}

TEST(ShaderPropertySheet, TexturesByIDMakeNoCompanions)
{
    Sheet sheet(kMemShader);
    const int32_t name = PropertyID("_ShadowMap");
    // With only an ID the sheet adds the texture property alone, and -1 in the companion offsets
    // says there are none. With no declaration behind it, the slot accepts any dimension.
    sheet.SetTextureByID(name, 42, kTexDim2D);
    ASSERT_EQ(sheet.GetPropertyCount(), 1);
    const SheetTextureValue& value = *sheet.GetTextureValue(sheet.FindTextureIndex(name));
    EXPECT_EQ(value.slot.textureID, 42);
    EXPECT_EQ(value.slot.requiredDimension, kTexDimAny);
    EXPECT_EQ(value.scaleOffset, -1);
    EXPECT_EQ(value.texelSize, -1);

    // A render target by ID: 2-D with its texel size; companions made on demand.
    sheet.SetTextureIDWithTexelSize(name, 43, 64, 32, 1.0f / 64, 1.0f / 32);
    EXPECT_EQ(sheet.GetPropertyCount(), 3);
    // Looked up again: the sheet has grown by two properties, which can move the value buffer and
    // leave the earlier reference dangling.
    const SheetTextureValue& target = *sheet.GetTextureValue(sheet.FindTextureIndex(name));
    EXPECT_EQ(target.slot.textureID, 43);
    EXPECT_EQ(target.slot.dimension, kTexDim2D);
    EXPECT_EQ(*sheet.GetVectorValue(target.texelSize), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    EXPECT_EQ(target.scaleOffset, -1);
}

TEST(ShaderPropertySheet, DeclaredDimensionsAreCheckedWhenAssigning)
{
    ReportCapture capture;
    Sheet sheet(kMemShader);
    const int32_t cube = PropertyID("_Cube");
    ShaderTextureDeclaration declaration;
    declaration.dimension = kTexDimCube;
    declaration.defaultTextureName = "white";
    sheet.AddTextureProperty(cube, &declaration);
    const SheetTextureValue& value = *sheet.GetTextureValue(sheet.FindTextureIndex(cube));
    EXPECT_EQ(value.slot.requiredDimension, kTexDimCube);
    EXPECT_EQ(value.slot.defaultName, PropertyID("white"));

    sheet.SetTextureByID(cube, 50, kTexDimCube);
    EXPECT_EQ(capture.Count(), 0u);
    sheet.SetTextureByID(cube, 51, kTexDim2D);
    EXPECT_EQ(capture.CountContaining(
                  "Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match"),
              1);
    // ID 0 with dimension 0 unbinds the slot and isn't reported as a mismatch, so the count of
    // reports stays at 1.
    sheet.SetTextureByID(cube, 0, 0);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(ShaderPropertySheet, HashesChainTheFourArrays)
{
    ScopedColorSpace gamma(0);
    Sheet empty(kMemShader);
    EXPECT_EQ(empty.ComputeHash(), 0u);

    const int32_t a = PropertyID("_HashA"), b = PropertyID("_HashB");
    Sheet first(kMemShader), second(kMemShader), swapped(kMemShader);
    for (Sheet* sheet : {&first, &second})
    {
        sheet->SetFloat(a, false, 1.0f);
        sheet->SetFloat(b, true, 2.0f);
    }
    swapped.SetFloat(b, true, 2.0f);
    swapped.SetFloat(a, false, 1.0f);
    EXPECT_EQ(first.ComputeHash(), second.ComputeHash());
    EXPECT_NE(first.ComputeHash(), swapped.ComputeHash());
    EXPECT_EQ(first.GetHash(), first.ComputeHash());

    const int32_t names[] = {a, b};
    const int32_t offsets[] = {0, 4};
    const uint8_t flags[] = {0, 1};
    const float values[] = {1.0f, 2.0f};
    // Each array's hash is the seed of the next, in the order names, offsets, flags, values. The
    // lengths are in bytes: two 4-byte entries make 8, two one-byte flags make 2. The 1 in the
    // flags is _HashB's colour mark, and its value stays 2.0 because the test runs in gamma space.
    uint32_t hash = MurmurHash2A(names, 8, 0x9747b28cu);
    hash = MurmurHash2A(offsets, 8, hash);
    hash = MurmurHash2A(flags, 2, hash);
    hash = MurmurHash2A(values, 8, hash);
    EXPECT_EQ(first.ComputeHash(), hash);

    first.Clear(true);
    EXPECT_EQ(first.GetHash(), 0u);
    EXPECT_EQ(first.ComputeHash(), 0u);
}

TEST(ShaderPropertySheet, FlatFormIsViewedInPlaceAndCopiedBeforeGrowing)
{
    Sheet floats(kMemShader);
    floats.SetFloat(PropertyID("_F1"), false, 1.0f);
    floats.SetFloat(PropertyID("_F2"), false, 2.0f);
    floats.SetFloat(PropertyID("_F3"), false, 3.0f);
    // 24 bytes of header, 12 of names, 12 of descriptors, 3 flags padded to 4 and 12 of values
    // make 64. The other 4 are for the hash, which travels with the block.
    EXPECT_EQ(floats.GetSerializedSize(), 68u);

    Sheet source(kMemShader);
    source.SetFloat(PropertyID("_Gloss"), false, 0.5f);
    source.SetVector(PropertyID("_Color"), Vector4f(1, 2, 3, 4), false);
    source.SetTextureByID(PropertyID("_MainTex"), 12, kTexDim2D);
    source.SetTextureScaleOffset(PropertyID("_MainTex"), 2, 2, 0, 0);
    source.SetMatrix(PropertyID("_Matrix"), Matrix4x4f::identity);
    // The hash must be computed before flattening, because the view below expects to find it in
    // the block without computing it.
    source.ComputeHash();
    std::vector<uint32_t> block = Flatten(source);
    const std::vector<uint32_t> original = block;

    // The view points into the block, so the block must outlive it and must not be resized while
    // it is viewed.
    Sheet view(kMemShader);
    ASSERT_TRUE(view.AssignFromSerializedBuffer(reinterpret_cast<uint8_t*>(block.data()),
                                                source.GetSerializedSize()));
    EXPECT_EQ(view.GetPropertyCount(), source.GetPropertyCount());
    EXPECT_EQ(view.GetHash(), source.GetHash());
    EXPECT_EQ(view.ComputeHash(), source.GetHash());
    // Header 24, five names and five descriptors of 4 bytes each, then five flags padded to 8: the
    // values start at byte 72, inside the block.
    EXPECT_EQ(view.GetValueBuffer(), reinterpret_cast<uint8_t*>(block.data()) + 24 + 8 * 5 + 8);
    EXPECT_EQ(view.GetTextureValue(view.FindTextureIndex(PropertyID("_MainTex")))->slot.textureID, 12);

    // Setting an existing value writes into the block.
    view.SetFloat(PropertyID("_Gloss"), false, 0.75f);
    Sheet again(kMemShader);
    ASSERT_TRUE(again.AssignFromSerializedBuffer(reinterpret_cast<uint8_t*>(block.data()),
                                                 source.GetSerializedSize()));
    EXPECT_EQ(*again.GetFloatValue(again.FindFloatIndex(PropertyID("_Gloss"))), 0.75f);

    // Adding copies first: the block keeps its layout, the view grows apart.
    std::vector<uint32_t> before = block;
    view.SetFloat(PropertyID("_Added"), false, 9.0f);
    EXPECT_EQ(block, before);
    EXPECT_EQ(view.GetPropertyCount(), 6);
    EXPECT_EQ(*view.GetFloatValue(view.FindFloatIndex(PropertyID("_Gloss"))), 0.75f);

    // Clearing a view keeps none of the block.
    Sheet cleared(kMemShader);
    std::vector<uint32_t> third = original;
    ASSERT_TRUE(cleared.AssignFromSerializedBuffer(reinterpret_cast<uint8_t*>(third.data()),
                                                   source.GetSerializedSize()));
    cleared.Clear(true);
    // If Clear left the sheet pointing at the block, this append could write over its bytes.
    cleared.SetFloat(PropertyID("_Other"), false, 5.0f);
    EXPECT_EQ(third, original);
}

// Corruptions of a flat block: each must be refused, leave the sheet empty and say so.
TEST(ShaderPropertySheet, InconsistentFlatBlocksAreRefused)
{
    Sheet source(kMemShader);
    source.SetFloat(PropertyID("_Gloss"), false, 0.5f);
    source.SetTextureScaleOffset(PropertyID("_MainTex"), 2, 2, 0, 0);
    const size_t size = source.GetSerializedSize();
    const std::vector<uint32_t> good = Flatten(source);
    // Word indices: 0-5 offsets, then names, descriptors, flags, values.
    const int count = source.GetPropertyCount();
    // With five properties the descriptors start at word 11. The values start at word 18: 6 + 10,
    // plus two words for five flags, since (5 + 3) / 4 is 2. The texture's byte offset is divided
    // by 4 to get words.
    const int descriptors = 6 + count;
    const int firstValue = 6 + 2 * count + (count + 3) / 4;
    const int textureValue = firstValue + source.FindTextureIndex(PropertyID("_MainTex")) / 4;

    struct Case
    {
        const char* what;
        int word; // -1: none
        uint32_t value;
        size_t size; // 0: the good size
    };
    // Word 0 must be 0, the range bounds may not fall, and word 5 is the property count, where
    // 0xFFFFFFFF reads as -1. In a descriptor 0xFFFFFFF0 is -16, and 2 isn't a multiple of 4. The
    // size cases change only the length passed.
    const Case cases[] = {
        {"too short for the header", -1, 0, 20},
        {"cut by one word", -1, 0, size - 4},
        {"a word too long", -1, 0, size + 4},
        {"first range not at 0", 0, 1, 0},
        {"ranges out of order", 2, 0, 0},
        {"more properties than bytes", 5, 1000000, 0},
        {"negative count", 5, 0xFFFFFFFFu, 0},
        {"value offset past the values", descriptors, 4096, 0},
        {"negative value offset", descriptors, 0xFFFFFFF0u, 0},
        {"unaligned value offset", descriptors, 2, 0},
        {"companion offset past the values", textureValue + 4, 4096, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> block = good;
        // Spare words, so that the case one word too long still passes a length the vector really
        // holds.
        block.resize(block.size() + 2);
        if (c.word >= 0)
            block[size_t(c.word)] = c.value;
        ReportCapture capture;
        Sheet sheet(kMemShader);
        // With a property set beforehand, the IsEmpty check shows that a refusal also drops the
        // old contents.
        sheet.SetFloat(PropertyID("_Before"), false, 1.0f);
        EXPECT_FALSE(sheet.AssignFromSerializedBuffer(reinterpret_cast<uint8_t*>(block.data()),
                                                      c.size != 0 ? c.size : size))
            << c.what;
        EXPECT_TRUE(sheet.IsEmpty()) << c.what;
        EXPECT_EQ(capture.CountContaining("Shader property block is corrupt"), 1) << c.what;
    }

    // Seeded bit flips: a block is either refused or viewed consistently.
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<uint32_t> block = good;
        // Picks a bit anywhere in the block: bit 70, for one, is bit 6 of word 2. The fixed seed
        // makes a failing round repeat on the next run.
        const size_t bit = random() % (size * 8);
        block[bit / 32] ^= 1u << (bit % 32);
        ReportCapture capture;
        Sheet sheet(kMemShader);
        // Either outcome is right: a flip within a name or a float's value leaves the layout
        // sound, one in the range bounds can break it.
        if (sheet.AssignFromSerializedBuffer(reinterpret_cast<uint8_t*>(block.data()), size))
        {
            for (int position = 0; position < sheet.GetPropertyCount(); ++position)
                ASSERT_LE(size_t(sheet.GetValueOffset(position)) + 4, sheet.GetValueBufferSize());
            // These calls put the accepted block to use. The set writes through the companion
            // offset stored in it, or adds the property if the flip changed its name, and the hash
            // reads the arrays from end to end, so a bad offset let through could reach outside
            // the buffer.
            sheet.SetTextureScaleOffset(PropertyID("_MainTex"), 3, 3, 1, 1);
            sheet.ComputeHash();
        }
        else
        {
            EXPECT_TRUE(sheet.IsEmpty());
        }
    }
}

TEST(ShaderPropertySheet, CopiesAreIndependent)
{
    Sheet source(kMemShader);
    source.SetFloat(PropertyID("_Gloss"), false, 0.5f);
    source.SetTextureScaleOffset(PropertyID("_MainTex"), 2, 2, 0, 0);
    source.ComputeHash();
    Sheet copy(kMemMaterial, source);
    EXPECT_EQ(copy.GetPropertyCount(), source.GetPropertyCount());
    EXPECT_EQ(copy.GetHash(), source.GetHash());
    // A shared buffer would let this write reach the source, as a view's write reaches its block.
    copy.SetFloat(PropertyID("_Gloss"), false, 1.0f);
    EXPECT_EQ(*source.GetFloatValue(source.FindFloatIndex(PropertyID("_Gloss"))), 0.5f);
    copy.Clear(false);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(source.GetPropertyCount(), 5);
}
} // namespace
