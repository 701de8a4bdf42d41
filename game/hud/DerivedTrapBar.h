#pragma once
// DerivedTrapBar: the row of build cards the HUD opens above the card of a
// group trap kind: one card for every kind derived from it, in the trap
// table's order. Cards are made on first use and reused; the row never
// shrinks, it only deactivates the cards it does not need.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class BuildCard;
class HudController;

class DerivedTrapBar : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DerivedTrapBar, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kNoTrap = 24;
    static constexpr float kCardStep = 0.3f;
    static constexpr float kRowHeight = 0.34f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // Nothing at all for parent 24.
    void Show(int32_t parentKind, int32_t gold, float x);
    void RefreshPrices(int32_t gold);
    bool IsShown();
    void Hide();

    TavroEngine::GameObject* cardPrefab;
    System::Collections::Generic::List<BuildCard*>* cards;
    HudController* owner;
};

} // namespace game
