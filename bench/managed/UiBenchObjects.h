// What the UI benchmarks build their scenes from.
#pragma once

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"

namespace uibench
{
// A game object with a rect transform, under `parent` when there is one.
inline TavroEngine::GameObject* MakeRect(const char* name, TavroEngine::GameObject* parent)
{
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<TavroEngine::RectTransform>();
    auto* made = pravik::New<TavroEngine::GameObject>(System::String::New(name), types);
    if (parent != nullptr)
        made->get_transform()->SetParent(parent->get_transform(), false);
    return made;
}
} // namespace uibench
