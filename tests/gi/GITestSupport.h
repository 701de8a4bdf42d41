#pragma once

#include "runtime/foundation/object/NamedObject.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"

// A stand-in of the render texture (its code has not joined the build): an
// object under the render texture's class ID that a camera can target.
class StandInRenderTexture : public NamedObject
{
    DECLARE_OBJECT_CLASS(StandInRenderTexture, NamedObject, 84)
    DECLARE_OBJECT_SERIALIZE()
public:
    StandInRenderTexture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

template <class T> T* AddComponentTo(GameObject& gameObject)
{
    EngineString error;
    return static_cast<T*>(AddComponentOfClass(gameObject, T::kClassID, nullptr, error));
}
