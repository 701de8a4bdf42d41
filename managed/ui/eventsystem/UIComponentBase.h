#pragma once
// The base of the UI library's components: the engine's script messages,
// found on the class by name, become overridable operations, so a control
// overrides only the ones it cares about.
#include "managed/engine/core/PravikBehaviour.h"

namespace TavroEngine::EventSystems
{

class UIComponentBase : public PravikBehaviour
{
    PRAVIK_OBJECT(UIComponentBase, PravikBehaviour)
public:
    void Ctor() { PravikBehaviour::Ctor(); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual bool IsActiveAndEnabled() { return get_isActiveAndEnabled(); }
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}

    // The component's native object is gone.
    bool HasBeenDestroyed() { return !Object::op_Implicit(this); }
};

} // namespace TavroEngine::EventSystems
