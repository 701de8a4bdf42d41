#pragma once
// ElementWalker: a behaviour with one serialized colour, and the walk that
// calls an action once for each element of a source that may be an object
// array, a two-slot holder (whose value is walked in turn) or any
// enumerable object (walked through its enumerator, found by reflection).
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "platform/pravik/Delegate.h"

namespace game
{

class ElementWalker : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ElementWalker, TavroEngine::PravikBehaviour)
public:
    using ElementAction = System::ActionOf<pravik::Object*>;

    static constexpr const char* kNotEnumerable = "The source is not an enumerable collection";
    static constexpr const char* kSourceParameter = "source";
    static constexpr const char* kNoEnumerator = "The source has no enumerator to walk";
    static constexpr const char* kNullEnumerator = "The enumerator of {0} is null";
    static constexpr const char* kTextEnumerator = "The source's enumerator is a text, not an enumerator";
    static constexpr const char* kWalkFailed = "The source's elements could not be walked";
    static constexpr const char* kEnumeratorMethod = "GetEnumerator";

    void Ctor();

    static void ForEachElement(pravik::Object* source, ElementAction* action);

    TavroEngine::Color gizmoColor;
};

} // namespace game
