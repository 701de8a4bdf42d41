#pragma once
// StageButton: one stage on the stage map. It stands at the stage's map
// point, shows the stage's name and its result marks (gems and runes),
// fades its name labels in and out as the map zooms, plays an unlock
// animation when the stage is newly revealed, flashes when tapped and hands
// the tap to the screen. Every animation counts unscaled time.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Coroutine;
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class StageInfo;
class StageSelectScreen;
class px2dBaseSprite;
class px2dTextMesh;
class px2dTiledSprite;

class StageButton : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(StageButton, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kRuneTierPattern = "stage_rune_{0}";
    static constexpr const char* kGemPattern = "stage_gem_{0}";
    static constexpr const char* kGemWithRunesSprite = "stage_gem_runes";
    static constexpr const char* kUnplayedMainSprite = "stage_unplayed_main";
    static constexpr const char* kUnplayedSideSprite = "stage_unplayed_side";
    static constexpr const char* kUnlockSound = "stage_unlock";
    static constexpr const char* kUnlockSecondSound = "stage_unlock_crack";
    static constexpr const char* kFlashSound = "stage_flash";
    static constexpr const char* kFlashRoutine = "Flash";
    static constexpr const char* kUnlockRoutine = "UnlockAnimation";
    static constexpr float kLabelFade = 1.0f;

    void Ctor();

    void Setup(StageInfo* info, StageSelectScreen* owner);
    void SetLabelScale(float x, float y, float z);
    void MakeLabelOpaque();
    void PlayUnlock();
    void FadeLabelsIn();
    void FadeLabelsOut();
    void OnClick();

    // The rune tier (1..5) of a clear rune count.
    static int32_t RuneTier(int32_t clearRuneCount);

    static pravik::Routine FadeTextTo(px2dTextMesh* text, float target, float duration);
    pravik::Routine Flash();
    pravik::Routine UnlockAnimation();

    TavroEngine::Transform* root;
    StageSelectScreen* screen;
    StageInfo* stage;
    System::Collections::Generic::List<px2dBaseSprite*>* runeMarks;
    px2dBaseSprite* gemMark;
    px2dTiledSprite* chain;
    px2dBaseSprite* flash;
    TavroEngine::GameObject* lockCover;
    px2dTextMesh* nameText;
    px2dTextMesh* nameShadowText;
    float labelScale;
    TavroEngine::Coroutine* nameFade;
    TavroEngine::Coroutine* shadowFade;

private:
    void FadeLabelsTo(float target);
    void SetFlashAlpha(float alpha);
    void SetRuneMarks(System::String* sprite);
};

} // namespace game
