#include "game/flow/HudController.h"

#include "game/battle/hud/TrapPanel.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Throw.h"

namespace game
{

HudController* HudController::Instance = nullptr;

void HudController::ShowElement(System::String* text, int32_t index, TavroEngine::Color colour)
{
    GameGlobals::EnsureConstructed();
    if (GameGlobals::overlaysHidden)
        return;
    if (index < 0 || index >= kMessageLines)
        pravik::ThrowIndexOutOfRange();
    ShowLine(text, index, colour);
}

namespace
{
pravik::FieldInfo kHudFields[] = {
    PRAVIK_FIELD(HudController, trapPanel, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(HudController, Instance, pravik::kFieldPublic),
};
pravik::MethodInfo kHudMethods[] = {
    PRAVIK_CTOR(HudController, kPublicMethod),
    PRAVIK_METHOD(HudController, get_TrapPanel, kAccessorMethod),
    PRAVIK_METHOD(HudController, ShowElement, kPublicMethod),
    PRAVIK_METHOD(HudController, FlashBuildCards, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, AreHealthBarsShown, kVirtualMethod | pravik::kMethodNewSlot),
};
} // namespace

PRAVIK_DEFINE_CLASS(HudController, {.image = kGameImage,
                                    .name = "HudController",
                                    .fields = kHudFields,
                                    .methods = kHudMethods});

} // namespace game
