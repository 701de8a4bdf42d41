/*
 * Forwards a hit test from the managed component to an engine binding and registers both element
 * and layer classes.
 */
#include "managed/engine/imgui/GUILayer.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// The string spells out the full managed signature, so it must agree with the binding's C++ types.
Binding<GUIElement*(GUILayer*, Vector3&)>
    s_HitTest("TavroEngine.GUILayer::INTERNAL_CALL_HitTest(TavroEngine.GUILayer,TavroEngine.Vector3&)");

pravik::MethodInfo kGUILayerMethods[] = {
    PRAVIK_METHOD(GUILayer, HitTest, kPublicMethod),
    PRAVIK_METHOD(GUILayer, INTERNAL_CALL_HitTest, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(GUIElement, {.image = kEngineImage, .nameSpace = "TavroEngine", .name = "GUIElement"});
PRAVIK_DEFINE_CLASS(GUILayer, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "GUILayer",
                               .flags = pravik::kTypePublic | pravik::kTypeSealed,
                               .methods = kGUILayerMethods});

// The position is passed by value, so the reference handed on points to this call's own copy and
// the caller's vector can't change.
GUIElement* GUILayer::HitTest(Vector3 screenPosition)
{
    return INTERNAL_CALL_HitTest(this, screenPosition);
}

GUIElement* GUILayer::INTERNAL_CALL_HitTest(GUILayer* self, Vector3& screenPosition)
{
    return s_HitTest(self, screenPosition);
}

} // namespace TavroEngine
