#pragma once
// SpellState: what the HUD keeps for each spell of the load-out: its
// effective cooldown (the record's, shortened by the spell's upgrade level,
// longer under mode 9) and the countdown after each cast.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

class SpellInfo;

class SpellState final : public pravik::Object
{
    PRAVIK_OBJECT(SpellState, pravik::Object)
public:
    static constexpr const char* kCooldownValueName = "cooldown";
    static constexpr const char* kPowerValueName = "power";
    static constexpr const char* kReadySound = "SpellReady";
    static constexpr int32_t kLongCooldownMode = 9;
    static constexpr float kLongCooldownExtra = 10.0f; // seconds
    static constexpr float kFullFill = 0.94f;

    // A kind the repository does not hold raises its lookup's error.
    void Ctor(SpellType kind);

    // Counts down; the moment it reaches 0 the ready sound plays and the
    // HUD's build cards flash, once.
    void Tick(float dt);
    // 1 without a cooldown; else 0.94 - remaining / cooldown.
    float GetCooldownFill();
    bool IsReady() { return remaining <= 0.0f; }
    void StartCooldown() { remaining = cooldown; }

    // The spell's upgrade level: the user's, at least 1.
    static int32_t GetLevel(SpellType kind);

    SpellInfo* info;
    float cooldown;  // seconds
    float remaining; // seconds; 0 or less is ready
};

} // namespace game
