#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

class GfxDevice;

// What a GPU program reads, under the engine's property names (FastPropertyName
// identifiers; -1 is no name), and the flat value buffer filled from property
// sheets before each bind.

// Component types of a value parameter.
enum ShaderParamType : int32_t
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamUInt = 5,
};

// A scalar, vector or matrix at a uniform location, or at a byte offset inside
// the constant buffer that holds it.
struct ValueParameter
{
    int32_t name;
    int32_t location;
    int32_t arraySize; // 1: arrays are stored one element per parameter
    int32_t type;      // ShaderParamType
    uint8_t rows;      // 1 for scalars and vectors
    uint8_t columns;   // components (1..4; 0 names a whole GLSL array), or matrix columns
    uint8_t isMatrix;
};

struct TextureParameter
{
    int32_t name;
    int32_t index;        // texture unit on GLES
    int32_t samplerIndex; // -1 when none
    int32_t dimension;    // TextureDimension
};

struct BufferParameter
{
    int32_t name;
    int32_t index;          // buffer binding
    int32_t counterBinding; // -1 none
    int32_t counterOffset;
};

struct ConstantBufferParameter
{
    int32_t name = -1;
    dynamic_array<ValueParameter> values = dynamic_array<ValueParameter>(kMemShader);
    int32_t size = 0; // bytes
    int32_t bindIndex = 0;
};

struct ImageParameter
{
    int32_t name;
    int32_t unit;
};

// The key of a uniform block: its name and its byte size, apart. Both halves
// need their full width: blocks reach 64 KiB and names 2^16 and more, where a
// name | size << 16 key in 32 bits would mistake one block for another.
using ConstantBufferKey = uint64_t;
inline ConstantBufferKey MakeConstantBufferKey(int32_t name, int32_t size)
{
    return uint64_t(uint32_t(name)) | (uint64_t(uint32_t(size)) << 32);
}

// One of the six per-object matrices the device computes itself.
struct BuiltinMatrixParameter
{
    int32_t location = -1; // -1: the program does not use it; byte offset inside a block
    int16_t rows = 0;
    int16_t columns = 0;
    ConstantBufferKey key = 0; // 0: a plain uniform; else the block holding it
};

// Where a looked-up value came from (for display-list patches).
enum ShaderPropertySourceKind : int32_t
{
    kPropertySourceMissing = -1,
    kPropertySourceLocal = 0,
    kPropertySourceGlobal = 1,
    kPropertySourceBuiltin = 2,
};
struct ShaderPropertySource
{
    uint32_t index = 0xFFFFFFFFu; // the value's index inside its source
    int32_t kind = kPropertySourceMissing;
};

// The one order in which a program value's sheets are searched: the local
// (material) sheet, then the global sheet of the pass context. Built-in names
// never reach the sheets: they read the device's values. find(sheet) answers
// whether that sheet holds the value; the result is the kind of the sheet that
// did (kPropertySourceLocal or kPropertySourceGlobal), or
// kPropertySourceMissing. Either sheet may be null. Every value lookup of the
// device and of the shader runtime goes through this.
template <class Sheet, class Find>
int32_t SearchPropertySheets(const Sheet* local, const Sheet* global, Find find)
{
    if (local != nullptr && find(*local))
        return kPropertySourceLocal;
    if (global != nullptr && find(*global))
        return kPropertySourceGlobal;
    return kPropertySourceMissing;
}

// One property sheet as the device reads it. The shader system's sheets
// implement it; each Find answers whether the sheet holds the property and
// gives its value and its index inside the sheet.
class ShaderPropertyLookup
{
public:
    virtual ~ShaderPropertyLookup() = default;
    virtual bool FindFloat(int32_t name, float& value, uint32_t& index) const = 0;
    virtual bool FindVector(int32_t name, Vector4f& value, uint32_t& index) const = 0;
    virtual bool FindMatrix(int32_t name, Matrix4x4f& value, uint32_t& index) const = 0;
    // The texture and its dimension.
    virtual bool FindTexture(int32_t name, TextureID& texture, int32_t& dimension, uint32_t& index) const = 0;
    virtual bool FindBuffer(int32_t name, uint32_t& buffer, uint32_t& index) const = 0;
};

// What the device asks of the shader system above it to read one of its
// property sheets (ApplyPropertySheetCopy): the sheet as a lookup. The shader
// code installs its implementation; the interface's own gives none.
class ShaderPropertySheet;
class IPropertySheetLookups
{
public:
    virtual ~IPropertySheetLookups() = default;

    virtual const ShaderPropertyLookup* GetLookup(const ShaderPropertySheet&) { return nullptr; }
};
// Null restores the interface's own. The caller keeps ownership.
void SetPropertySheetLookups(IPropertySheetLookups* lookups);
// Null when no implementation is installed.
const ShaderPropertyLookup* GetPropertySheetLookup(const ShaderPropertySheet& sheet);

// What programs ask of the texture code above for a parameter no texture was
// found for: the engine's default texture of a dimension ("white", the grey
// cube ...). The interface's own answers 0, so missing textures bind 0.
class IDefaultTextures
{
public:
    virtual ~IDefaultTextures() = default;

    virtual TextureID GetDefaultTexture(int32_t /*dimension*/) { return 0; }
};
// Null restores the interface's own. The caller keeps ownership.
void SetDefaultTextures(IDefaultTextures* textures);
TextureID GetDefaultTexture(int32_t dimension);

// One value of a recorded value buffer that a display list refreshes (24 bytes).
struct GpuProgramValuePatch
{
    uint32_t sourceIndex; // -1 when the value was missing
    uint32_t name;        // property name; built-in textures: their table index with bits 30 and 31 set
    uint64_t offset;      // byte position in the stream
    uint32_t textureIndex;
    uint32_t samplerIndex;
};
static_assert(sizeof(GpuProgramValuePatch) == 24, "a patch is 24 bytes");

struct GpuProgramValuePatches
{
    dynamic_array<GpuProgramValuePatch> floats = dynamic_array<GpuProgramValuePatch>(kMemShader);
    dynamic_array<GpuProgramValuePatch> vectors = dynamic_array<GpuProgramValuePatch>(kMemShader);
    dynamic_array<GpuProgramValuePatch> matrices = dynamic_array<GpuProgramValuePatch>(kMemShader);
    dynamic_array<GpuProgramValuePatch> textures = dynamic_array<GpuProgramValuePatch>(kMemShader);
    dynamic_array<GpuProgramValuePatch> buffers = dynamic_array<GpuProgramValuePatch>(kMemShader);
};

// The value buffer: no alignment gaps, 32-bit words. Per list (the plain
// values, then each constant buffer): {u32 position, 16 or 64 bytes} ... -1;
// then u32 count and count {texture parameter, sampler, texture} bindings; then
// {u32 buffer position, u32 buffer} ... -1.
constexpr uint32_t kValueBufferTerminator = 0xFFFFFFFFu;

// Reads a value buffer within its bytes; a read past the end fails and leaves
// the reader failed (nothing is read beyond end). A null end reads a buffer the
// device wrote itself, unbounded.
class ValueBufferReader
{
public:
    ValueBufferReader(const uint8_t* begin, const uint8_t* end) : m_Position(begin), m_End(end) {}

    bool ReadWord(uint32_t& word);
    // The address of size bytes at the position, or null past the end.
    const uint8_t* Take(size_t size);
    const uint8_t* Position() const { return m_Position; }
    bool Failed() const { return m_Failed; }

private:
    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_Failed = false;
};

// The description of one program's parameters: built once (reflection or the
// stored lists), prepared once, then used for every value buffer.
class GpuProgramParameters
{
public:
    enum State : int32_t
    {
        kStateEmpty = 0,
        kStateDirty = 1,
        kStateReady = 2,
    };
    static constexpr uint32_t kValuesListIndex = 0xFFFF;

    GpuProgramParameters();

    // Building. A constant-buffer index below 0 means a plain uniform. The
    // used-name list (sorted, may be null) receives every non-built-in name.
    void AddValueParameter(const char* name, int location, int type, int columns, int constantBufferIndex,
                           dynamic_array<int32_t>* usedNames);
    void AddMatrixParameter(const char* name, int location, int rows, int columns, int constantBufferIndex,
                            dynamic_array<int32_t>* usedNames);
    void AddTextureParameter(const char* name, int index, int samplerIndex, int dimension,
                             dynamic_array<int32_t>* usedNames);
    // On the OpenGL ES device the list is indexed by binding; elsewhere appended.
    // Leaves the state as it is.
    void AddBufferParameter(int index, const char* name, dynamic_array<int32_t>* usedNames,
                            int counterBinding, int counterOffset);
    void AddConstantBuffer(const char* name, int size, int bindIndex);
    void AddImageParameter(const char* name, int unit);

    // Sorts the lists by name and builds the name keys.
    void PrepareForUse();
    const GpuProgramParameters& PrepareForUseIfDirty()
    {
        if (m_State == kStateDirty)
            PrepareForUse();
        return *this;
    }

    // Appends one complete value buffer for the current values: each value
    // from the local sheet, else the global sheet, built-in names from the
    // device's values. Patches (when given) record values that came from
    // anywhere but the local sheet, at patchBase + their offset.
    void PrepareValues(const ShaderPropertyLookup* local, const ShaderPropertyLookup* global,
                       const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& out,
                       uint64_t patchBase, GpuProgramValuePatches* patches, bool* textureMissing) const;
    // Appends a partial buffer of only what the sheet holds (empty buffer section).
    void PrepareSheetValues(const ShaderPropertyLookup& sheet, dynamic_array<uint8_t>& out) const;

    const dynamic_array<ValueParameter>& GetValues() const { return m_Values; }
    const dynamic_array<uint64_t>& GetNameKeys() const { return m_NameKeys; }
    const dynamic_array<TextureParameter>& GetTextures() const { return m_Textures; }
    const dynamic_array<BufferParameter>& GetBuffers() const { return m_Buffers; }
    const dynamic_array<ConstantBufferParameter>& GetConstantBuffers() const { return m_ConstantBuffers; }
    dynamic_array<ConstantBufferParameter>& GetConstantBuffers()
    {
        NoteEdit(); // the caller may change them
        return m_ConstantBuffers;
    }
    const dynamic_array<ImageParameter>& GetImages() const { return m_Images; }
    dynamic_array<int32_t>& GetAtomicCounterBindings() { return m_AtomicCounterBindings; }
    const BuiltinMatrixParameter* GetBuiltinMatrices() const { return m_BuiltinMatrices; }
    State GetState() const { return m_State; }
    // A number no other preparation in the process had (0 before the first):
    // a device that keeps work derived from these lists knows by it, with the
    // state still ready, that the lists are those it derived the work from,
    // even when another object later takes this one's address.
    uint64_t GetPreparedSerial() const { return m_PreparedSerial; }
    // A process-wide count of the changes to any parameters (made, copied or
    // gone, a list added to, a preparation, the constant buffers handed out
    // for writing): while it stays, what a device derived from any
    // parameters' lists still holds, with one look.
    static uint64_t GetEditCount() { return s_Edits.load(std::memory_order_relaxed); }
    // The value parameter of a name key's list and position, or null.
    const ValueParameter* FindValue(int32_t name) const;

private:
    static void NoteEdit() { s_Edits.fetch_add(1, std::memory_order_relaxed); }
    // Counts the parameters' making, copying and end as edits.
    struct EditMark
    {
        EditMark() { NoteEdit(); }
        EditMark(const EditMark&) { NoteEdit(); }
        EditMark& operator=(const EditMark&)
        {
            NoteEdit();
            return *this;
        }
        ~EditMark() { NoteEdit(); }
    };
    static std::atomic<uint64_t> s_Edits;

    dynamic_array<ValueParameter>* ListFor(int constantBufferIndex);
    void WriteValueSection(const dynamic_array<ValueParameter>& list, const ShaderPropertyLookup* local,
                           const ShaderPropertyLookup* global, const BuiltinShaderParamValues* builtins,
                           dynamic_array<uint8_t>& out, uint64_t patchBase, GpuProgramValuePatches* patches,
                           bool sheetOnly) const;

    dynamic_array<ValueParameter> m_Values = dynamic_array<ValueParameter>(kMemDynamicArray);
    dynamic_array<uint64_t> m_NameKeys = dynamic_array<uint64_t>(kMemDynamicArray);
    dynamic_array<TextureParameter> m_Textures = dynamic_array<TextureParameter>(kMemShader);
    dynamic_array<BufferParameter> m_Buffers = dynamic_array<BufferParameter>(kMemDynamicArray);
    dynamic_array<ConstantBufferParameter> m_ConstantBuffers =
        dynamic_array<ConstantBufferParameter>(kMemShader);
    dynamic_array<ImageParameter> m_Images = dynamic_array<ImageParameter>(kMemDynamicArray);
    dynamic_array<int32_t> m_AtomicCounterBindings = dynamic_array<int32_t>(kMemShader);
    BuiltinMatrixParameter m_BuiltinMatrices[kBuiltinPerObjectMatrixCount];
    State m_State = kStateEmpty;
    uint64_t m_PreparedSerial = 0;
    EditMark m_EditMark;
};

// Reads a texture section and hands its bindings to the device's SetTextures
// (when there are any); the position after it, or null when the section runs
// past end.
const uint8_t* ApplyTextureBindings(const uint8_t* position, const uint8_t* end, GfxDevice& device,
                                    ShaderStage stage);
