#pragma once
// The components of a game object that implement an interface, gathered
// into a pooled component list. The list holds the components themselves;
// callers cast each to the interface they asked for.
#include "managed/engine/core/Component.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Collections/List.h"

namespace TavroEngine::UI
{

using ComponentList = System::Collections::Generic::List<Component*>;

// In component order; the list is emptied first.
template <typename I> void GetComponentsImplementing(Component* owner, ComponentList* results)
{
    owner->GetComponents<Component>(results);
    int32_t kept = 0;
    const int32_t count = results->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Component* component = results->get_Item(i);
        if (pravik::Is<I>(pravik::ToObject(component)))
            results->set_Item(kept++, component);
    }
    while (results->get_Count() > kept)
        results->RemoveAt(results->get_Count() - 1);
}

} // namespace TavroEngine::UI
