/*
 * Ties built-in shader names to their numbers and checks that lookups in both directions agree.
 * Selected entries are compared with literal names, which catches a reordered table even when both
 * directions still match each other; a round trip then covers the tables in full. The vertex
 * channel tests do the same for semantic names, and check how VertexChannelBindings records which
 * channel feeds which slot.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/VertexChannels.h"

TEST(BuiltinShaderParams, TablesHaveTheirNamesInOrder)
{
    // Carries the lookup function with its table's count, so one loop can test all four tables.
    struct Case
    {
        const char* (*name)(int);
        int count;
        int index;
        const char* expected;
    } cases[] = {
        {&GetBuiltinPerObjectMatrixName, kBuiltinPerObjectMatrixCount, 0, "glstate_matrix_mvp"},
        {&GetBuiltinPerObjectMatrixName, kBuiltinPerObjectMatrixCount, 5,
         "glstate_matrix_invtrans_modelview0"},
        {&GetBuiltinMatrixName, kBuiltinMatrixCount, kShaderMatView, "tavro_MatrixV"},
        {&GetBuiltinMatrixName, kBuiltinMatrixCount, kShaderMatProj, "glstate_matrix_projection"},
        {&GetBuiltinMatrixName, kBuiltinMatrixCount, kShaderMatViewProj, "tavro_MatrixVP"},
        {&GetBuiltinMatrixName, kBuiltinMatrixCount, 16, "tavro_CameraInvProjection"},
        {&GetBuiltinVectorName, kBuiltinVectorCount, kShaderVecLightPosition0, "tavro_LightPosition0"},
        {&GetBuiltinVectorName, kBuiltinVectorCount, kShaderVecProjectionParams, "_ProjectionParams"},
        {&GetBuiltinVectorName, kBuiltinVectorCount, kShaderVecLODFade, "tavro_LODFade"},
        {&GetBuiltinVectorName, kBuiltinVectorCount, 70, "_Time"},
        {&GetBuiltinVectorName, kBuiltinVectorCount, 117, "tavro_BillboardCameraParams"},
        {&GetBuiltinTextureName, kBuiltinTextureCount, 0, "white"},
        {&GetBuiltinTextureName, kBuiltinTextureCount, 23, "_PlanarReflectionTex2"},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.name(c.index), nullptr) << c.expected;
        EXPECT_STREQ(c.name(c.index), c.expected);
        // `count` is one past the last entry; it and -1 must give null rather than read outside
        // the table.
        EXPECT_EQ(c.name(c.count), nullptr);
        EXPECT_EQ(c.name(-1), nullptr);
    }
}

TEST(BuiltinShaderParams, EveryTableNameAndAliasIsFound)
{
    for (int i = 0; i < kBuiltinVectorCount; ++i)
    {
        // Starts at -1, which is no table index, so a lookup that returns true without setting the
        // number fails. A name held twice in one table would fail too, since a single lookup
        // cannot return both positions.
        int number = -1;
        EXPECT_TRUE(FindBuiltinVector(GetBuiltinVectorName(i), &number));
        EXPECT_EQ(number, i) << GetBuiltinVectorName(i);
    }
    for (int i = 0; i < kBuiltinMatrixCount; ++i)
    {
        int number = -1;
        EXPECT_TRUE(FindBuiltinMatrix(GetBuiltinMatrixName(i), &number));
        EXPECT_EQ(number, i);
    }
    for (int i = 0; i < kBuiltinPerObjectMatrixCount; ++i)
    {
        int number = -1;
        EXPECT_TRUE(FindBuiltinPerObjectMatrix(GetBuiltinPerObjectMatrixName(i), &number));
        EXPECT_EQ(number, i);
    }
    for (int i = 0; i < kBuiltinTextureCount; ++i)
    {
        int number = -1;
        EXPECT_TRUE(FindBuiltinTexture(GetBuiltinTextureName(i), &number));
        EXPECT_EQ(number, i);
    }

    // Several names may share one number: tavro_World2Shadow with and without the 0 both give 5,
    // and tavro_World2Shadow3 gives 5 + 3 = 8.
    struct Alias
    {
        bool (*find)(const char*, int*);
        const char* name;
        int number;
    } aliases[] = {
        {&FindBuiltinVector, "glstate_light2_position", 10},
        {&FindBuiltinVector, "glstate_light0_diffuse", 0},
        {&FindBuiltinVector, "glstate_light3_attenuation", 27},
        {&FindBuiltinVector, "glstate_light1_spotDirection", 17},
        {&FindBuiltinMatrix, "tavro_World2Shadow0", 5},
        {&FindBuiltinMatrix, "tavro_World2Shadow", 5},
        {&FindBuiltinMatrix, "tavro_World2Shadow3", 8},
    };
    for (const Alias& a : aliases)
    {
        int number = -1;
        EXPECT_TRUE(a.find(a.name, &number)) << a.name;
        EXPECT_EQ(number, a.number) << a.name;
    }
}

TEST(BuiltinShaderParams, LookupsAreExactAndLeaveMissesAlone)
{
    // 42 is a marker: a miss returns false and must leave the caller's value as it was, so a
    // default set beforehand survives.
    int number = 42;
    EXPECT_FALSE(FindBuiltinVector("_time", &number));
    EXPECT_FALSE(FindBuiltinVector("_Time ", &number));
    EXPECT_FALSE(FindBuiltinVector("tavro_MatrixV", &number)); // a matrix, not a vector
    EXPECT_FALSE(FindBuiltinTexture("", &number));
    EXPECT_FALSE(FindBuiltinMatrix(nullptr, &number));
    EXPECT_EQ(number, 42);
    // The output pointer is optional; with null the call just tells whether the name is known.
    EXPECT_TRUE(FindBuiltinTexture("bump", nullptr));
}

// TEXCOORD without a digit is channel 3, and the digits 1 to 3 give channels 4 to 6, while
// TEXCOORD0 is not accepted. The whole name has to match: one letter more or less than VERTEX
// gives -1.
TEST(VertexChannels, SemanticNamesIgnoreCase)
{
    struct Case
    {
        const char* name;
        int channel;
    } cases[] = {{"VERTEX", 0},     {"normal", 1},    {"Color", 2},     {"TEXCOORD", 3},
                 {"texcoord1", 4},  {"TEXCOORD2", 5}, {"TexCoord3", 6}, {"tangent", 7},
                 {"TEXCOORD0", -1}, {"", -1},         {"VERTEXX", -1},  {"VERTE", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetVertexChannelFromSemantic(c.name), c.channel) << c.name;
    EXPECT_EQ(GetVertexChannelFromSemantic(nullptr), -1);
    EXPECT_STREQ(GetVertexChannelSemanticName(kVertexChannelTangent), "TANGENT");
}

TEST(VertexChannels, BindingsRecordTargetsAndSources)
{
    VertexChannelBindings bindings;
    EXPECT_EQ(bindings.targetMask, 0u);
    EXPECT_EQ(bindings.sourceMask, 0u);
    for (int slot = 0; slot < VertexChannelBindings::kMaxTargetSlots; ++slot)
        EXPECT_EQ(bindings.GetSourceChannel(slot), -1);

    bindings.Bind(kVertexChannelNormal, 2);
    bindings.Bind(kVertexChannelTangent, 26);
    // A target of -1 records that the channel is read but gives it no slot, so it enters
    // sourceMask and not targetMask.
    bindings.Bind(kVertexChannelColor, -1);
    EXPECT_EQ(bindings.GetSourceChannel(2), kVertexChannelNormal);
    EXPECT_EQ(bindings.GetSourceChannel(26), kVertexChannelTangent);
    EXPECT_EQ(bindings.targetMask, (1u << 2) | (1u << 26));
    // targetMask has one bit per slot, here 2 and 26, but sourceMask has one per channel: 1, 2 and
    // 7, which makes 0x86.
    EXPECT_EQ(bindings.sourceMask,
              (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent) | (1u << kVertexChannelColor));
    // The argument is a slot, not a channel: the normal is channel 1 but was bound to slot 2, so
    // slot 1 stays empty.
    EXPECT_EQ(bindings.GetSourceChannel(1), -1);
}
