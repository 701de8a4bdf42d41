/*
 * Checks the byte buffers that GpuProgramParameters builds from its parameter lists, property
 * sheets and built-in values. A buffer holds value records, each a position word followed by data,
 * with a -1 word closing each list; then a texture count with 12-byte bindings; then buffer
 * entries of two words and a last -1. Small readers pick words and floats out at byte offsets, so
 * the tests depend on this exact layout. Other tests cover how parameters are stored, the patches
 * that record where values came from, and the process-wide edit count. Default textures and the
 * real device are globals, set for one test and cleared again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "tests/support/gfx/MapPropertySheet.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// Ids are compared in place of strings. A name seen for the first time is registered by this call,
// so the order of calls can decide the order of ids.
int32_t NameOf(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}

std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// Copies the bytes because the offset need not be a multiple of 4: the patch test puts one byte in
// front of everything. There is no bounds check, so callers check the size first where it matters.
uint32_t WordAt(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, buffer.data() + offset, 4);
    return word;
}

float FloatAt(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    float value = 0;
    std::memcpy(&value, buffer.data() + offset, 4);
    return value;
}

// The values of one PrepareValues call without patches.
dynamic_array<uint8_t> Prepare(const GpuProgramParameters& parameters, const ShaderPropertyLookup* local,
                               const ShaderPropertyLookup* global = nullptr)
{
    // Default built-in values, shared by all calls. A test that needs its own built-ins calls
    // PrepareValues directly.
    static const BuiltinShaderParamValues builtins;
    dynamic_array<uint8_t> out(kMemDynamicArray);
    parameters.PrepareValues(local, global, builtins, out, 0, nullptr, nullptr);
    return out;
}

// The device the buffer list is indexed for.
struct RealDevice
{
    explicit RealDevice(GfxDeviceRenderer renderer) : device(std::make_unique<RecordingGfxDevice>(renderer))
    {
        SetRealGfxDevice(device.get());
    }
    // The body runs before the member is destroyed, so the global never points at a dead device.
    // It clears the global whichever device is set, so two of these must not overlap.
    ~RealDevice() { SetRealGfxDevice(nullptr); }
    std::unique_ptr<RecordingGfxDevice> device;
};

// The id tells which dimension was asked for, and stays apart from the small ids the tests put in
// their sheets.
TextureID DefaultTextureOf(int32_t dimension)
{
    return 1000 + dimension;
}
class OffsetDefaultTextures final : public IDefaultTextures
{
public:
    TextureID GetDefaultTexture(int32_t dimension) override { return DefaultTextureOf(dimension); }
};
OffsetDefaultTextures g_OffsetDefaultTextures;
} // namespace

TEST(GpuProgramParameters, EmptyBuffersAreTerminatorsAndACountOfZero)
{
    GpuProgramParameters parameters;
    // Three words: the end of the values, a texture count of 0 and the end of the buffers.
    EXPECT_EQ(Bytes(Prepare(parameters, nullptr)),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A constant buffer without values still writes its own end word, so the result grows from 12
    // to 16 bytes.
    parameters.AddConstantBuffer("EmptyBlock", 16, 0);
    EXPECT_EQ(Bytes(Prepare(parameters, nullptr)),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF,
                                    0xFF, 0xFF}));
}

TEST(GpuProgramParameters, ValuesAreWrittenByKindAndByPositionAfterSorting)
{
    int32_t lower = NameOf("_SortedLower");
    int32_t higher = NameOf("_SortedHigher");
    // The rest of the test relies on this order, which would fail if either name had been
    // registered earlier in the opposite order.
    ASSERT_LT(lower, higher);
    GpuProgramParameters parameters;
    // Added in the opposite order to their ids, so only sorting can put _SortedLower at position
    // 0. The word written before each value is that position, not the location: 0 here, not 3.
    parameters.AddValueParameter("_SortedHigher", 7, kShaderParamFloat, 1, -1, nullptr);
    parameters.AddValueParameter("_SortedLower", 3, kShaderParamFloat, 4, -1, nullptr);
    parameters.AddMatrixParameter("_SortedMatrix", 9, 4, 4, -1, nullptr);
    MapPropertySheet sheet;
    sheet.SetFloat("_SortedHigher", 2.5f).SetVector("_SortedLower", Vector4f(1, 2, 3, 4));
    dynamic_array<uint8_t> out = Prepare(parameters, &sheet);

    ASSERT_EQ(parameters.GetState(), GpuProgramParameters::kStateReady);
    ASSERT_EQ(parameters.GetValues()[0].name, lower);
    // {0, vector}, {1, float 0 0 0}, {2, identity matrix}, -1, 0, -1.
    ASSERT_EQ(out.size(), size_t(20 + 20 + 68 + 4 + 4 + 4));
    // The vector and the float take 4 + 16 = 20 bytes each and the matrix 4 + 64 = 68, so the
    // closing words start at 108 and the total is 120.
    EXPECT_EQ(WordAt(out, 0), 0u);
    EXPECT_EQ(FloatAt(out, 4), 1.0f);
    EXPECT_EQ(FloatAt(out, 16), 4.0f);
    EXPECT_EQ(WordAt(out, 20), 1u);
    EXPECT_EQ(FloatAt(out, 24), 2.5f);
    // A single float still fills four floats of space, and the three unused ones are written as
    // zero.
    for (size_t zero = 28; zero < 40; zero += 4)
        EXPECT_EQ(WordAt(out, zero), 0u);
    EXPECT_EQ(WordAt(out, 40), 2u);
    // The sheet has no _SortedMatrix, so the identity is written in its place.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(FloatAt(out, 44 + size_t(i) * 4), Matrix4x4f::identity[i]) << i;
    EXPECT_EQ(WordAt(out, 108), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(out, 112), 0u);
    EXPECT_EQ(WordAt(out, 116), 0xFFFFFFFFu);
    // Sorting moves the entries but leaves each location with its name, so the lookup still gives
    // 7.
    ASSERT_NE(parameters.FindValue(higher), nullptr);
    EXPECT_EQ(parameters.FindValue(higher)->location, 7);
}

TEST(GpuProgramParameters, PerObjectMatricesFillTheirRecordsWithA64BitBlockKey)
{
    GpuProgramParameters parameters;
    // 65536 does not fit in sixteen bits. A key that kept only sixteen bits of the size would read
    // it as 0.
    parameters.AddConstantBuffer("PerDraw", 65536, 0);
    parameters.AddMatrixParameter("glstate_matrix_mvp", 12, 4, 4, -1, nullptr);
    parameters.AddMatrixParameter("_Object2World", 64, 4, 4, 0, nullptr);
    // Matrices with a built-in record go there alone: neither the plain value list nor the
    // constant buffer's own list gets an entry.
    EXPECT_TRUE(parameters.GetValues().empty());
    EXPECT_TRUE(parameters.GetConstantBuffers()[0].values.empty());
    const BuiltinMatrixParameter* records = parameters.GetBuiltinMatrices();
    EXPECT_EQ(records[0].location, 12);
    EXPECT_EQ(records[0].rows, 4);
    // The matrix was added with constant buffer index -1, so it belongs to no block and its key is
    // 0.
    EXPECT_EQ(records[0].key, 0u);
    EXPECT_EQ(records[2].location, 64);
    int32_t block = parameters.GetConstantBuffers()[0].name;
    EXPECT_EQ(records[2].key, MakeConstantBufferKey(block, 65536));
    // A record whose matrix was never added keeps location -1, which is how it is told from a used
    // one.
    EXPECT_EQ(records[1].location, -1);
    // A size of 64 KiB and a name above 2^16 keep the key apart from others.
    EXPECT_NE(MakeConstantBufferKey(block, 65536), MakeConstantBufferKey(block, 0));
    EXPECT_NE(MakeConstantBufferKey(0x10000, 16), MakeConstantBufferKey(0, 17));
}

TEST(GpuProgramParameters, TexturesFallBackToTheDefaultOfTheirDimension)
{
    SetDefaultTextures(&g_OffsetDefaultTextures);
    GpuProgramParameters parameters;
    parameters.AddTextureParameter("_CubeTex", 0, -1, kTexDimCube, nullptr);
    parameters.AddTextureParameter("_AnyTex", 1, 2, kTexDimAny, nullptr);
    parameters.AddTextureParameter("_ZeroTex", 2, -1, kTexDim2D, nullptr);
    MapPropertySheet sheet;
    // One case each: a 2-D texture for a cube parameter is refused, a parameter of any dimension
    // takes what it is given, and texture 0 counts as no texture. The first and last get the
    // default of the parameter's dimension, not of the sheet's texture.
    sheet.SetTexture("_CubeTex", 55, kTexDim2D)
        .SetTexture("_AnyTex", 56, kTexDim2D)
        .SetTexture("_ZeroTex", 0, kTexDim2D);
    dynamic_array<uint8_t> out = Prepare(parameters, &sheet);
    // Cleared before the checks, since a failed ASSERT leaves the test at once and would keep the
    // defaults set for later tests.
    SetDefaultTextures(nullptr);

    ASSERT_EQ(out.size(), size_t(4 + 4 + 3 * 12 + 4));
    EXPECT_EQ(WordAt(out, 4), 3u);
    TextureBinding bindings[3];
    // The bindings start at byte 8, after the end word of the empty value list and the count.
    std::memcpy(bindings, out.data() + 8, sizeof(bindings));
    EXPECT_EQ(bindings[0].texture, 1000 + kTexDimCube);
    EXPECT_EQ(bindings[1].texture, 56);
    EXPECT_EQ(bindings[1].textureIndex, 1);
    EXPECT_EQ(bindings[1].samplerIndex, 2);
    EXPECT_EQ(bindings[2].texture, 1000 + kTexDim2D);
}

// A built-in texture entry is a texture slot: its second word is the bound
// texture's dimension, which a parameter's dimension must match.
TEST(GpuProgramParameters, BuiltinTexturesBindOnlyForTheirOwnDimension)
{
    SetDefaultTextures(&g_OffsetDefaultTextures);
    BuiltinShaderParamValues builtins;
    builtins.textures[0] = BuiltinTextureParam{77, kTexDimCube, kTexDimAny, -1}; // "white" holds a cube
    builtins.textures[1] = BuiltinTextureParam{78, kTexDim2D, kTexDimAny, -1};   // "black" a 2-D texture
    GpuProgramParameters parameters;
    parameters.AddTextureParameter("white", 0, -1, kTexDim2D, nullptr);
    parameters.AddTextureParameter("black", 1, -1, kTexDim2D, nullptr);
    dynamic_array<uint8_t> out(kMemDynamicArray);
    parameters.PrepareValues(nullptr, nullptr, builtins, out, 0, nullptr, nullptr);
    SetDefaultTextures(nullptr);
    TextureBinding bindings[2];
    std::memcpy(bindings, out.data() + 8, sizeof(bindings));
    // The expected texture is chosen by slot, so the order of the bindings does not matter: slot 0
    // falls back to the 2-D default because its entry holds a cube, slot 1 gets 78.
    for (const TextureBinding& binding : bindings)
        EXPECT_EQ(binding.texture, binding.textureIndex == 0 ? 1000 + kTexDim2D : 78);
}

TEST(GpuProgramParameters, PatchesRecordValuesFromOutsideTheLocalSheet)
{
    BuiltinShaderParamValues builtins;
    builtins.vectors[70] = Vector4f(9, 8, 7, 6);
    builtins.textures[0] = BuiltinTextureParam{77, kTexDim2D, kTexDimAny, -1};
    GpuProgramParameters parameters;
    parameters.AddValueParameter("_PatchGlobal", 0, kShaderParamFloat, 4, -1, nullptr);
    parameters.AddValueParameter("_Time", 1, kShaderParamFloat, 4, -1, nullptr);
    parameters.AddValueParameter("_PatchLocal", 2, kShaderParamFloat, 4, -1, nullptr);
    parameters.AddValueParameter("_PatchMissing", 3, kShaderParamFloat, 1, -1, nullptr);
    parameters.AddTextureParameter("white", 0, -1, kTexDim2D, nullptr);
    parameters.AddTextureParameter("_PatchNoTexture", 1, -1, kTexDim2D, nullptr);
    MapPropertySheet local;
    local.SetVector("_PatchLocal", Vector4f(1, 1, 1, 1));
    MapPropertySheet global;
    global.SetVector("_PatchGlobal", Vector4f(2, 2, 2, 2));

    dynamic_array<uint8_t> out(kMemDynamicArray);
    out.push_back(0xAB); // the buffer may follow others
    GpuProgramValuePatches patches;
    bool textureMissing = false;
    // The base of 1000 stands for the start of this call's output, not of the whole vector. The
    // byte already in the vector is not counted in the patch offsets.
    parameters.PrepareValues(&local, &global, builtins, out, 1000, &patches, &textureMissing);
    EXPECT_TRUE(textureMissing);

    // Positions in sorted order: find each parameter's patch by name.
    ASSERT_EQ(patches.vectors.size(), 2u);
    // The vectors are _PatchGlobal and _Time; _PatchLocal gets no patch because the local sheet
    // supplies it. The one float is _PatchMissing, found nowhere, which the source index of all
    // ones marks.
    ASSERT_EQ(patches.floats.size(), 1u);
    EXPECT_EQ(patches.floats[0].sourceIndex, 0xFFFFFFFFu);
    for (const GpuProgramValuePatch& patch : patches.vectors)
    {
        const dynamic_array<ValueParameter>& values = parameters.GetValues();
        // A patch offset points at the data, and the position word lies 4 bytes before it. For the
        // first record the offset is 1004: less 1000, plus the leading byte, the data is at 5 and
        // the position word at 1.
        uint32_t position = WordAt(out, size_t(patch.offset - 1000) + 1 - 4);
        EXPECT_EQ(uint32_t(values[position].name), patch.name);
        if (patch.name == uint32_t(NameOf("_Time")))
        {
            EXPECT_EQ(patch.sourceIndex, 70u);
            EXPECT_EQ(FloatAt(out, size_t(patch.offset - 1000) + 1), 9.0f);
        }
    }
    // Only "white" is patched. _PatchNoTexture is in neither sheet, so it sets the missing flag
    // and leaves no patch.
    ASSERT_EQ(patches.textures.size(), 1u);
    EXPECT_EQ(patches.textures[0].name, 0xC0000000u);
    EXPECT_EQ(patches.textures[0].sourceIndex, 0u);

    // The first parameter of an otherwise empty buffer sits right after its index.
    GpuProgramParameters single;
    single.AddValueParameter("_PatchGlobal", 0, kShaderParamFloat, 4, -1, nullptr);
    GpuProgramValuePatches singlePatches;
    dynamic_array<uint8_t> singleOut(kMemDynamicArray);
    single.PrepareValues(nullptr, &global, builtins, singleOut, 500, &singlePatches, nullptr);
    ASSERT_EQ(singlePatches.vectors.size(), 1u);
    // The base of 500 plus the 4-byte position word.
    EXPECT_EQ(singlePatches.vectors[0].offset, 504u);
    EXPECT_EQ(singlePatches.vectors[0].sourceIndex, 0u);
}

TEST(GpuProgramParameters, SheetValuesHoldOnlyWhatTheSheetHas)
{
    GpuProgramParameters parameters;
    parameters.AddValueParameter("_SheetHeld", 0, kShaderParamFloat, 4, -1, nullptr);
    parameters.AddValueParameter("_SheetNotHeld", 1, kShaderParamFloat, 4, -1, nullptr);
    parameters.AddTextureParameter("_SheetTex", 0, -1, kTexDim2D, nullptr);
    parameters.AddTextureParameter("_SheetCube", 1, -1, kTexDimCube, nullptr);
    MapPropertySheet sheet;
    sheet.SetVector("_SheetHeld", Vector4f(5, 5, 5, 5))
        .SetTexture("_SheetTex", 31, kTexDim2D)
        .SetTexture("_SheetCube", 32, kTexDim2D);
    dynamic_array<uint8_t> out(kMemDynamicArray);
    parameters.PrepareSheetValues(sheet, out);
    // One value record, its end word, a count of 1, one binding and the end of the buffers: 44
    // bytes. The value the sheet lacks and the 2-D texture for the cube parameter are left out,
    // with no zero or default in their place.
    ASSERT_EQ(out.size(), size_t(20 + 4 + 4 + 12 + 4));
    EXPECT_EQ(FloatAt(out, 4), 5.0f);
    EXPECT_EQ(WordAt(out, 20), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(out, 24), 1u);
    // The binding starts at byte 28 and its texture id is its third word, so it is read at 36.
    EXPECT_EQ(WordAt(out, 36), 31u);
    EXPECT_EQ(WordAt(out, 40), 0xFFFFFFFFu);
}

// The draw loops put per-renderer built-ins (lightmap scale-offsets, probe
// coefficients) in the sheet they apply on their own; those must reach the
// program, while PrepareValues keeps taking built-ins from the device state.
TEST(GpuProgramParameters, SheetValuesCarryBuiltinNamesTheSheetHolds)
{
    GpuProgramParameters parameters;
    parameters.AddValueParameter("tavro_DynamicLightmapST", 0, kShaderParamFloat, 4, -1, nullptr);
    parameters.AddValueParameter("tavro_LightmapST", 1, kShaderParamFloat, 4, -1, nullptr);
    parameters.AddTextureParameter("tavro_DynamicLightmap", 0, -1, kTexDim2D, nullptr);
    MapPropertySheet sheet;
    sheet.SetVector("tavro_DynamicLightmapST", Vector4f(0.25f, 0.5f, 0.125f, 0.75f))
        .SetTexture("tavro_DynamicLightmap", 41, kTexDim2D);

    dynamic_array<uint8_t> out(kMemDynamicArray);
    parameters.PrepareSheetValues(sheet, out);
    // Only the held scale-offset, then its texture.
    ASSERT_EQ(out.size(), size_t(20 + 4 + 4 + 12 + 4));
    EXPECT_EQ(FloatAt(out, 4), 0.25f);
    EXPECT_EQ(FloatAt(out, 8), 0.5f);
    EXPECT_EQ(FloatAt(out, 12), 0.125f);
    EXPECT_EQ(FloatAt(out, 16), 0.75f);
    EXPECT_EQ(WordAt(out, 20), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(out, 24), 1u);
    EXPECT_EQ(WordAt(out, 36), 41u);

    // With the device state the built-ins come from it, whatever a sheet holds.
    dynamic_array<uint8_t> full = Prepare(parameters, &sheet);
    ASSERT_GE(full.size(), size_t(40));
    // Bytes 4 to 40 span the data of both value records. The second record's position word at 20
    // is read as a float too, but a small integer's bits cannot equal 0.25.
    for (size_t offset = 4; offset < 40; offset += 4)
        EXPECT_NE(FloatAt(full, offset), 0.25f) << offset;

    GpuProgramParameters matrixOnly;
    matrixOnly.AddMatrixParameter("tavro_MatrixV", 2, 4, 4, -1, nullptr);
    Matrix4x4f view = Matrix4x4f::identity;
    // An element that is 0 in the identity, so finding 7 shows that the sheet's matrix was written
    // and not the fallback.
    view.Get(0, 3) = 7.0f;
    MapPropertySheet matrixSheet;
    matrixSheet.SetMatrix("tavro_MatrixV", view);
    dynamic_array<uint8_t> matrixOut(kMemDynamicArray);
    matrixOnly.PrepareSheetValues(matrixSheet, matrixOut);
    ASSERT_EQ(matrixOut.size(), size_t(68 + 4 + 4 + 4));
    // Row 0, column 3 is element 12 of the flat array, as the matrix is stored column by column.
    // After the position word that is byte 4 + 48 = 52.
    EXPECT_EQ(FloatAt(matrixOut, 4 + 12 * 4), 7.0f);
}

TEST(GpuProgramParameters, UsedNamesAreSortedWithoutDuplicatesOrBuiltins)
{
    GpuProgramParameters parameters;
    dynamic_array<int32_t> used(kMemDynamicArray);
    // The same list is passed to each call and must be kept sorted as it grows. The second _UsedB
    // has another location but the same name, so it adds nothing, and neither do the built-ins
    // _Time and "white".
    parameters.AddValueParameter("_UsedB", 0, kShaderParamFloat, 4, -1, &used);
    parameters.AddValueParameter("_UsedA", 1, kShaderParamFloat, 4, -1, &used);
    parameters.AddValueParameter("_UsedB", 2, kShaderParamFloat, 4, -1, &used);
    parameters.AddValueParameter("_Time", 3, kShaderParamFloat, 4, -1, &used);
    parameters.AddTextureParameter("white", 0, -1, kTexDim2D, &used);
    ASSERT_EQ(used.size(), 2u);
    // Strictly less, so this rules out a duplicate as well as a wrong order.
    EXPECT_LT(used[0], used[1]);
    for (int32_t id : used)
        EXPECT_FALSE(FastPropertyName::IsBuiltin(id));
}

TEST(GpuProgramParameters, BuffersAreIndexedByBindingOnlyOnTheOpenGLESDevice)
{
    {
        // The block ends this device before the Metal one is set. Otherwise its destructor would
        // clear the global while the second device was in use.
        RealDevice gles(kGfxRendererOpenGLES3x);
        GpuProgramParameters parameters;
        parameters.AddBufferParameter(2, "_BufferAtTwo", nullptr, -1, 0);
        parameters.AddBufferParameter(-1, "_BufferWithout", nullptr, 3, 4);
        // Binding 2 makes the list three long, with the entry at index 2 and unused entries named
        // -1 below it. The parameter with binding -1 has no place in such a list and adds nothing.
        ASSERT_EQ(parameters.GetBuffers().size(), 3u);
        EXPECT_EQ(parameters.GetBuffers()[0].name, -1);
        EXPECT_EQ(parameters.GetBuffers()[0].counterBinding, -1);
        EXPECT_EQ(parameters.GetBuffers()[2].name, NameOf("_BufferAtTwo"));

        MapPropertySheet sheet;
        sheet.SetBuffer("_BufferAtTwo", 42);
        dynamic_array<uint8_t> out = Prepare(parameters, &sheet);
        // -1, 0, then {0, 0} {1, 0} {2, 42} -1.
        ASSERT_EQ(out.size(), size_t(8 + 24 + 4));
        // The third entry starts at 8 + 2 * 8 = 24. Unused slots are written too, with buffer 0,
        // so an entry's place equals its slot.
        EXPECT_EQ(WordAt(out, 24), 2u);
        EXPECT_EQ(WordAt(out, 28), 42u);
    }
    RealDevice metal(kGfxRendererMetal);
    GpuProgramParameters parameters;
    parameters.AddBufferParameter(2, "_BufferAtTwo", nullptr, -1, 0);
    parameters.AddBufferParameter(0, "_BufferAtZero", nullptr, -1, 0);
    ASSERT_EQ(parameters.GetBuffers().size(), 2u);
    // Here entries stay in the order they were added, without gaps, and each carries its own slot
    // number.
    EXPECT_EQ(parameters.GetBuffers()[0].index, 2);
}

TEST(GpuProgramParameters, TextureSectionsReachTheDeviceAndStayInsideTheBuffer)
{
    RecordingGfxDevice device;
    GpuProgramParameters parameters;
    parameters.AddTextureParameter("_AppliedTex", 3, -1, kTexDim2D, nullptr);
    MapPropertySheet sheet;
    sheet.SetTexture("_AppliedTex", 61, kTexDim2D);
    dynamic_array<uint8_t> out = Prepare(parameters, &sheet);
    // Skips the end word of the empty value list, so the section starts at the texture count.
    const uint8_t* begin = out.data() + 4;
    const uint8_t* end = out.data() + out.size();
    // The result points just past the section, here 4 + 12 = 16 bytes on, where the buffers' end
    // word starts. A caller can go on reading from there.
    EXPECT_EQ(ApplyTextureBindings(begin, end, device, kShaderStageFragment), end - 4);
    EXPECT_EQ(device.CountCalls("SetTextures"), 1);
    // A section cut anywhere is refused without reading past the end.
    for (const uint8_t* cut = begin; cut < end - 4; ++cut)
        EXPECT_EQ(ApplyTextureBindings(begin, cut, device, kShaderStageFragment), nullptr);
    // Still 1: a refused section has bound nothing, not even when the cut falls inside the last
    // binding.
    EXPECT_EQ(device.CountCalls("SetTextures"), 1);
}

// Every change a device's derived work could miss moves the process-wide edit
// count; reading the lists through a const reference does not.
TEST(GpuProgramParameters, EditsMoveTheEditCountAndReadsDoNot)
{
    std::unique_ptr<GpuProgramParameters> parameters = std::make_unique<GpuProgramParameters>();
    // Being const, this picks the read-only accessors. It refers to the first object, so a case
    // that uses it must come before the last one, which destroys that object.
    const GpuProgramParameters& reader = *parameters;
    struct Case
    {
        const char* name;
        std::function<void()> step;
        bool edits;
    };
    // The cases run in order on one object. The later ones that index constant buffer 0 need the
    // first case to have added it.
    const Case cases[] = {
        {"constant buffer", [&] { parameters->AddConstantBuffer("Values", 64, 0); }, true},
        {"value", [&] { parameters->AddValueParameter("_Tint", 0, kShaderParamFloat, 4, 0, nullptr); }, true},
        {"built-in matrix", [&] { parameters->AddMatrixParameter("_Object2World", 0, 4, 4, 0, nullptr); },
         true},
        {"texture", [&] { parameters->AddTextureParameter("_MainTex", 0, 0, kTexDim2D, nullptr); }, true},
        {"preparation", [&] { parameters->PrepareForUse(); }, true},
        {"buffers handed out for writing", [&] { parameters->GetConstantBuffers()[0].size = 32; }, true},
        {"const reads", [&] { (void)reader.GetConstantBuffers()[0].size, (void)reader.GetBuiltinMatrices(); },
         false},
        {"a copy", [&] { GpuProgramParameters copy = reader; }, true},
        {"made again in place",
         [&]
         {
             // The new object may land at the address of the old one, so a pointer alone cannot
             // show the change; the edit count does.
             parameters.reset();
             parameters = std::make_unique<GpuProgramParameters>();
         },
         true},
    };
    for (const Case& c : cases)
    {
        // Read again before each step, and compared only for a difference, so a step may move the
        // count by more than one.
        const uint64_t before = GpuProgramParameters::GetEditCount();
        c.step();
        EXPECT_EQ(GpuProgramParameters::GetEditCount() != before, c.edits) << c.name;
    }
}
