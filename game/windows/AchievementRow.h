#pragma once
// AchievementRow: one achievement's icon, title, description and status line,
// filled once after it is made. The toast and the achievement list use it.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class px2dBaseSprite;
class px2dTextMesh;

class AchievementRow final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(AchievementRow, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kLockedIcon = "ach-locked";
    static constexpr const char* kPlaceholderStatus = "---";
    static constexpr const char* kHiddenTitle = "???";
    static constexpr const char* kHiddenDescKey = "ACHIEVEMENT_HIDDEN_DESC";
    static constexpr const char* kLockedKey = "ACHIEVEMENT_LOCKED";
    static constexpr const char* kDateFormatKey = "ACHIEVEMENT_DATE";
    static constexpr float kLockedGrey = 0.4f;

    void Ctor() {}

    // Shows achievement n: unlocked with its date, locked in grey (a hidden
    // one with placeholder texts), None as a placeholder row.
    void Fill(int32_t achievement);

    px2dBaseSprite* icon;
    px2dTextMesh* title;
    px2dTextMesh* description;
    px2dTextMesh* status;
};

} // namespace game
