#include "game/flow/HudController.h"

#include "game/battle/hud/TrapPanel.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

HudController* HudController::Instance = nullptr;

namespace
{
pravik::FieldInfo kHudFields[] = {
    PRAVIK_FIELD(HudController, trapPanel, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(HudController, Instance, pravik::kFieldPublic),
};
pravik::MethodInfo kHudMethods[] = {
    PRAVIK_CTOR(HudController, kPublicMethod),
    PRAVIK_METHOD(HudController, get_TrapPanel, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(HudController, {.image = kGameImage,
                                    .name = "HudController",
                                    .fields = kHudFields,
                                    .methods = kHudMethods});

} // namespace game
