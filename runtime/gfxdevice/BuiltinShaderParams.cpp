/*
 * Translates between the names of built-in shader parameters and their numbers, and sets the
 * starting values of the vectors and matrices. Four tables fix the numbering: a name's index is
 * its number. BuildBuiltinParamLookup copies them, with aliases for some matrices and vectors,
 * into sorted lists in one global, which the Find functions search; before that call, and again
 * after DestroyBuiltinParamLookup, lookups fail. The Get functions index the tables directly and
 * need no such call. Nothing here locks the global, so building and destroying must not overlap
 * lookups on other threads.
 */
#include "runtime/gfxdevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>

namespace
{
// Moving an entry renumbers the parameter. A table shorter than its count would end in null
// pointers, which the sort in NameList would pass to strcmp.
const char* const kPerObjectMatrixNames[kBuiltinPerObjectMatrixCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
    "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
};

// The four shadow matrices stand at 5 to 8, numbers that kMatrixAliases repeats as literals.
const char* const kMatrixNames[kBuiltinMatrixCount] = {
    "tavro_MatrixV",
    "glstate_matrix_projection",
    "tavro_MatrixVP",
    "_WorldToCamera",
    "_CameraToWorld",
    "_World2Shadow",
    "_World2Shadow1",
    "_World2Shadow2",
    "_World2Shadow3",
    "tavro_LightmapMatrix",
    "_Projector",
    "_ProjectorDistance",
    "_ProjectorClip",
    "_GUIClipTextureMatrix",
    "_LightMatrix0",
    "tavro_CameraProjection",
    "tavro_CameraInvProjection",
};

// The lights take runs of eight: colours 0 to 7, positions 8 to 15, spot directions 16 to 23 and
// attenuations 24 to 31. kVectorAliases repeats the first four numbers of each run as literals, so
// a name inserted among them means changing the aliases too.
const char* const kVectorNames[kBuiltinVectorCount] = {
    "tavro_LightColor0",
    "tavro_LightColor1",
    "tavro_LightColor2",
    "tavro_LightColor3",
    "tavro_LightColor4",
    "tavro_LightColor5",
    "tavro_LightColor6",
    "tavro_LightColor7",
    "tavro_LightPosition0",
    "tavro_LightPosition1",
    "tavro_LightPosition2",
    "tavro_LightPosition3",
    "tavro_LightPosition4",
    "tavro_LightPosition5",
    "tavro_LightPosition6",
    "tavro_LightPosition7",
    "tavro_SpotDirection0",
    "tavro_SpotDirection1",
    "tavro_SpotDirection2",
    "tavro_SpotDirection3",
    "tavro_SpotDirection4",
    "tavro_SpotDirection5",
    "tavro_SpotDirection6",
    "tavro_SpotDirection7",
    "tavro_LightAtten0",
    "tavro_LightAtten1",
    "tavro_LightAtten2",
    "tavro_LightAtten3",
    "tavro_LightAtten4",
    "tavro_LightAtten5",
    "tavro_LightAtten6",
    "tavro_LightAtten7",
    "tavro_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "tavro_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "tavro_OrthoParams",
    "_LightPositionRange",
    "tavro_Ambient",
    "tavro_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "tavro_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "tavro_ShadowSplitSpheres0",
    "tavro_ShadowSplitSpheres1",
    "tavro_ShadowSplitSpheres2",
    "tavro_ShadowSplitSpheres3",
    "tavro_ShadowSplitSqRadii",
    "tavro_ShadowCascadeScales",
    "tavro_ShadowFadeCenterAndType",
    "tavro_LODFade",
    "tavro_LightmapST",
    "tavro_DynamicLightmapST",
    "tavro_SHAr",
    "tavro_SHAg",
    "tavro_SHAb",
    "tavro_SHBr",
    "tavro_SHBg",
    "tavro_SHBb",
    "tavro_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "tavro_DeltaTime",
    "tavro_4LightPosX0",
    "tavro_4LightPosY0",
    "tavro_4LightPosZ0",
    "tavro_4LightAtten0",
    "tavro_FogStart",
    "tavro_FogEnd",
    "tavro_FogDensity",
    "tavro_FogColor",
    "tavro_FogParams",
    "tavro_ColorSpaceGrey",
    "tavro_ColorSpaceDouble",
    "tavro_ColorSpaceLuminance",
    "tavro_NPOTScale",
    "tavro_CameraWorldClipPlanes0",
    "tavro_CameraWorldClipPlanes1",
    "tavro_CameraWorldClipPlanes2",
    "tavro_CameraWorldClipPlanes3",
    "tavro_CameraWorldClipPlanes4",
    "tavro_CameraWorldClipPlanes5",
    "tavro_AmbientSky",
    "tavro_AmbientEquator",
    "tavro_AmbientGround",
    "tavro_ColorSpaceDielectricSpec",
    "_PlanarReflection0",
    "_PlanarReflection1",
    "_PlanarReflection2",
    "_PlanarReflectionTangent0",
    "_PlanarReflectionTangent1",
    "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0",
    "_PlanarReflectionBiTangent1",
    "_PlanarReflectionBiTangent2",
    "tavro_SpecCube0_HDR",
    "tavro_SpecCube0_BoxMax",
    "tavro_SpecCube0_BoxMin",
    "tavro_SpecCube0_ProbePosition",
    "tavro_SpecCube1_HDR",
    "tavro_SpecCube1_BoxMax",
    "tavro_SpecCube1_BoxMin",
    "tavro_SpecCube1_ProbePosition",
    "tavro_BillboardNormal",
    "tavro_BillboardTangent",
    "tavro_BillboardCameraParams",
};

// The two spellings are separate entries, not aliases of one: "gray" is 3 and "grey" is 4.
const char* const kTextureNames[kBuiltinTextureCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "tavro_Lightmap",
    "tavro_LightmapInd",
    "tavro_DynamicLightmap",
    "tavro_DynamicDirectionality",
    "tavro_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "tavro_RandomRotation16",
    "tavro_NHxRoughness",
    "tavro_SpecCube0",
    "tavro_SpecCube1",
    "_PlanarReflectionTex0",
    "_PlanarReflectionTex1",
    "_PlanarReflectionTex2",
};

// Holds the name by pointer. The names are string literals, so sorting moves only pointers and
// nothing has to be freed.
struct NamedParam
{
    const char* name;
    int number;
};

// Names the lookups accept besides the tables' own.
const NamedParam kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},        {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};
// Entry 5 thus answers to three names: "_World2Shadow" from the table and the first two here.
const NamedParam kMatrixAliases[] = {
    {"tavro_World2Shadow", 5},  {"tavro_World2Shadow0", 5}, {"tavro_World2Shadow1", 6},
    {"tavro_World2Shadow2", 7}, {"tavro_World2Shadow3", 8},
};

// Taken from the array, so a new alias also enlarges the list that has to hold it.
constexpr int kVectorAliasCount = int(sizeof(kVectorAliases) / sizeof(kVectorAliases[0]));
constexpr int kMatrixAliasCount = int(sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0]));

// A group's names sorted byte-wise; fixed storage, so building allocates nothing.
template <int Capacity> struct NameList
{
    // Build does not check this bound, so Capacity has to cover the table's names and the aliases
    // together.
    NamedParam entries[Capacity];
    int count = 0;

    void Build(const char* const* names, int nameCount, const NamedParam* aliases, int aliasCount)
    {
        // Starting from zero lets the same list be filled again after DestroyBuiltinParamLookup.
        count = 0;
        for (int i = 0; i < nameCount; ++i)
            entries[count++] = {names[i], i};
        for (int i = 0; i < aliasCount; ++i)
            entries[count++] = aliases[i];
        // The binary search in Find relies on this same strcmp order, which is case-sensitive. If
        // a name were listed twice, it would be open which number is found.
        std::sort(entries, entries + count,
                  [](const NamedParam& a, const NamedParam& b) { return std::strcmp(a.name, b.name) < 0; });
    }
    // On a miss the caller's number is left untouched. A null number is accepted, for a caller
    // that only asks whether the name exists.
    bool Find(const char* name, int* number) const
    {
        const NamedParam* end = entries + count;
        const NamedParam* found = std::lower_bound(entries, end, name,
                                                   [](const NamedParam& entry, const char* key)
                                                   { return std::strcmp(entry.name, key) < 0; });
        // lower_bound gives the first entry not less than the name, which may be a different,
        // greater one or the end. The end is tested first because there is no entry to read there.
        if (found == end || std::strcmp(found->name, name) != 0)
            return false;
        if (number != nullptr)
            *number = found->number;
        return true;
    }
};

// Each group has a list of its own, so a number means something only together with its group: 0 is
// "tavro_MatrixV" among the matrices and "white" among the textures.
struct BuiltinLookup
{
    bool built = false;
    NameList<kBuiltinPerObjectMatrixCount> perObjectMatrices;
    NameList<kBuiltinMatrixCount + kMatrixAliasCount> matrices;
    NameList<kBuiltinVectorCount + kVectorAliasCount> vectors;
    NameList<kBuiltinTextureCount> textures;
};
BuiltinLookup g_Lookup;

// A negative index, or one at or past the count, gives null rather than a read outside the table.
const char* NameAt(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : nullptr;
}
} // namespace

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Vector4f& v : vectors)
        v = Vector4f();
    // Has to follow the loop above, which would overwrite it. It covers the eight light position
    // slots, so each starts with x at 1.
    for (int i = 0; i < 8; ++i)
        vectors[kShaderVecLightPosition0 + i].x = 1.0f;
    // Matrices start as zero, not identity, so one that is used before it is set collapses what it
    // transforms.
    for (Matrix4x4f& m : matrices)
        m = Matrix4x4f::zero;
}

const char* GetBuiltinPerObjectMatrixName(int index)
{
    return NameAt(kPerObjectMatrixNames, kBuiltinPerObjectMatrixCount, index);
}

const char* GetBuiltinMatrixName(int index)
{
    return NameAt(kMatrixNames, kBuiltinMatrixCount, index);
}

// Gives the table's name, never an alias: "glstate_light0_position" is found as 8, and 8 gives
// back "tavro_LightPosition0".
const char* GetBuiltinVectorName(int index)
{
    return NameAt(kVectorNames, kBuiltinVectorCount, index);
}

const char* GetBuiltinTextureName(int index)
{
    return NameAt(kTextureNames, kBuiltinTextureCount, index);
}

// Has to run before the first lookup by name. Further calls return at once until
// DestroyBuiltinParamLookup clears the flag.
void BuildBuiltinParamLookup()
{
    if (g_Lookup.built)
        return;
    g_Lookup.perObjectMatrices.Build(kPerObjectMatrixNames, kBuiltinPerObjectMatrixCount, nullptr, 0);
    g_Lookup.matrices.Build(kMatrixNames, kBuiltinMatrixCount, kMatrixAliases, kMatrixAliasCount);
    g_Lookup.vectors.Build(kVectorNames, kBuiltinVectorCount, kVectorAliases, kVectorAliasCount);
    g_Lookup.textures.Build(kTextureNames, kBuiltinTextureCount, nullptr, 0);
    g_Lookup.built = true;
}

// The lists are storage inside the global, so there is nothing to free. With the counts at zero
// each search ends at once without a match, and the cleared flag lets the lists be built again.
void DestroyBuiltinParamLookup()
{
    g_Lookup.perObjectMatrices.count = 0;
    g_Lookup.matrices.count = 0;
    g_Lookup.vectors.count = 0;
    g_Lookup.textures.count = 0;
    g_Lookup.built = false;
}

// The null test comes first because the search would pass the name to strcmp; a null name is
// simply not found. The other three lookups do the same.
bool FindBuiltinPerObjectMatrix(const char* name, int* number)
{
    return name != nullptr && g_Lookup.perObjectMatrices.Find(name, number);
}

bool FindBuiltinMatrix(const char* name, int* number)
{
    return name != nullptr && g_Lookup.matrices.Find(name, number);
}

bool FindBuiltinVector(const char* name, int* number)
{
    return name != nullptr && g_Lookup.vectors.Find(name, number);
}

bool FindBuiltinTexture(const char* name, int* number)
{
    return name != nullptr && g_Lookup.textures.Find(name, number);
}
