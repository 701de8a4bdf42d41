/*
 * Registers PlainBehaviour in the game's image with its constructor as the only method and no
 * field table.
 */
#include "game/types/PlainBehaviour.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{
pravik::MethodInfo kPlainBehaviourMethods[] = {PRAVIK_CTOR(PlainBehaviour, kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(PlainBehaviour,
                    {.image = kGameImage, .name = "PlainBehaviour", .methods = kPlainBehaviourMethods});

} // namespace game
