#pragma once
// EncyclopediaPanel: the window listing the unit kinds the player has met:
// 22 rows under a scrolling area, five kinds always, each of the others
// once the player has played a stage that brings it, else the placeholder
// look. The rows are built on the first show and kept: a stage played
// later shows in a panel made afterwards.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/windows/UIPanel.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class px2dUIScrollableArea;

class EncyclopediaPanel final : public UIPanel
{
    PRAVIK_OBJECT(EncyclopediaPanel, UIPanel)
public:
    static constexpr int32_t kStageKeyCount = 16;
    static constexpr float kRowHeight = 0.36f;
    static constexpr float kFirstRowX = -0.9f;
    static constexpr float kFirstRowY = -0.17f;
    // The stages whose play reveals the entries, K1 to K16.
    static const char* const kStageKeys[kStageKeyCount];

    void Ctor();

    void OnShow(bool firstTime) override { Populate(firstTime); }
    void Populate(bool firstShow);
    // The 22 entries for the player's progress, in row order.
    static System::Collections::Generic::List<EntityType>* BuildEntries();

    TavroEngine::GameObject* rowPrefab;
    TavroEngine::Transform* rowParent;
    TavroEngine::Vector2 rowStep;
    px2dUIScrollableArea* scrollArea;
};

} // namespace game
