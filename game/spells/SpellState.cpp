/*
 * Works out a spell's effective cooldown once, at construction, and then counts it down after each
 * cast. The record's value is shortened by the user's upgrade level, and the extra seconds of the
 * long-cooldown mode come last. The result bounds the countdown in Tick and divides it in
 * GetCooldownFill. Nothing here computes it again, so an upgrade or mode change made later does
 * not reach an existing state.
 */
#include "game/spells/SpellState.h"

#include <algorithm>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/UpgradeLines.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/player/UserUpgrades.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/String.h"

namespace game
{

int32_t SpellState::GetLevel(SpellType kind)
{
    return pravik::NotNull(UserDataManager::get_Upgrades())->GetSpellLevel(kind);
}

void SpellState::Ctor(SpellType kind)
{
    info = DataRepository::GetSpellInfo(kind);
    if (info == nullptr)
        return;
    cooldown = info->cooldown;
    SpellUpgradeInfo* line = DataRepository::GetSpellUpgradeInfo(kind);
    if (line != nullptr && line->values != nullptr)
    {
        const int32_t level = GetLevel(kind);
        System::String* name = System::String::New(kCooldownValueName);
        for (auto entry : *line->values)
        {
            // At level 4 with an entry of 0.05 the factor is 1 - 3 * 0.05 = 0.85, so 20 s become
            // 17; level 1 changes nothing. The clamp stops a high level from turning the cooldown
            // negative.
            if (System::String::Equals(entry.key, name))
                cooldown = cooldown * std::clamp(1.0f - float(level - 1) * entry.value, 0.0f, 1.0f);
        }
    }
    // A mode selection that never held mode 9 has it off.
    UserUnlocks* unlocks = pravik::NotNull(UserDataManager::get_Unlocks());
    bool longCooldown = false;
    // Added after the upgrade factor, so the extra seconds are not shortened: 17 s become 27.
    if (unlocks->ActiveModes != nullptr &&
        unlocks->ActiveModes->TryGetValue(kLongCooldownMode, &longCooldown) && longCooldown)
        cooldown = cooldown + kLongCooldownExtra;
    remaining = 0.0f;
}

void SpellState::Tick(float dt)
{
    // A spell that is already ready leaves here, which is why the sound and the flash below come
    // once per countdown.
    if (remaining <= 0.0f)
        return;
    remaining = std::clamp(remaining - dt, 0.0f, cooldown);
    if (remaining <= 0.0f)
    {
        GameGlobals::PlaySfx(System::String::New(kReadySound));
        pravik::NotNull(HudController::Instance)->FlashBuildCards();
    }
}

float SpellState::GetCooldownFill()
{
    if (cooldown <= 0.0f)
        return 1.0f;
    // With a cooldown of 20 s, 10 s remaining give 0.94 - 0.5 = 0.44, and a ready spell gives
    // 0.94. The test above also keeps the division away from zero.
    return kFullFill - remaining / cooldown;
}

namespace
{
pravik::FieldInfo kStateFields[] = {
    PRAVIK_FIELD(SpellState, info, pravik::kFieldPublic),
    PRAVIK_FIELD(SpellState, cooldown, pravik::kFieldPublic),
    PRAVIK_FIELD(SpellState, remaining, pravik::kFieldPublic),
};
pravik::MethodInfo kStateMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &SpellState::Ctor,
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(SpellState, Tick, kPublicMethod),
    PRAVIK_METHOD(SpellState, GetCooldownFill, kPublicMethod),
    PRAVIK_METHOD(SpellState, IsReady, kPublicMethod),
    PRAVIK_METHOD(SpellState, StartCooldown, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SpellState, {.image = kGameImage,
                                 .name = "SpellState",
                                 .fields = kStateFields,
                                 .methods = kStateMethods});

} // namespace game
