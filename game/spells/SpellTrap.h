#pragma once
// SpellTrap: the common base of the spell objects the player places on the
// board like traps: the spell kind, four effect parameters each object reads
// its own way, the spell's source id (kind + 1000, credited for kills and
// hits), the power upgrade of its damage, and the clip events that make it
// fire, finish and leave. The two spells cast straight onto a tile (trap
// boost and repair) are decided by TryCastOnTile.
//
// The object acts on the clip events of its prefab's animation: an event
// whose text starts with the fire name fires it, the finish name marks its
// work done, the leave name has the board take it away.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/traps/Trap.h"

namespace game
{

class Tile;

class SpellTrap : public Trap
{
    PRAVIK_OBJECT(SpellTrap, Trap)
public:
    static constexpr const char* kFireEvent = "fire";
    static constexpr const char* kFinishEvent = "finish";
    static constexpr const char* kLeaveEvent = "leave";
    static constexpr const char* kNoTrapMessage = "spell.boost.notrap";
    static constexpr const char* kNotAllowedMessage = "spell.boost.notallowed";
    static constexpr const char* kAlreadyFullMessage = "spell.repair.full";
    static constexpr int32_t kBoostKind = 6;
    static constexpr int32_t kRepairKind = 2;
    static constexpr int32_t kMessageElement = 1;
    static constexpr int32_t kMasteryLevel = 10; // the level from which spells grow stronger
    static constexpr float kBoostFactor = 0.5f;
    static constexpr float kMasteredBoostFactor = 0.3f;
    static constexpr float kBoostSeconds = 9.9f;
    static constexpr float kDefendedObjectReach = 0.08f;
    static constexpr int32_t kSourceIdBase = 1000;

    void Ctor();

    // The trap's start, then the spell's source id and flag.
    void Start() override;
    // The power upgrade of the spell's line, once.
    void ApplyUpgrades() override;
    // The clip's frame event, by its text.
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void OnAnimationEvent(System::String* eventText);
    // What the object does when it fires; nothing in the base.
    virtual void OnFire() {}

    // Trap boost (kind 6) or repair (kind 2) of what stands on the tile;
    // a dry run only answers. Every other kind: false.
    static bool TryCastOnTile(int32_t kind, Tile* tile, bool dryRun);
    // False for kinds 2, 4, 6, 11, 12, 14-17 and 21.
    static bool CanBoostTrapKind(int32_t kind);

    // The spell's upgrade level.
    int32_t GetLevel();

    SpellType spellKind; // 8 until the prefab sets it
    float effect1;
    float effect2;
    float effect3;
    float effect4;
    float damage;
    bool isSpell;
    bool finished;  // its work is done
    bool running;   // its run timer counts
    bool powerDone; // the power upgrade was applied

private:
    static void ShowRefusal(const char* key);
};

} // namespace game
