/*
 * Registers MarkerBehaviour with the runtime; the constructor is its sole method entry, and no
 * field table is given because it declares none.
 */
#include "game/board/MarkerBehaviour.h"

namespace game
{

namespace
{
pravik::MethodInfo kMarkerBehaviourMarkerMethods[] = {
    PRAVIK_CTOR(MarkerBehaviour, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(MarkerBehaviour, {.image = kGameImage,
                                      .name = "MarkerBehaviour",
                                      .methods = kMarkerBehaviourMarkerMethods});

} // namespace game
