/*
 * Fills and resolves texture slots, and reads the device's built-in texture table as slots.
 * InitDefault prepares a declared property that has no texture, Assign binds one and compares its
 * dimension with the declared one, and ResolveBinding picks the bound texture or a default when
 * values are prepared. The device accessors rest on the layout checks made at compile time.
 */
#include "runtime/shaders/ShaderTextureSlot.h"

#include <cstddef>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/shaders/BuiltinTextures.h"

namespace
{
// Indexed by the dimension value, so the order must follow the dimension constants: 4 gives
// "cubemap".
const char* const kDimensionNames[] = {"None", "1D", "2D", "3D", "cubemap", "any"};
// The accessors below cast one type to the other, so a field moved or resized in either has to
// stop the build here instead of mixing up words at run time.
static_assert(sizeof(BuiltinTextureParam) == sizeof(ShaderTextureSlot) &&
                  offsetof(BuiltinTextureParam, texture) == offsetof(ShaderTextureSlot, textureID) &&
                  offsetof(BuiltinTextureParam, dimension) == offsetof(ShaderTextureSlot, dimension) &&
                  offsetof(BuiltinTextureParam, requiredDimension) ==
                      offsetof(ShaderTextureSlot, requiredDimension) &&
                  offsetof(BuiltinTextureParam, defaultName) == offsetof(ShaderTextureSlot, defaultName),
              "the device's built-in texture entries are texture slots");
} // namespace

ShaderTextureSlot& DeviceBuiltinTextureSlot(GfxDevice& device, int index)
{
    return reinterpret_cast<ShaderTextureSlot&>(device.GetBuiltinParamValues().textures[index]);
}

const ShaderTextureSlot& DeviceBuiltinTextureSlot(const GfxDevice& device, int index)
{
    return reinterpret_cast<const ShaderTextureSlot&>(device.GetBuiltinParamValues().textures[index]);
}

const char* TextureDimensionName(int32_t dimension)
{
    if (dimension < 0 || dimension > kTexDimAny)
        return "Unknown";
    return kDimensionNames[dimension];
}

void ShaderTextureSlot::Assign(ShaderTextureSlot& slot, TextureID texture, int32_t dimension,
                               int32_t propertyName)
{
    slot.textureID = texture;
    slot.dimension = dimension;
    if (texture == 0 && dimension == 0)
        return;
    if (slot.requiredDimension != kTexDimAny && dimension != slot.requiredDimension)
        ErrorFormat("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                    TextureDimensionName(dimension), TextureDimensionName(slot.requiredDimension),
                    FastPropertyName::GetName(propertyName));
}

void ShaderTextureSlot::InitDefault(ShaderTextureSlot& slot, const char* defaultTextureName,
                                    int32_t declaredDimension)
{
    slot.textureID = 0;
    slot.requiredDimension = declaredDimension;
    slot.defaultName = -1;
    if (defaultTextureName != nullptr)
        FastPropertyName::Init(slot.defaultName, defaultTextureName);
}

void ShaderTextureSlot::ResolveBinding(const ShaderTextureSlot& slot, int32_t first, int32_t second,
                                       int32_t out[3])
{
    out[0] = first;
    out[1] = second;
    // The default follows the dimension held in the slot, not requiredDimension: an unbound slot
    // with dimension 2 and required dimension 5 gets the default texture of dimension 2.
    out[2] = slot.textureID != 0 ? slot.textureID : GetDefaultTextureID(slot.dimension);
}
