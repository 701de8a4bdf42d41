/*
 * Lets animation curves swap the sprite of a sprite renderer. GenerateBinding accepts a curve,
 * after which the get and set calls carry sprite instance IDs between the curve and the bound
 * renderer. One binding object, held in a file-level pointer, serves all renderers; registering
 * creates it and unregistering deletes it.
 */
#include "runtime/graphics/sprites/SpriteRendererAnimationBinding.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"

namespace
{
SpriteRendererAnimationBinding* g_SpriteRendererBinding = nullptr;
}

void SpriteRendererAnimationBinding::SetObjectReferenceValue(const BoundAnimationValue& bound,
                                                             int32_t instanceID) const
{
    static_cast<SpriteRenderer*>(bound.target)->SetSprite(instanceID);
}

int32_t SpriteRendererAnimationBinding::GetObjectReferenceValue(const BoundAnimationValue& bound) const
{
    return static_cast<SpriteRenderer*>(bound.target)->GetSpriteID();
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* attribute, bool objectReferenceCurve,
                                                     AnimationBindingRecord& out) const
{
    // The null test must come first, as strcmp may not be given null. A float curve on "m_Sprite"
    // is refused too, and a refusal leaves out untouched.
    if (attribute == nullptr || !objectReferenceCurve || std::strcmp(attribute, "m_Sprite") != 0)
        return false;
    out.attribute = 0;
    out.isObjectReference = true;
    return true;
}

int32_t SpriteRendererAnimationBinding::GetValueType() const
{
    return Sprite::kClassID;
}

void RegisterSpriteRendererAnimationBinding()
{
    AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    // Without a registry nothing is allocated, so a later call can still register; a repeated call
    // keeps the existing object.
    if (registry == nullptr || g_SpriteRendererBinding != nullptr)
        return;
    g_SpriteRendererBinding = TavroNew<SpriteRendererAnimationBinding>(kMemAnimation);
    registry->RegisterBinding(SpriteRenderer::kClassID, kSpriteRendererBindingType, g_SpriteRendererBinding);
}

void UnregisterSpriteRendererAnimationBinding()
{
    if (g_SpriteRendererBinding == nullptr)
        return;
    // The registry lets go of the binding before it is deleted. The object is freed even when the
    // registry is already gone.
    if (AnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        registry->UnregisterBinding(SpriteRenderer::kClassID, kSpriteRendererBindingType);
    TavroDelete(g_SpriteRendererBinding, kMemAnimation);
    g_SpriteRendererBinding = nullptr;
}
