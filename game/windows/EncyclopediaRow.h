#pragma once
// EncyclopediaRow: one row of the encyclopedia: a unit kind's animated
// picture, name, hit points, description, gold and experience rewards and
// attack, or, for an entry not met yet, the placeholder picture and text in
// every line.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class px2dSpriteAnimator;
class px2dTextMesh;

class EncyclopediaRow final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(EncyclopediaRow, TavroEngine::PravikBehaviour)
public:
    // The entry of a row not met yet.
    static constexpr int32_t kPlaceholder = 30;
    static constexpr const char* kPlaceholderSprite = "codex_unknown";
    static constexpr const char* kPlaceholderText = "???";
    static constexpr const char* kUnitPrefabPattern = "units/{0}";
    static constexpr const char* kProjectilePrefabPattern = "projectiles/{0}";
    static constexpr const char* kDescriptionPattern = "{0}";
    static constexpr const char* kGoldPattern = "{0} G";
    static constexpr const char* kExperiencePattern = "{0} EXP";
    static constexpr const char* kAttackPattern = "{0}";
    static constexpr const char* kDefaultAttackText = "-";
    static constexpr const char* kIdleClip = "idle";

    void Ctor();

    void SetEntry(EntityType kind);
    void Start();

    px2dSpriteAnimator* animator;
    px2dTextMesh* nameText;
    px2dTextMesh* hitPointsText;
    px2dTextMesh* descriptionText;
    px2dTextMesh* goldText;
    px2dTextMesh* experienceText;
    px2dTextMesh* attackText;
    px2dTextMesh* extraText;
    EntityType entry;

private:
    void ShowPlaceholder();
};

} // namespace game
