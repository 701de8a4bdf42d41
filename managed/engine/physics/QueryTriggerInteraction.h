#pragma once
// TavroEngine.QueryTriggerInteraction: whether a physics query hits trigger
// colliders. The numbers cross unchanged.
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0, // the physics settings' default
    Ignore = 1,
    Collide = 2,
};
PRAVIK_ENUM(QueryTriggerInteraction);

} // namespace TavroEngine
