#include "game/flow/GameFlowManager.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

GameFlowManager* GameFlowManager::s_Instance = nullptr;

void GameFlowManager::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    difficultyScale = 1.0f;
}

void GameFlowManager::ReportKill(int32_t, int32_t, int32_t, int32_t, int32_t, TavroEngine::Vector2) {}

namespace
{
pravik::FieldInfo kFlowFields[] = {
    PRAVIK_FIELD(GameFlowManager, freeBarricadeCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, gameTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, difficultyScale, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, gold, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, healthBarsShown, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, battleStarted, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, spawnedCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, underAttack, pravik::kFieldPrivate),
};
pravik::MethodInfo kFlowMethods[] = {
    PRAVIK_CTOR(GameFlowManager, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, get_FreeBarricadeCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_FreeBarricadeCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_GameTime, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_DifficultyScale, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_Gold, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_Gold, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_HealthBarsShown, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_BattleStarted, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_SpawnedCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_SpawnedCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_UnderAttack, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_UnderAttack, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, ReportKill, kVirtualMethod | pravik::kMethodNewSlot),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameFlowManager, {.image = kGameImage,
                                      .name = "GameFlowManager",
                                      .fields = kFlowFields,
                                      .methods = kFlowMethods});

} // namespace game
