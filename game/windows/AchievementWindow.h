#pragma once
// AchievementWindow: the list of every achievement, opened from the menus.
// Its rows are made on the first show, 0.68 apart, and never rebuilt.
#include <cstdint>

#include "game/windows/UIPanel.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class px2dUIScrollableArea;

class AchievementWindow final : public UIPanel
{
    PRAVIK_OBJECT(AchievementWindow, UIPanel)
public:
    static constexpr float kRowSpacing = 0.68f;
    static constexpr float kContentMargin = 0.1f;

    void Ctor();

    void OnShow(bool firstTime) override;
    // The rows made so far (0 before the first show).
    int32_t get_RowCount() { return rowCount; }

    TavroEngine::GameObject* rowPrefab;
    TavroEngine::Transform* rowParent;
    float rowSpacing;
    TavroEngine::Vector3 rowOrigin;
    px2dUIScrollableArea* scrollArea;
    int32_t rowCount;
};

} // namespace game
