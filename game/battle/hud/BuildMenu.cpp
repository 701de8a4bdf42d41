#include "game/battle/hud/BuildMenu.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{
pravik::MethodInfo kBuildMenuMethods[] = {
    PRAVIK_CTOR(BuildMenu, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, IsOpen, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(BuildMenu, {.image = kGameImage, .name = "BuildMenu", .methods = kBuildMenuMethods});

} // namespace game
