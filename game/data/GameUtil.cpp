/*
 * Registers GameUtil as a static class, sealed and abstract together, with no members listed.
 */
#include "game/data/GameUtil.h"

namespace game
{

PRAVIK_DEFINE_CLASS(GameUtil, {.image = kGameImage,
                               .name = "GameUtil",
                               .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

} // namespace game
