/*
 * Registers a component class whose method table holds only a constructor; no behaviour is defined
 * here.
 */
#include "game/flow/MarkerBehaviour.h"

namespace game
{

namespace
{
pravik::MethodInfo kMarkerMethods[] = {
    PRAVIK_CTOR(MarkerBehaviour, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(MarkerBehaviour,
                    {.image = kGameImage, .name = "MarkerBehaviour", .methods = kMarkerMethods});

} // namespace game
