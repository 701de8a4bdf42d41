#pragma once

#include <cstdint>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector4f.h"

class ShaderPropertySheet;
struct ShaderTextureSlot;

// Where each parameter of a program variant gets its value: the material's
// sheet, then the global sheet of the pass context, then the device's built-in
// values, then a default. Every lookup also reports the source it used, so
// that the device can record where the value lives. Lookups only read; they
// run wherever values are prepared (main or render thread). Either sheet may
// be null.
namespace Tintforge
{
// A value source: kind in the high 32 bits, index in the low 32 bits.
enum PropertySourceKind : uint32_t
{
    kSourceMaterial = 0, // index: the property's position in the material sheet
    kSourceGlobal = 1,   // index: its position in the global sheet
    kSourceBuiltin = 2,  // index: the built-in index
    kSourceNoProperty = 3,
    kSourceNotFound = 4,
};
using PropertySource = uint64_t;
constexpr uint32_t kNoSourceIndex = 0xFFFFFFFFu;

constexpr PropertySource MakePropertySource(uint32_t kind, uint32_t index)
{
    return (uint64_t(kind) << 32) | index;
}
constexpr uint32_t PropertySourceKindOf(PropertySource source)
{
    return uint32_t(source >> 32);
}
constexpr uint32_t PropertySourceIndexOf(PropertySource source)
{
    return uint32_t(source);
}

float LookupFloat(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t name,
                  PropertySource& source);
const Vector4f* LookupVector(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                             int32_t name, PropertySource& source);
const Matrix4x4f* LookupMatrix(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                               int32_t name, PropertySource& source);
// The first slot whose texture is set and whose dimension is the requested
// one (5: any); a sheet's slot without a texture falls to the built-in texture
// of its declared default name. Else the dimension's default slot.
const ShaderTextureSlot* LookupTexture(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                       int32_t name, int32_t dimension, PropertySource& source);
// The fifth value kind: the first non-zero value of the two sheets.
const int32_t* LookupBuffer(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                            int32_t name, PropertySource& source);
} // namespace Tintforge
