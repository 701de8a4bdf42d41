#pragma once
// ShockLink: the short electric link some attacks draw from a source to a
// target unit, or between two units. It stuns its unit ends for 0.3 s,
// stays stretched between its ends while they move, flickers, and after
// 0.3 s of game time deals its damage to the target and destroys itself; it
// finishes at once when an end unit dies first.
#include "game/board/GameBehaviour.h"
#include "platform/pravik/Routine.h"

namespace game
{

class Unit;
class px2dBaseSprite;

class ShockLink final : public GameBehaviour
{
    PRAVIK_OBJECT(ShockLink, GameBehaviour)
public:
    static constexpr float kStunSeconds = 0.3f, kLifeSeconds = 0.3f, kFlickerSeconds = 0.01f;
    // The sprite is this long at scale 1.
    static constexpr float kUnitLength = 0.48f;
    static constexpr int32_t kDamageKind = 7;
    static constexpr const char* kFirstBase = "shock_a";
    static constexpr const char* kSecondBase = "shock_b";
    static constexpr const char* kThirdBase = "shock_c";

    void Ctor() { GameBehaviour::Ctor(); }
    void Attach(GameBehaviour* from, Unit* to, float amount);
    void AttachBetween(Unit* from, Unit* to, float amount);
    void Update() { UpdateLink(); }
    void UpdateLink();
    void Finish();
    pravik::Routine FinishLater();
    pravik::Routine Flicker();

    TavroEngine::Transform* body;
    px2dBaseSprite* sprite1;
    px2dBaseSprite* sprite2;
    px2dBaseSprite* sprite3;
    px2dBaseSprite* sprite4;
    GameBehaviour* source;
    Unit* firstUnit;
    Unit* target;
    float length;
    float damage;
    bool finished; // Finish runs once, however often an end dies in a frame

private:
    void Begin();
};

} // namespace game
