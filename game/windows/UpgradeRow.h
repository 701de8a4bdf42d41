#pragma once
// UpgradeRow: one cell of the upgrade window: the item's card, its stored
// level, a pulsing marker while the next step is affordable, and a lock in
// place of the card while the item is locked.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class BonusInfo;
class MenuBuildCard;
class SpellInfo;
class TrapInfo;
class UpgradeWindow;
class px2dBaseSprite;
class px2dTextMesh;

class UpgradeRow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(UpgradeRow, TavroEngine::PravikBehaviour)
public:
    static constexpr float kColumnStep = 0.39f;
    static constexpr float kColumnStart = 0.019999996f;

    void Ctor();

    void SetupTrap(int32_t kind, int32_t gridRow, int32_t gridColumn);
    void SetupSpell(int32_t spell, int32_t gridRow, int32_t gridColumn);
    void SetupBonus(int32_t bonus, int32_t gridRow, int32_t gridColumn);
    void ShowLevel(int32_t level);
    void RefreshMarker();

    // Engine messages.
    void Update();

    MenuBuildCard* card;
    px2dTextMesh* levelText;
    TrapInfo* trapInfo;
    SpellInfo* spellInfo;
    BonusInfo* bonusInfo;
    px2dBaseSprite* marker;
    TavroEngine::GameObject* lockOverlay; // may be null
    UpgradeWindow* owner;
    TavroEngine::Vector2 cardOffset;
    int32_t cost;
    bool atMaximum;
    int32_t trapKind;
    int32_t spell;
    int32_t bonus;
    float topMargin;
    float rowHeight;
    float pulseTimer;

private:
    void Place(int32_t gridRow, int32_t gridColumn);
    MenuBuildCard* MakeCard();
    void LockUnlessMet(pravik::Object* condition);
};

} // namespace game
