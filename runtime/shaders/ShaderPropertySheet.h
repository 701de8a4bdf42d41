#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/shaders/ShaderTextureSlot.h"

class Texture;

// A texture property's value in a sheet (28 bytes): the slot and the value
// offsets of its "_ST", "_TexelSize" and "_HDR" companion vectors (-1 until
// made).
struct SheetTextureValue
{
    ShaderTextureSlot slot;
    int32_t scaleOffset = -1;
    int32_t texelSize = -1;
    int32_t hdrDecode = -1;
};
static_assert(sizeof(SheetTextureValue) == 28, "a sheet texture value is 28 bytes");

// What a shader declares of a texture property: its dimension and the name of
// its default texture (null for none).
struct ShaderTextureDeclaration
{
    int32_t dimension = kTexDimAny;
    const char* defaultTextureName = nullptr;
};

// The values shaders read by property name: floats, vectors (colours too),
// matrices and texture slots, keyed by property name identifier. Parallel
// arrays (names, value offsets, flags) ordered by type range, and one value
// buffer in adding order, so that a sheet hashes, copies and flattens into one
// block without per-property work.
//
// Colour-flagged values are stored linear while the project renders in
// linear colour space and read back as gamma. Setting a texture keeps its
// "_ST", "_TexelSize" and "_HDR" companion vectors.
//
// Built and changed on the main thread; shared with the render thread by
// reference count (copy before changing a shared one) or as a flat block.
// The device reads a sheet through its lookup side (the Find operations),
// whose index is a property's position.
class ShaderPropertySheet : public ThreadSharedObject, public ShaderPropertyLookup
{
public:
    enum PropertyType : int32_t
    {
        kTypeFloat = 0,
        kTypeVector = 1,
        kTypeMatrix = 2,
        kTypeTexture = 3,
        kTypeBuffer = 4, // never filled here; 4-byte values
        kTypeCount = 5,
    };
    enum PropertyFlags : uint8_t
    {
        kFlagColor = 1,
        kFlagTextureCompanion = 2,
    };
    static constexpr uint32_t kTypeSizes[kTypeCount] = {4, 16, 64, 28, 4};

    explicit ShaderPropertySheet(MemLabelId label);
    ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& source);
    ~ShaderPropertySheet() override;

    // Lookups: the value offset of the name in one type range, or -1.
    int FindFloatIndex(int32_t name) const { return FindValueOffset(kTypeFloat, name); }
    int FindVectorIndex(int32_t name) const { return FindValueOffset(kTypeVector, name); }
    int FindMatrixIndex(int32_t name) const { return FindValueOffset(kTypeMatrix, name); }
    int FindTextureIndex(int32_t name) const { return FindValueOffset(kTypeTexture, name); }
    int FindBufferIndex(int32_t name) const { return FindValueOffset(kTypeBuffer, name); }
    // The property's position (index into the names) within a type range, or -1.
    int FindPosition(PropertyType type, int32_t name) const;
    bool HasProperty(int32_t name) const;

    // Setters; a missing property is added, a set colour argument flags it.
    void SetFloat(int32_t name, bool color, float value);
    void SetVector(int32_t name, const Vector4f& value, bool color);
    void SetVectorComponent(int32_t name, int component, const Vector4f& defaultValue, bool color,
                            float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    void SetTexture(int32_t name, Texture* texture);
    void SetTextureWithScaleOffset(int32_t name, Texture* texture, float scaleX, float scaleY, float offsetX,
                                   float offsetY);
    // Binds the unscaled texture with its data size (pixel-exact drawing).
    void SetTextureUnscaledWithScaleOffset(int32_t name, Texture* texture, float scaleX, float scaleY,
                                           float offsetX, float offsetY);
    void SetTextureScaleOffset(int32_t name, float scaleX, float scaleY, float offsetX, float offsetY);
    // Render targets known only by ID: dimension 2-D.
    void SetTextureIDWithTexelSize(int32_t name, TextureID texture, int width, int height, float texelX,
                                   float texelY);
    // The slot only, no companions.
    void SetTextureByID(int32_t name, TextureID texture, int32_t dimension);
    // Replaces the four words of the slot (its companions stay).
    void SetTextureSlotRecord(int32_t name, const ShaderTextureSlot& record);
    // Adds a texture property with its companions, as a shader declares it
    // (null: no declaration). Answers its value offset.
    int AddTextureProperty(int32_t name, const ShaderTextureDeclaration* declaration);

    // Getters by position; colour-flagged values read back as gamma.
    float GetFloat(int position) const;
    Vector4f GetVector(int position) const;

    // The parallel arrays.
    int GetPropertyCount() const { return m_Offsets[kTypeCount]; }
    // Positions [begin, end) of a type range.
    int GetRangeBegin(PropertyType type) const { return m_Offsets[type]; }
    int GetRangeEnd(PropertyType type) const { return m_Offsets[type + 1]; }
    int32_t GetName(int position) const { return m_Names[position]; }
    int32_t GetValueOffset(int position) const { return m_Descriptors[position]; }
    uint8_t GetFlags(int position) const { return m_Flags[position]; }
    // Stored values, as they are (linear for colours in a linear project).
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    size_t GetValueBufferSize() const { return size_t(m_Values.size()); }
    const float* GetFloatValue(int valueOffset) const { return ValueAt<float>(valueOffset); }
    const Vector4f* GetVectorValue(int valueOffset) const { return ValueAt<Vector4f>(valueOffset); }
    const Matrix4x4f* GetMatrixValue(int valueOffset) const { return ValueAt<Matrix4x4f>(valueOffset); }
    const SheetTextureValue* GetTextureValue(int valueOffset) const
    {
        return ValueAt<SheetTextureValue>(valueOffset);
    }
    const int32_t* GetBufferValue(int valueOffset) const { return ValueAt<int32_t>(valueOffset); }

    // The device's reading side: stored values (linear colours as stored).
    // A texture slot without a texture answers the device's built-in texture
    // of its declared default name, when that has one.
    bool FindFloat(int32_t name, float& value, uint32_t& index) const override;
    bool FindVector(int32_t name, Vector4f& value, uint32_t& index) const override;
    bool FindMatrix(int32_t name, Matrix4x4f& value, uint32_t& index) const override;
    bool FindTexture(int32_t name, TextureID& texture, int32_t& dimension, uint32_t& index) const override;
    bool FindBuffer(int32_t name, uint32_t& buffer, uint32_t& index) const override;

    // Whole sheet.
    void CopyFrom(const ShaderPropertySheet& source);
    // Empties the sheet; keepMemory keeps owned buffers for reuse.
    void Clear(bool keepMemory);
    void ReserveProperties(int count);
    bool IsEmpty() const { return GetPropertyCount() == 0; }
    // MurmurHash2A of names, offsets, flags and values, chained; 0 when empty.
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }

    // The flat form: offsets, names, value offsets, flags (padded to 4),
    // values, hash.
    size_t GetSerializedSize() const;
    void WriteSerializedBuffer(uint8_t* destination) const;
    // Views the block in place (it must outlive the sheet and be 4-byte
    // aligned); setting an existing value writes into it, adding a property
    // copies first. A block whose parts do not add up is refused: the sheet
    // is left empty, the error logged, the answer false.
    bool AssignFromSerializedBuffer(uint8_t* block, size_t size);

private:
    int FindValueOffset(PropertyType type, int32_t name) const;
    template <class T> bool FindStored(PropertyType type, int32_t name, T& value, uint32_t& index) const;
    int AddNewProperty(int32_t name, PropertyType type, uint8_t flags);
    // The value offset of a float or vector, added when missing; a set colour
    // argument flags it. Says whether it was added and whether it is a colour.
    int FindOrAddFlagged(PropertyType type, int32_t name, bool color, bool& added, bool& isColor);
    // The companion vector's offset (made when missing, flagged as companion).
    int GetOrAddCompanionVector(int32_t textureName, const char* suffix);
    int GetOrAddTextureSlot(int32_t name);
    void UpdateTextureSlot(int textureOffset, int32_t name, Texture* texture, bool useMainID);
    void WriteCompanion(int textureOffset, int32_t SheetTextureValue::*companion, int32_t textureName,
                        const char* suffix, const Vector4f& value);
    void SetScaleOffsetAt(int valueOffset, int32_t name, float scaleX, float scaleY, float offsetX,
                          float offsetY);
    bool ColorSpaceIsLinear() const;

    template <class T> T* ValueAt(int valueOffset)
    {
        return reinterpret_cast<T*>(m_Values.data() + valueOffset);
    }
    template <class T> const T* ValueAt(int valueOffset) const
    {
        return reinterpret_cast<const T*>(m_Values.data() + valueOffset);
    }

    int32_t m_Offsets[kTypeCount + 1] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<int32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_Hash = 0;
};
