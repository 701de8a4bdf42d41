#pragma once
// TrapLoadoutPanel: the screen before a stage where the player chooses the
// trap kinds of the trap slots and the spell of the spell slot: a row of
// slot cards, a grid of the available trap kinds and a grid of the spells,
// all build cards. A trap card fills the first free slot, a slot card
// empties its slot, and the start writes the load-out into the player's
// data, saves and loads the stage.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class BuildCard;
class px2dUIScrollableArea;

class TrapLoadoutPanel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TrapLoadoutPanel, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kStageScene = "Stage";
    static constexpr const char* kCardNamePattern = "card_{0}";
    static constexpr int32_t kNoTrap = 24;
    static constexpr int32_t kNoSpell = 8;
    static constexpr float kSlotStep = 0.3f;
    static constexpr float kGridStep = 0.24f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    void Setup();
    void ClearSlot(int32_t slotIndex);
    void AddTrap(int32_t cardIndex);
    void PickSpell(int32_t cardIndex);
    void ClearSpell();
    void StartStage();
    void BuildTrapRow();
    void ResetOffset();

    pravik::Array<BuildCard*>* slotCards;
    pravik::Array<BuildCard*>* spellSlotCards;
    pravik::Array<BuildCard*>* trapCards;
    pravik::Array<BuildCard*>* spellCards;
    TavroEngine::Transform* offsetChild;
    TavroEngine::GameObject* cardPrefab;
    px2dUIScrollableArea* scrollArea;
    TavroEngine::Transform* cardParent;
};

} // namespace game
