/*
 * Finds, adds, converts and flattens the values of a property sheet. A setter looks the name up
 * within one type range, adds it if missing, then writes through a byte offset into the value
 * buffer; the device reads the same storage through the Find methods, reached by a lookup object
 * installed at static initialization. A property's value offset never shifts when others are
 * added, because new values are appended, but pointers into the buffer and positions can go stale.
 * Setters leave m_Hash alone, so run ComputeHash after changes and before GetHash or
 * WriteSerializedBuffer if the hash is to match.
 */
#include "runtime/shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/utility/MurmurHash.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/image/PixelAccess.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/shaders/ColorSpaceConversion.h"

namespace
{
Vector4f HDRVector(int usageMode, bool linear)
{
    HDRDecodeValues values = GetTextureHDRDecodeValues(usageMode, linear);
    return Vector4f(values.x, values.y, values.z, values.w);
}

// Converts x, y and z and passes w through, since alpha is not gamma encoded.
Vector4f GammaToLinear(const Vector4f& value)
{
    return Vector4f(GammaToLinearSpace(value.x), GammaToLinearSpace(value.y), GammaToLinearSpace(value.z),
                    value.w);
}

// Rounds the flag bytes up to a multiple of 4, so that the values after them in the flat block
// stay 4-byte aligned: 0 gives 0, 1 gives 4, 4 gives 4, 5 gives 8.
size_t FlagBytesPadded(size_t count)
{
    return (count + 3) / 4 * 4;
}

// One more entry than there are types, the last being the property count: 6 * 4 = 24 bytes at the
// head of a flat block.
constexpr size_t kOffsetsBytes = sizeof(int32_t) * (ShaderPropertySheet::kTypeCount + 1);

// The device reads sheets through their lookup side.
class SheetLookups final : public IPropertySheetLookups
{
public:
    const ShaderPropertyLookup* GetLookup(const ShaderPropertySheet& sheet) override { return &sheet; }
};
// Holds no state, so one static instance serves all sheets.
SheetLookups g_SheetLookups;
void InstallSheetLookup(void*)
{
    SetPropertySheetLookups(&g_SheetLookups);
}
// Takes the pointer back at cleanup, so that nothing is looked up through g_SheetLookups after
// that.
void UninstallSheetLookup(void*)
{
    SetPropertySheetLookups(nullptr);
}
StaticInitAndCleanupRegistration g_SheetLookupRegistration(InstallSheetLookup, UninstallSheetLookup, 0);
} // namespace

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : m_Names(label), m_Descriptors(label), m_Flags(label), m_Values(label)
{
}

// Delegates to the label constructor, so the arrays use the new label and the shared-object base
// starts fresh instead of being copied; only the contents come from the source.
ShaderPropertySheet::ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& source)
    : ShaderPropertySheet(label)
{
    CopyFrom(source);
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// Linear search of one type range, [m_Offsets[type], m_Offsets[type + 1]). The same name may exist
// under another type and is not found here. An empty range gives -1.
int ShaderPropertySheet::FindPosition(PropertyType type, int32_t name) const
{
    for (int position = m_Offsets[type]; position < m_Offsets[type + 1]; ++position)
        if (m_Names[position] == name)
            return position;
    return -1;
}

int ShaderPropertySheet::FindValueOffset(PropertyType type, int32_t name) const
{
    int position = FindPosition(type, name);
    return position >= 0 ? m_Descriptors[position] : -1;
}

// Searches all type ranges at once, so it answers true whatever type the name was stored under.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int position = 0; position < GetPropertyCount(); ++position)
        if (m_Names[position] == name)
            return true;
    return false;
}

// Inserts at the end of the type's range in the parallel arrays and appends zeroed bytes to the
// values; returns the value offset, not the position. It does not look for the name, so callers
// must have found it missing first. Positions of later types move up by one, while value offsets
// stay.
int ShaderPropertySheet::AddNewProperty(int32_t name, PropertyType type, uint8_t flags)
{
    const int position = m_Offsets[type + 1];
    // Every range after this type starts one later. With one float and one vector the offsets are
    // {0,1,2,2,2,2}; adding a float inserts at position 1 and leaves {0,2,3,3,3,3}.
    for (int t = type + 1; t <= kTypeCount; ++t)
        ++m_Offsets[t];
    // Taken before the buffer grows, so it is the old end: 20 for a sheet holding one float (4
    // bytes) and one vector (16).
    const int32_t valueOffset = int32_t(m_Values.size());
    m_Names.insert(m_Names.begin() + position, name);
    m_Descriptors.insert(m_Descriptors.begin() + position, valueOffset);
    m_Flags.insert(m_Flags.begin() + position, flags);
    const uint64_t size = kTypeSizes[type];
    m_Values.resize_uninitialized(m_Values.size() + size, true);
    // Works from the offset and a fresh data() call, since the resize may have moved the buffer.
    std::memset(m_Values.data() + valueOffset, 0, size);
    return valueOffset;
}

// Asked anew on every call and not cached, so stored colours assume the same colour space when
// written and when read back.
bool ShaderPropertySheet::ColorSpaceIsLinear() const
{
    return GetActiveColorSpace() == ActiveColorSpace::kLinear;
}

int ShaderPropertySheet::FindOrAddFlagged(PropertyType type, int32_t name, bool color, bool& added,
                                          bool& isColor)
{
    int position = FindPosition(type, name);
    added = position < 0;
    if (added)
    {
        AddNewProperty(name, type, color ? kFlagColor : 0);
        // AddNewProperty answers a value offset, but the flags are indexed by position, hence the
        // second search.
        position = FindPosition(type, name);
    }
    else if (color)
    {
        // The flag is set here and never cleared: a later set with color false still treats the
        // property as a colour, which is why isColor is read from the stored flags and not from
        // the argument.
        m_Flags[position] |= kFlagColor;
    }
    isColor = (m_Flags[position] & kFlagColor) != 0;
    return m_Descriptors[position];
}

// The stored flag, not the argument alone, decides the conversion. In a linear project a flagged
// value goes in through GammaToLinearSpace and GetFloat undoes it; in a gamma project it is stored
// as given.
void ShaderPropertySheet::SetFloat(int32_t name, bool color, float value)
{
    bool added, isColor;
    const int valueOffset = FindOrAddFlagged(kTypeFloat, name, color, added, isColor);
    *ValueAt<float>(valueOffset) = isColor && ColorSpaceIsLinear() ? GammaToLinearSpace(value) : value;
}

void ShaderPropertySheet::SetVector(int32_t name, const Vector4f& value, bool color)
{
    bool added, isColor;
    const int valueOffset = FindOrAddFlagged(kTypeVector, name, color, added, isColor);
    *ValueAt<Vector4f>(valueOffset) = isColor && ColorSpaceIsLinear() ? GammaToLinear(value) : value;
}

// Writes one component and leaves the other three. A missing vector is first filled from
// defaultValue: with default (1, 1, 1, 1), component 3 and value 0.5, w becomes 0.5 unconverted
// while x, y and z hold the default.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int component, const Vector4f& defaultValue,
                                             bool color, float value)
{
    // Checked before the lookup, so a bad index neither adds the property nor writes outside the
    // vector.
    if (component < 0 || component > 3)
        return;
    const bool linear = ColorSpaceIsLinear();
    bool added, isColor;
    const int valueOffset = FindOrAddFlagged(kTypeVector, name, color, added, isColor);
    // An existing vector keeps its other components; the default matters only for one just added,
    // whose bytes are zero.
    if (added)
        *ValueAt<Vector4f>(valueOffset) = isColor && linear ? GammaToLinear(defaultValue) : defaultValue;
    // Alpha is never converted.
    ValueAt<float>(valueOffset)[component] =
        isColor && linear && component < 3 ? GammaToLinearSpace(value) : value;
}

// Matrices take no flags and no colour conversion; the bytes are copied as they are.
void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    int valueOffset = FindMatrixIndex(name);
    if (valueOffset < 0)
        valueOffset = AddNewProperty(name, kTypeMatrix, 0);
    std::memcpy(ValueAt<uint8_t>(valueOffset), &value, sizeof(Matrix4x4f));
}

// Takes a position, not a value offset, because it needs the flags as well as the value. The
// position must be within the float range, as the type is not checked.
float ShaderPropertySheet::GetFloat(int position) const
{
    float value = *ValueAt<float>(m_Descriptors[position]);
    if ((m_Flags[position] & kFlagColor) != 0 && ColorSpaceIsLinear())
        value = LinearToGammaSpace(value);
    return value;
}

Vector4f ShaderPropertySheet::GetVector(int position) const
{
    Vector4f value = *ValueAt<Vector4f>(m_Descriptors[position]);
    if ((m_Flags[position] & kFlagColor) != 0 && ColorSpaceIsLinear())
        value = Vector4f(LinearToGammaSpace(value.x), LinearToGammaSpace(value.y),
                         LinearToGammaSpace(value.z), value.w);
    return value;
}

// Builds the name from the texture's own, so "_MainTex" with "_ST" gives "_MainTex_ST". A vector
// already there under that name is reused with its value and gains the companion flag, so a
// companion the shader also declares is not stored twice.
int ShaderPropertySheet::GetOrAddCompanionVector(int32_t textureName, const char* suffix)
{
    EngineString companionName(FastPropertyName::GetName(textureName));
    companionName += suffix;
    int32_t companion = -1;
    FastPropertyName::Init(companion, companionName.c_str());
    int position = FindPosition(kTypeVector, companion);
    if (position >= 0)
    {
        m_Flags[position] |= kFlagTextureCompanion;
        return m_Descriptors[position];
    }
    return AddNewProperty(companion, kTypeVector, kFlagTextureCompanion);
}

// Adds without searching for the name, so it is meant for textures not yet in the sheet;
// GetOrAddTextureSlot checks first. Companions are set to defaults, even when their vectors
// existed before. On an empty sheet they take offsets 0, 16 and 32, and the texture value lands at
// 48.
int ShaderPropertySheet::AddTextureProperty(int32_t name, const ShaderTextureDeclaration* declaration)
{
    // Built as a local because adding the companions can move the value buffer; it is copied in
    // once everything has its place.
    SheetTextureValue value;
    if (declaration != nullptr)
    {
        value.slot.requiredDimension = declaration->dimension;
        if (declaration->defaultTextureName != nullptr)
            ShaderTextureSlot::InitDefault(value.slot, declaration->defaultTextureName,
                                           declaration->dimension);
    }
    // Companions first: their vectors come before the slot in the value buffer.
    value.scaleOffset = GetOrAddCompanionVector(name, "_ST");
    *ValueAt<Vector4f>(value.scaleOffset) = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    value.texelSize = GetOrAddCompanionVector(name, "_TexelSize");
    *ValueAt<Vector4f>(value.texelSize) = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    value.hdrDecode = GetOrAddCompanionVector(name, "_HDR");
    *ValueAt<Vector4f>(value.hdrDecode) = HDRVector(0, false);

    int valueOffset = AddNewProperty(name, kTypeTexture, 0);
    std::memcpy(ValueAt<uint8_t>(valueOffset), &value, sizeof(value));
    return valueOffset;
}

// Null declaration: a texture first met through a setter gets no required dimension or default
// texture from a shader, but does get its companions.
int ShaderPropertySheet::GetOrAddTextureSlot(int32_t name)
{
    int valueOffset = FindTextureIndex(name);
    return valueOffset >= 0 ? valueOffset : AddTextureProperty(name, nullptr);
}

// Writes one companion through a member pointer, making it first if its offset is -1, as it is for
// a texture added by SetTextureByID. The texture value is looked up by offset again after the
// addition, never through an earlier pointer.
void ShaderPropertySheet::WriteCompanion(int textureOffset, int32_t SheetTextureValue::*companion,
                                         int32_t textureName, const char* suffix, const Vector4f& value)
{
    int32_t offset = ValueAt<SheetTextureValue>(textureOffset)->*companion;
    if (offset == -1)
    {
        // Adding moves the value buffer; the texture value keeps its offset.
        offset = GetOrAddCompanionVector(textureName, suffix);
        ValueAt<SheetTextureValue>(textureOffset)->*companion = offset;
    }
    *ValueAt<Vector4f>(offset) = value;
}

// Fills the slot, then refreshes the texel size and HDR companions; scale and offset are left to
// SetScaleOffsetAt. A null texture clears the slot to ID 0 and puts the default vectors back, so
// no sizes of the former texture remain.
void ShaderPropertySheet::UpdateTextureSlot(int textureOffset, int32_t name, Texture* texture, bool useMainID)
{
    Vector4f texelSize(1.0f, 1.0f, 1.0f, 1.0f);
    Vector4f hdr = HDRVector(0, false);
    // Valid only until the WriteCompanion calls below, which may add properties and move the
    // buffer; finish with the slot before them.
    ShaderTextureSlot& slot = ValueAt<SheetTextureValue>(textureOffset)->slot;
    if (texture != nullptr)
    {
        TextureID id = useMainID ? texture->GetMainTextureID() : texture->GetTextureID();
        ShaderTextureSlot::Assign(slot, id, texture->GetDimension(), name);
        // The size has to go with the chosen ID: the main ID pairs with the GL size, the other
        // with the data size. They end up in z and w of the texel size vector.
        int width = useMainID ? texture->GetGLWidth() : texture->GetDataWidth();
        int height = useMainID ? texture->GetGLHeight() : texture->GetDataHeight();
        texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(width), float(height));
        hdr = HDRVector(texture->GetUsageMode(), texture->GetActiveTextureColorSpace() != 0);
    }
    else
    {
        ShaderTextureSlot::Assign(slot, 0, 0, name);
    }
    WriteCompanion(textureOffset, &SheetTextureValue::texelSize, name, "_TexelSize", texelSize);
    WriteCompanion(textureOffset, &SheetTextureValue::hdrDecode, name, "_HDR", hdr);
}

void ShaderPropertySheet::SetTexture(int32_t name, Texture* texture)
{
    UpdateTextureSlot(GetOrAddTextureSlot(name), name, texture, true);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(int32_t name, Texture* texture, float scaleX,
                                                    float scaleY, float offsetX, float offsetY)
{
    int textureOffset = GetOrAddTextureSlot(name);
    // textureOffset is still good after this call, even if it adds companions, because value
    // offsets do not shift.
    UpdateTextureSlot(textureOffset, name, texture, true);
    SetScaleOffsetAt(textureOffset, name, scaleX, scaleY, offsetX, offsetY);
}

void ShaderPropertySheet::SetTextureUnscaledWithScaleOffset(int32_t name, Texture* texture, float scaleX,
                                                            float scaleY, float offsetX, float offsetY)
{
    int textureOffset = GetOrAddTextureSlot(name);
    UpdateTextureSlot(textureOffset, name, texture, false);
    SetScaleOffsetAt(textureOffset, name, scaleX, scaleY, offsetX, offsetY);
}

// Touches neither the slot nor the other two companions; a texture that is missing is added
// without an ID so that the scale and offset have an owner.
void ShaderPropertySheet::SetTextureScaleOffset(int32_t name, float scaleX, float scaleY, float offsetX,
                                                float offsetY)
{
    SetScaleOffsetAt(GetOrAddTextureSlot(name), name, scaleX, scaleY, offsetX, offsetY);
}

// Snaps values within 1e-6 of the identity to exactly 0 or 1, and only when both axes are that
// close: offset (5e-7, 0) becomes (0, 0), but (5e-7, 0.25) is kept as it is.
void ShaderPropertySheet::SetScaleOffsetAt(int textureOffset, int32_t name, float scaleX, float scaleY,
                                           float offsetX, float offsetY)
{
    constexpr float kSnap = 1e-6f;
    if (std::fabs(offsetX) <= kSnap && std::fabs(offsetY) <= kSnap)
        offsetX = offsetY = 0.0f;
    if (std::fabs(scaleX - 1.0f) <= kSnap && std::fabs(scaleY - 1.0f) <= kSnap)
        scaleX = scaleY = 1.0f;
    WriteCompanion(textureOffset, &SheetTextureValue::scaleOffset, name, "_ST",
                   Vector4f(scaleX, scaleY, offsetX, offsetY));
}

// There is no Texture object to ask, so the caller supplies the sizes and the HDR companion gets
// the default decode values. With ID 0 the sizes are ignored and the texel size becomes all ones.
void ShaderPropertySheet::SetTextureIDWithTexelSize(int32_t name, TextureID texture, int width, int height,
                                                    float texelX, float texelY)
{
    int textureOffset = GetOrAddTextureSlot(name);
    ShaderTextureSlot& slot = ValueAt<SheetTextureValue>(textureOffset)->slot;
    Vector4f texelSize(1.0f, 1.0f, 1.0f, 1.0f);
    if (texture != 0)
    {
        ShaderTextureSlot::Assign(slot, texture, kTexDim2D, name);
        texelSize = Vector4f(texelX, texelY, float(width), float(height));
    }
    else
    {
        ShaderTextureSlot::Assign(slot, 0, 0, name);
    }
    WriteCompanion(textureOffset, &SheetTextureValue::texelSize, name, "_TexelSize", texelSize);
    WriteCompanion(textureOffset, &SheetTextureValue::hdrDecode, name, "_HDR", HDRVector(0, false));
}

// Avoids GetOrAddTextureSlot on purpose of keeping companions out: a new value starts with all
// three offsets at -1, and an existing one keeps its companions and their present values.
void ShaderPropertySheet::SetTextureByID(int32_t name, TextureID texture, int32_t dimension)
{
    int textureOffset = FindTextureIndex(name);
    if (textureOffset < 0)
    {
        // The new bytes are zero, and zero is a valid companion offset; assigning a default value
        // turns the three offsets into -1, meaning none.
        textureOffset = AddNewProperty(name, kTypeTexture, 0);
        *ValueAt<SheetTextureValue>(textureOffset) = SheetTextureValue();
    }
    ShaderTextureSlot::Assign(ValueAt<SheetTextureValue>(textureOffset)->slot, texture, dimension, name);
}

// Copies the record over the slot without going through Assign, so its default name and required
// dimension are replaced too.
void ShaderPropertySheet::SetTextureSlotRecord(int32_t name, const ShaderTextureSlot& record)
{
    int textureOffset = GetOrAddTextureSlot(name);
    ValueAt<SheetTextureValue>(textureOffset)->slot = record;
}

// Shared by the plain value types. Copies sizeof(T) bytes as stored, so colours come out linear in
// a linear project. When the name is missing, value and index are left untouched.
template <class T>
bool ShaderPropertySheet::FindStored(PropertyType type, int32_t name, T& value, uint32_t& index) const
{
    const int position = FindPosition(type, name);
    if (position < 0)
        return false;
    std::memcpy(&value, ValueAt<uint8_t>(m_Descriptors[position]), sizeof(T));
    index = uint32_t(position);
    return true;
}

bool ShaderPropertySheet::FindFloat(int32_t name, float& value, uint32_t& index) const
{
    return FindStored(kTypeFloat, name, value, index);
}

bool ShaderPropertySheet::FindVector(int32_t name, Vector4f& value, uint32_t& index) const
{
    return FindStored(kTypeVector, name, value, index);
}

bool ShaderPropertySheet::FindMatrix(int32_t name, Matrix4x4f& value, uint32_t& index) const
{
    return FindStored(kTypeMatrix, name, value, index);
}

bool ShaderPropertySheet::FindBuffer(int32_t name, uint32_t& buffer, uint32_t& index) const
{
    return FindStored(kTypeBuffer, name, buffer, index);
}

// Answers true whenever the property exists, even if the texture is still 0. The built-in fallback
// is tried only for ID 0 with a built-in default name, and needs a device and an index below
// kBuiltinTextureCount; otherwise the slot's own ID and dimension stand.
bool ShaderPropertySheet::FindTexture(int32_t name, TextureID& texture, int32_t& dimension,
                                      uint32_t& index) const
{
    const int position = FindPosition(kTypeTexture, name);
    if (position < 0)
        return false;
    const ShaderTextureSlot& slot = ValueAt<SheetTextureValue>(m_Descriptors[position])->slot;
    texture = slot.textureID;
    dimension = slot.dimension;
    index = uint32_t(position);
    if (texture == 0 && FastPropertyName::IsBuiltin(slot.defaultName))
    {
        const int builtin = FastPropertyName::BuiltinIndex(slot.defaultName);
        GfxDevice* device = GetUncheckedRealGfxDevice();
        if (device != nullptr && builtin < kBuiltinTextureCount)
        {
            const ShaderTextureSlot& fallback = DeviceBuiltinTextureSlot(*device, builtin);
            texture = fallback.textureID;
            dimension = fallback.dimension;
        }
    }
    return true;
}

// Copies the arrays whole, value offsets included, which stay right because the value buffer keeps
// its layout. The hash comes along as stored and is not recomputed.
void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    if (&source == this)
        return;
    std::memcpy(m_Offsets, source.m_Offsets, sizeof(m_Offsets));
    m_Names.assign(source.m_Names.begin(), source.m_Names.end());
    m_Descriptors.assign(source.m_Descriptors.begin(), source.m_Descriptors.end());
    m_Flags.assign(source.m_Flags.begin(), source.m_Flags.end());
    m_Values.assign(source.m_Values.begin(), source.m_Values.end());
    m_Hash = source.m_Hash;
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    // All offsets at zero make every type range empty, which is what GetPropertyCount and the
    // searches go by.
    std::memset(m_Offsets, 0, sizeof(m_Offsets));
    m_Hash = 0;
    // A viewed block is never kept: later additions would write into it.
    auto empty = [keepMemory](auto& array)
    {
        if (keepMemory && array.owns_data())
            array.clear();
        else
            array.clear_dealloc();
    };
    empty(m_Names);
    empty(m_Descriptors);
    empty(m_Flags);
    empty(m_Values);
}

// Makes room in the three per-property arrays only; the value buffer's need depends on the types,
// so it is not reserved.
void ShaderPropertySheet::ReserveProperties(int count)
{
    if (count <= 0)
        return;
    m_Names.reserve(uint64_t(count));
    m_Descriptors.reserve(uint64_t(count));
    m_Flags.reserve(uint64_t(count));
}

// Each array's hash seeds the next, so the order of these calls is part of the result. Value
// offsets are hashed as well, so the order in which properties were added counts, not just their
// values.
uint32_t ShaderPropertySheet::ComputeHash()
{
    if (IsEmpty())
    {
        m_Hash = 0;
        return 0;
    }
    const uint32_t count = uint32_t(GetPropertyCount());
    uint32_t hash = MurmurHash2A(m_Names.data(), count * sizeof(int32_t), kMurmurSeedShaderProperties);
    hash = MurmurHash2A(m_Descriptors.data(), count * sizeof(int32_t), hash);
    // Hashes count bytes, without the padding that the flat form adds after the flags.
    hash = MurmurHash2A(m_Flags.data(), count, hash);
    hash = MurmurHash2A(m_Values.data(), uint32_t(m_Values.size()), hash);
    m_Hash = hash;
    return hash;
}

// The 28 is 24 bytes of offsets plus the 4-byte hash, and 8 per property covers name and value
// offset. One float gives 4 + 4 + 8 + 28 = 44. Must agree with what WriteSerializedBuffer lays out
// and FlatBlockIsConsistent expects.
size_t ShaderPropertySheet::GetSerializedSize() const
{
    const size_t count = size_t(GetPropertyCount());
    return size_t(m_Values.size()) + FlagBytesPadded(count) + 8 * count + 28;
}

// The destination must hold GetSerializedSize() bytes. The hash is written as last stored, not
// computed here.
void ShaderPropertySheet::WriteSerializedBuffer(uint8_t* destination) const
{
    const size_t count = size_t(GetPropertyCount());
    uint8_t* out = destination;
    std::memcpy(out, m_Offsets, kOffsetsBytes);
    out += kOffsetsBytes;
    if (count != 0)
    {
        std::memcpy(out, m_Names.data(), count * sizeof(int32_t));
        std::memcpy(out + count * sizeof(int32_t), m_Descriptors.data(), count * sizeof(int32_t));
        std::memcpy(out + 2 * count * sizeof(int32_t), m_Flags.data(), count);
    }
    // Steps over the padded flags, not just count bytes, to reach the aligned start of the values.
    out += 8 * count + FlagBytesPadded(count);
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), size_t(m_Values.size()));
    out += m_Values.size();
    std::memcpy(out, &m_Hash, sizeof(m_Hash));
}

namespace
{
// Whether a flat block's parts add up: ordered ranges, value offsets inside
// the values with room for their type, the values exactly the sum of the
// properties' sizes, companion offsets of texture values on a vector's room.
bool FlatBlockIsConsistent(const uint8_t* block, size_t size)
{
    // The smallest block is an empty sheet: 24 bytes of offsets and a 4-byte hash. Alignment
    // matters because the arrays are later read in place as int32_t.
    if (size < kOffsetsBytes + sizeof(uint32_t) || (reinterpret_cast<uintptr_t>(block) & 3) != 0)
        return false;
    int32_t offsets[ShaderPropertySheet::kTypeCount + 1];
    std::memcpy(offsets, block, sizeof(offsets));
    if (offsets[0] != 0)
        return false;
    for (int t = 0; t < ShaderPropertySheet::kTypeCount; ++t)
        if (offsets[t + 1] < offsets[t])
            return false;
    // Not negative, since the offsets start at 0 and never fall. Widened to 64 bits so the size
    // sums below cannot overflow.
    const uint64_t count = uint64_t(offsets[ShaderPropertySheet::kTypeCount]);
    const uint64_t fixed = kOffsetsBytes + 8 * count + FlagBytesPadded(count) + sizeof(uint32_t);
    // Has to come before the descriptors are read, as it proves that the names, value offsets and
    // flags lie inside the block.
    if (fixed > size)
        return false;
    // What is left after the fixed parts is the value area. For a single float in 44 bytes, fixed
    // is 24 + 8 + 4 + 4 = 40, leaving 4.
    const uint64_t valueBytes = size - fixed;
    const int32_t* descriptors = reinterpret_cast<const int32_t*>(block + kOffsetsBytes + 4 * count);
    const uint8_t* values = block + fixed - sizeof(uint32_t);
    uint64_t total = 0;
    for (int t = 0; t < ShaderPropertySheet::kTypeCount; ++t)
    {
        const uint64_t typeSize = ShaderPropertySheet::kTypeSizes[t];
        for (int position = offsets[t]; position < offsets[t + 1]; ++position)
        {
            const int32_t offset = descriptors[position];
            if (offset < 0 || (offset & 3) != 0 || uint64_t(offset) + typeSize > valueBytes)
                return false;
            total += typeSize;
            if (t != ShaderPropertySheet::kTypeTexture)
                continue;
            SheetTextureValue texture;
            // Copied out only after the range check above has shown that all 28 bytes are there.
            std::memcpy(&texture, values + offset, sizeof(texture));
            for (int32_t companion : {texture.scaleOffset, texture.texelSize, texture.hdrDecode})
                if (companion != -1 && (companion < 0 || (companion & 3) != 0 ||
                                        uint64_t(companion) + sizeof(Vector4f) > valueBytes))
                    return false;
        }
    }
    return total == valueBytes;
}
} // namespace

bool ShaderPropertySheet::AssignFromSerializedBuffer(uint8_t* block, size_t size)
{
    // Comes first, so a refused block leaves the sheet empty instead of with its former contents.
    Clear(false);
    if (block == nullptr || !FlatBlockIsConsistent(block, size))
    {
        ErrorString("Shader property block is corrupt: its parts do not add up to its size");
        return false;
    }
    std::memcpy(m_Offsets, block, kOffsetsBytes);
    const uint64_t count = uint64_t(m_Offsets[kTypeCount]);
    int32_t* names = reinterpret_cast<int32_t*>(block + kOffsetsBytes);
    int32_t* descriptors = names + count;
    uint8_t* flags = reinterpret_cast<uint8_t*>(descriptors + count);
    uint8_t* values = flags + FlagBytesPadded(count);
    // The hash is the last 4 bytes. As the check has matched the value sizes to the block's size,
    // it is also exactly where the values end, and so serves as their end pointer below.
    uint8_t* hash = block + size - sizeof(uint32_t);
    m_Names.assign_external(names, names + count);
    m_Descriptors.assign_external(descriptors, descriptors + count);
    m_Flags.assign_external(flags, flags + count);
    m_Values.assign_external(values, hash);
    // Taken from the block as written; it is not checked against the contents.
    std::memcpy(&m_Hash, hash, sizeof(m_Hash));
    return true;
}
