#pragma once
// Live: whether an engine object reference stands for a living object (not
// null and not destroyed), as a script tests it by its truth value.
#include "managed/engine/core/Object.h"

namespace game
{

inline bool Live(TavroEngine::Object* object)
{
    return TavroEngine::Object::op_Implicit(object);
}

} // namespace game
