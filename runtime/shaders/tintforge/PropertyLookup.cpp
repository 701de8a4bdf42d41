/*
 * Finds the value that a shader parameter should use and reports where it was found. Each public
 * lookup writes `source` on every path and gives a usable result: a float by value, the others as
 * a non-null pointer to storage owned by a sheet, the device or a static default. Built-in
 * identifiers are answered from the device before any sheet is searched, except in the buffer
 * lookup, which reads the sheets alone. Sheet searches go through SheetValue, or through
 * SheetTexture for textures, which also checks the slot and may turn to its declared default name.
 */
#include "runtime/shaders/tintforge/PropertyLookup.h"

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/ShaderTextureSlot.h"

namespace Tintforge
{
namespace
{
// These defaults have static storage because the lookups return their addresses.
const Vector4f kDefaultVector(0.0f, 0.0f, 0.0f, 0.0f);
const int32_t kDefaultBuffer = 0;

// The copy is made on the first call rather than as a namespace-scope constant, so it does not
// rely on the order in which globals of different source files are initialised.
const Matrix4x4f& DefaultMatrix()
{
    static const Matrix4x4f identity = Matrix4x4f::identity;
    return identity;
}

// The device whose built-in values the lookups read (the real one behind a
// threaded front); without a device a zero block stands in.
GfxDevice* ValueDevice()
{
    return GetUncheckedRealGfxDevice();
}

const BuiltinShaderParamValues& BuiltinValues()
{
    static const BuiltinShaderParamValues none;
    GfxDevice* device = ValueDevice();
    return device != nullptr ? device->GetBuiltinParamValues() : none;
}

bool IsBuiltin(int32_t name)
{
    return FastPropertyName::IsBuiltin(name);
}

uint32_t BuiltinIndex(int32_t name)
{
    return uint32_t(FastPropertyName::BuiltinIndex(name));
}

// A slot without a texture is refused even when any dimension would do.
bool Accepts(const ShaderTextureSlot& slot, int32_t dimension)
{
    return slot.textureID != 0 && (dimension == kTexDimAny || dimension == slot.dimension);
}

// The device's built-in texture of a built-in identifier, when it has a
// texture of the requested dimension. An index outside the table is no
// built-in texture.
const ShaderTextureSlot* BuiltinTexture(int32_t name, int32_t dimension, PropertySource& source)
{
    // The marker for "no property", -1, is ruled out first so that it is never taken for a
    // built-in identifier.
    if (name == -1 || !IsBuiltin(name))
        return nullptr;
    const uint32_t index = BuiltinIndex(name);
    GfxDevice* device = ValueDevice();
    // The index is unsigned, so this single comparison also rejects a negative one, which would
    // have turned into a very large number.
    if (index >= uint32_t(kBuiltinTextureCount) || device == nullptr)
        return nullptr;
    const ShaderTextureSlot& slot = DeviceBuiltinTextureSlot(*device, int(index));
    if (!Accepts(slot, dimension))
        return nullptr;
    // Written only on success; a failed attempt leaves the caller's `source` untouched.
    source = MakePropertySource(kSourceBuiltin, index);
    return &slot;
}

// An empty slot or one of the wrong dimension is not the end: the built-in texture of its
// defaultName is tried, and `source` then says kSourceBuiltin although a sheet led there. For
// example, a 2D texture in a slot asked for as a cube map is passed over in this way. Null tells
// LookupTexture that this sheet has no answer.
const ShaderTextureSlot* SheetTexture(const ShaderPropertySheet* sheet, uint32_t kind, int32_t name,
                                      int32_t dimension, PropertySource& source)
{
    if (sheet == nullptr)
        return nullptr;
    const int position = sheet->FindPosition(ShaderPropertySheet::kTypeTexture, name);
    if (position < 0)
        return nullptr;
    const ShaderTextureSlot& slot = sheet->GetTextureValue(sheet->GetValueOffset(position))->slot;
    if (Accepts(slot, dimension))
    {
        source = MakePropertySource(kind, uint32_t(position));
        return &slot;
    }
    return BuiltinTexture(slot.defaultName, dimension, source);
}

// T must match the type stored under `type`, because the bytes at the value's offset are
// reinterpreted without a check. The result points into the sheet's own buffer, so it is good only
// while that buffer stays in place.
template <class T>
const T* SheetValue(const ShaderPropertySheet* sheet, ShaderPropertySheet::PropertyType type, uint32_t kind,
                    int32_t name, PropertySource& source)
{
    if (sheet == nullptr)
        return nullptr;
    const int position = sheet->FindPosition(type, name);
    if (position < 0)
        return nullptr;
    // Kind 1 at position 3, for example, is packed as 0x0000000100000003.
    source = MakePropertySource(kind, uint32_t(position));
    return reinterpret_cast<const T*>(sheet->GetValueBuffer() + sheet->GetValueOffset(position));
}

// The address of the visited sheet decides the reported kind: the material's own sheet gives
// kSourceMaterial, another one kSourceGlobal. If the same sheet is passed for both, the kind is
// kSourceMaterial.
template <class T>
const T* LookupSheets(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                      ShaderPropertySheet::PropertyType type, int32_t name, PropertySource& source)
{
    const T* value = nullptr;
    SearchPropertySheets(material, global,
                         [&](const ShaderPropertySheet& sheet)
                         {
                             value = SheetValue<T>(&sheet, type,
                                                   &sheet == material ? kSourceMaterial : kSourceGlobal, name,
                                                   source);
                             return value != nullptr;
                         });
    return value;
}
} // namespace

// A built-in float is the x component of a built-in vector. A sheet entry under a built-in name is
// not consulted.
float LookupFloat(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name,
                  PropertySource& source)
{
    if (name == -1)
    {
        source = MakePropertySource(kSourceNoProperty, kNoSourceIndex);
        return 0.0f;
    }
    if (IsBuiltin(name))
    {
        // Any built-in kind reads the vector table.
        source = MakePropertySource(kSourceBuiltin, BuiltinIndex(name));
        return BuiltinValues().vectors[BuiltinIndex(name)].x;
    }
    if (const float* value =
            LookupSheets<float>(material, global, ShaderPropertySheet::kTypeFloat, name, source))
        return *value;
    source = MakePropertySource(kSourceNotFound, kNoSourceIndex);
    return 0.0f;
}

// An absent name and a name found nowhere both give the zero vector; only `source` tells them
// apart.
const Vector4f* LookupVector(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                             int32_t name, PropertySource& source)
{
    if (name == -1)
    {
        source = MakePropertySource(kSourceNoProperty, kNoSourceIndex);
        return &kDefaultVector;
    }
    if (IsBuiltin(name))
    {
        source = MakePropertySource(kSourceBuiltin, BuiltinIndex(name));
        return &BuiltinValues().vectors[BuiltinIndex(name)];
    }
    if (const Vector4f* value =
            LookupSheets<Vector4f>(material, global, ShaderPropertySheet::kTypeVector, name, source))
        return value;
    source = MakePropertySource(kSourceNotFound, kNoSourceIndex);
    return &kDefaultVector;
}

// Differs from the float and vector lookups in that a built-in name whose index lies past the
// matrix table is still searched for in the sheets. The default is the identity, not a zero
// matrix.
const Matrix4x4f* LookupMatrix(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                               int32_t name, PropertySource& source)
{
    if (name == -1)
    {
        source = MakePropertySource(kSourceNoProperty, kNoSourceIndex);
        return &DefaultMatrix();
    }
    // Only an index inside the matrix table is a built-in matrix.
    if (IsBuiltin(name) && BuiltinIndex(name) < uint32_t(kBuiltinMatrixCount))
    {
        source = MakePropertySource(kSourceBuiltin, BuiltinIndex(name));
        return &BuiltinValues().matrices[BuiltinIndex(name)];
    }
    if (const Matrix4x4f* value =
            LookupSheets<Matrix4x4f>(material, global, ShaderPropertySheet::kTypeMatrix, name, source))
        return value;
    source = MakePropertySource(kSourceNotFound, kNoSourceIndex);
    return &DefaultMatrix();
}

// There is no separate answer for name -1: the built-in step refuses it, the sheets are searched,
// and a miss is reported as kSourceNotFound rather than kSourceNoProperty.
const ShaderTextureSlot* LookupTexture(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                       int32_t name, int32_t dimension, PropertySource& source)
{
    if (const ShaderTextureSlot* slot = BuiltinTexture(name, dimension, source))
        return slot;
    const ShaderTextureSlot* found = nullptr;
    SearchPropertySheets(material, global,
                         [&](const ShaderPropertySheet& sheet)
                         {
                             found =
                                 SheetTexture(&sheet, &sheet == material ? kSourceMaterial : kSourceGlobal,
                                              name, dimension, source);
                             return found != nullptr;
                         });
    if (found != nullptr)
        return found;
    source = MakePropertySource(kSourceNotFound, kNoSourceIndex);
    return &GetDefaultTexEnv(dimension);
}

// A stored zero counts as unset, which LookupSheets could not express because it stops at the
// first entry present. With 0 in the material and 7 in the global sheet, the result is 7 from
// kSourceGlobal.
const int32_t* LookupBuffer(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                            int32_t name, PropertySource& source)
{
    if (name == -1)
    {
        source = MakePropertySource(kSourceNoProperty, kNoSourceIndex);
        return &kDefaultBuffer;
    }
    // Kept apart from `source` because SheetValue fills it in even when the entry it finds holds
    // zero.
    PropertySource found = 0;
    const int32_t* value =
        SheetValue<int32_t>(material, ShaderPropertySheet::kTypeBuffer, kSourceMaterial, name, found);
    // This may replace a pointer to zero with null when the global sheet lacks the name, so both
    // conditions are tested again below.
    if (value == nullptr || *value == 0)
        value = SheetValue<int32_t>(global, ShaderPropertySheet::kTypeBuffer, kSourceGlobal, name, found);
    if (value != nullptr && *value != 0)
    {
        source = found;
        return value;
    }
    source = MakePropertySource(kSourceNotFound, kNoSourceIndex);
    return &kDefaultBuffer;
}
} // namespace Tintforge
