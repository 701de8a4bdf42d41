#pragma once
// TavroEngine.GUILayer: the component of a camera that answers which element
// of the older GUI layer (a text or texture element) lies under a screen
// point; TavroEngine.GUIElement is the base of those elements.
#include "managed/engine/core/Component.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

class GUIElement : public Behaviour
{
    PRAVIK_OBJECT(GUIElement, Behaviour)
};

class GUILayer final : public Behaviour
{
    PRAVIK_OBJECT(GUILayer, Behaviour)
public:
    // The element under the screen position for this layer's camera, or null.
    GUIElement* HitTest(Vector3 screenPosition);
    static GUIElement* INTERNAL_CALL_HitTest(GUILayer* self, Vector3& screenPosition);
};

} // namespace TavroEngine
