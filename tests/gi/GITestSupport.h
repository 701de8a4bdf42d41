/*
 * Adds a component by T's class ID, discarding the error text.
 */
#pragma once

#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"

template <class T> T* AddComponentTo(GameObject& gameObject)
{
    EngineString error;
    return static_cast<T*>(AddComponentOfClass(gameObject, T::kClassID, nullptr, error));
}
