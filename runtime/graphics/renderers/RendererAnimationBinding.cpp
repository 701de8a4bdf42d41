/*
 * Turns animation curve paths into compact 32-bit keys and uses them to read or drive a renderer's
 * material slots and shader properties. GenerateBinding parses a path into a record. For
 * properties, BindValue then swaps the name's hash for its index, and the float accessors take the
 * bound key apart again. Property values are written to the renderer's own property block, while
 * reads fall back from that block to the slot materials. Registration creates one object for each
 * kind of path and hands both to the animation registry.
 */
#include "runtime/graphics/renderers/RendererAnimationBinding.h"
#include "runtime/foundation/object/ClassTable.h"

#include <cstdlib>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderers/RendererLighting.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
constexpr const char kMaterialPropertyPrefix[] = "material.";

RendererAnimationBinding* g_SlotBinding = nullptr;
RendererMaterialAnimationBinding* g_PropertyBinding = nullptr;
FastPropertyName g_EmissionColor("_EmissionColor");

// The cast is unchecked and relies on both bindings being registered for Renderer::kClassID, so
// that a bound target is a renderer.
Renderer* TargetRenderer(const BoundAnimationValue& bound)
{
    return static_cast<Renderer*>(bound.target);
}

// The component of a letter (-1 for none) and whether it names a colour.
int ComponentOfLetter(char c, bool& color)
{
    static const char kColor[] = "rgba";
    static const char kVector[] = "xyzw";
    for (int i = 0; i < 4; ++i)
    {
        if (c == kColor[i])
        {
            color = true;
            return i;
        }
        if (c == kVector[i])
        {
            color = false;
            return i;
        }
    }
    return -1;
}
} // namespace

// ---- material slots

bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool objectReferenceCurve,
                                               AnimationBindingRecord& out) const
{
    if (attribute == nullptr)
        return false;
    // The result may be null here, but open is read only after the prefix matched, and the prefix
    // itself contains a '['. For "m_Materials.Array.data[3]" the number parsed is 3.
    const char* open = std::strchr(attribute, '[');
    const char* close = std::strchr(attribute, ']');
    if (close == nullptr ||
        std::strncmp(attribute, kMaterialSlotPrefix, sizeof(kMaterialSlotPrefix) - 1) != 0)
        return false;
    // Negative slots are refused outright (not only -1), so that no slot
    // number can pass the count checks by wrapping.
    long slot = std::strtol(open + 1, nullptr, 10);
    if (slot < 0 || slot > long(INT32_MAX) || !objectReferenceCurve)
        return false;
    out.attribute = uint32_t(slot);
    out.isObjectReference = true;
    return true;
}

int32_t RendererAnimationBinding::GetValueType() const
{
    return ClassID::kMaterial;
}

void RendererAnimationBinding::SetObjectReferenceValue(const BoundAnimationValue& bound,
                                                       int32_t instanceID) const
{
    Renderer* renderer = TargetRenderer(bound);
    // The slot is unsigned: a negative number in the path never passes.
    if (bound.value < uint32_t(renderer->GetMaterialCount()))
        renderer->SetMaterialAt(instanceID, int(bound.value));
}

// The slot is checked on each access because the material count can change after binding; a slot
// past the end reads as 0.
int32_t RendererAnimationBinding::GetObjectReferenceValue(const BoundAnimationValue& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (bound.value < uint32_t(renderer->GetMaterialCount()))
        return renderer->GetMaterial(int(bound.value)).instanceID;
    return 0;
}

// ---- material properties

bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool objectReferenceCurve,
                                                       AnimationBindingRecord& out) const
{
    if (attribute == nullptr || objectReferenceCurve ||
        std::strncmp(attribute, kMaterialPropertyPrefix, sizeof(kMaterialPropertyPrefix) - 1) != 0)
        return false;
    const char* rest = attribute + sizeof(kMaterialPropertyPrefix) - 1;
    // The first dot splits name from component: "_Color.g" gives the name "_Color" and the letter
    // g, and a rest without a dot is a float property.
    const char* dot = std::strchr(rest, '.');
    int32_t id = FastPropertyName::kNotInitialized;
    if (dot == nullptr)
    {
        FastPropertyName::Init(id, rest);
        // The component bits stay 0 for a float. The hash has to fit below bit 28, as the type
        // bits are simply ORed over it.
        out.attribute = FastPropertyName::NameHash(rest) | kFloatBit;
        return true;
    }
    // Exactly one character must follow the first dot, so "_Color." and "_Color.rg" are both
    // refused.
    if (dot[1] == 0 || dot[2] != 0)
        return false;
    bool color = false;
    int component = ComponentOfLetter(dot[1], color);
    if (component < 0)
        return false;
    EngineString name(rest, size_t(dot - rest));
    FastPropertyName::Init(id, name.c_str());
    // For "material._Color.b" the component is 2 and the letter a colour, so 0x20000000 and
    // 0x40000000 join the hash and the key's top four bits read 6.
    out.attribute =
        FastPropertyName::NameHash(name.c_str()) | (color ? kColorBit : 0u) | (uint32_t(component) << 28);
    return true;
}

int32_t RendererMaterialAnimationBinding::GetValueType() const
{
    return MessageIdentifier::kFloatParameter;
}

int32_t RendererMaterialAnimationBinding::BindValue(Object& target, const AnimationBindingRecord& binding,
                                                    BoundAnimationValue& bound) const
{
    int32_t id = FastPropertyName::kNotInitialized;
    FastPropertyName::FindByNameHash(id, binding.attribute & kNameMask);
    // An unregistered hash binds with all 28 name bits set instead of failing. A found index loses
    // its top four bits, which would otherwise spill into the component and type bits.
    uint32_t name = id == FastPropertyName::kNotInitialized ? kNameMask : (uint32_t(id) & kNameMask);
    bound.value = (binding.attribute & ~kNameMask) | name;
    bound.target = &target;
    return GetValueType();
}

// The property block wins over the materials, since it is what SetFloatValue writes; then the
// first slot whose material has the property supplies the value, and 0 is returned when nothing
// has it.
float RendererMaterialAnimationBinding::GetFloatValue(const BoundAnimationValue& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t key = bound.value;
    const int32_t name = int32_t(key & kNameMask);
    const int component = int((key >> 28) & 3u);
    const bool isFloat = (key & kFloatBit) != 0;
    if (ShaderPropertySheet* sheet = renderer->GetCustomProperties())
    {
        if (!isFloat)
        {
            int position = sheet->FindPosition(ShaderPropertySheet::kTypeVector, name);
            if (position >= 0)
                return sheet->GetVector(position)[component];
        }
        else if ((key & kColorBit) == 0)
        {
            int position = sheet->FindPosition(ShaderPropertySheet::kTypeFloat, name);
            if (position >= 0)
                return sheet->GetFloat(position);
        }
    }
    for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Material* material = PPtr<Material>(renderer->GetMaterial(slot).instanceID).Get();
        if (material == nullptr || !material->HasProperty(name))
            continue;
        const ShaderPropertySheet& properties = material->GetSharedMaterialData().properties;
        int position = properties.FindPosition(
            isFloat ? ShaderPropertySheet::kTypeFloat : ShaderPropertySheet::kTypeVector, name);
        if (position >= 0)
            return isFloat ? properties.GetFloat(position) : properties.GetVector(position)[component];
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundAnimationValue& bound, float value) const
{
    Renderer* renderer = TargetRenderer(bound);
    const uint32_t key = bound.value;
    const int32_t name = int32_t(key & kNameMask);
    const int component = int((key >> 28) & 3u);
    ShaderPropertySheet& sheet = renderer->GetWritablePropertyBlock();
    if ((key & kFloatBit) == 0)
        sheet.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), false, value);
    else
        sheet.SetFloat(name, false, value);
    sheet.ComputeHash();

    // Only the third component forwards the emission, so animating r, g and b in that order causes
    // one lighting update instead of three. The whole vector is read back from the sheet, picking
    // up the components written before this one.
    if (component == 2 && name == (g_EmissionColor.index & int32_t(kNameMask)) &&
        renderer->GetLightmapIndexDynamic() < 0xFFFE)
    {
        int position = sheet.FindPosition(ShaderPropertySheet::kTypeVector, name);
        if (position >= 0)
        {
            Vector4f emission = sheet.GetVector(position);
            GetRendererLighting().SetRendererEmission(
                *renderer, ColorRGBAf(emission.x, emission.y, emission.z, emission.w));
        }
    }
}

// ---- registration

void RegisterRendererAnimationBindings()
{
    AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    // g_SlotBinding stands for both objects, which are created and freed together; a second call,
    // or one without a registry, creates nothing.
    if (registry == nullptr || g_SlotBinding != nullptr)
        return;
    g_SlotBinding = TavroNew<RendererAnimationBinding>(kMemAnimation);
    g_PropertyBinding = TavroNew<RendererMaterialAnimationBinding>(kMemAnimation);
    registry->RegisterBinding(Renderer::kClassID, kRendererMaterialSlotBindingType, g_SlotBinding);
    registry->RegisterBinding(Renderer::kClassID, kRendererMaterialPropertyBindingType, g_PropertyBinding);
}

void UnregisterRendererAnimationBindings()
{
    if (g_SlotBinding == nullptr)
        return;
    // The registry drops its pointers before the objects are freed. When it is already gone the
    // objects are still deleted, and clearing the pointers lets a later registration start again.
    if (AnimationBindingRegistry* registry = GetAnimationBindingRegistry())
    {
        registry->UnregisterBinding(Renderer::kClassID, kRendererMaterialSlotBindingType);
        registry->UnregisterBinding(Renderer::kClassID, kRendererMaterialPropertyBindingType);
    }
    TavroDelete(g_SlotBinding, kMemAnimation);
    TavroDelete(g_PropertyBinding, kMemAnimation);
    g_SlotBinding = nullptr;
    g_PropertyBinding = nullptr;
}
