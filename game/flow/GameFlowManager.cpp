#include "game/flow/GameFlowManager.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

GameFlowManager* GameFlowManager::s_Instance = nullptr;

namespace
{
pravik::FieldInfo kFlowFields[] = {
    PRAVIK_FIELD(GameFlowManager, freeBarricadeCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, gameTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, battleStarted, pravik::kFieldPrivate),
};
pravik::MethodInfo kFlowMethods[] = {
    PRAVIK_CTOR(GameFlowManager, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, get_FreeBarricadeCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_FreeBarricadeCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_GameTime, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_BattleStarted, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameFlowManager, {.image = kGameImage,
                                      .name = "GameFlowManager",
                                      .fields = kFlowFields,
                                      .methods = kFlowMethods});

} // namespace game
