#pragma once
// TrapPanel: the menu that opens around a placed trap: a ring of option
// buttons (sell, each tier that can be bought next, and the position entry
// of kinds that take a point from the player) with tooltips for the offered
// tiers. While it is open the game runs in slow motion and the field camera
// glides to the trap; a trap shows its range indicator exactly while the
// open menu points at it. A button press goes to the HUD, which also closes
// the menu.
//
// It lives in screen space like the build menu, and its routines run on
// real frame time.
#include <cstdint>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Material;
class Transform;
} // namespace TavroEngine

namespace game
{

class HudController;
class TooltipWindow;
class Trap;
class TrapActionButton;
class TrapTierInfo;
class px2dBaseSprite;
class px2dTextMesh;

class TrapPanel : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TrapPanel, TavroEngine::PravikBehaviour)
public:
    // Option codes beside the tier numbers.
    static constexpr int32_t kSell = -1, kPositionEntry = -2;
    static constexpr float kRingRadius = 0.56f;
    static constexpr float kButtonScale = 1.5f;
    // Half an option's icon on the screen (32 pixels at the button scale)
    // and a gap: how far its tooltip keeps clear of it.
    static constexpr float kOptionReach = 0.26f;
    static constexpr float kCloseDelay = 0.0666f;
    static constexpr const char* kRingChild = "Ring";
    static constexpr const char* kCentreXProperty = "_CentreX";
    static constexpr const char* kCentreYProperty = "_CentreY";
    static constexpr const char* kRadiusProperty = "_Radius";
    static constexpr const char* kMenuSound = "trap_menu";
    static constexpr const char* kScaleToRoutine = "ScaleTo";
    static constexpr const char* kScaleYToRoutine = "ScaleYTo";
    static constexpr const char* kFadeSpriteRoutine = "FadeSprite";
    static constexpr const char* kFadeTextRoutine = "FadeText";
    static constexpr const char* kCloseAfterDelayRoutine = "CloseAfterDelay";

    void Ctor();

    bool IsOpen() { return get_gameObject()->get_activeSelf(); }
    void SetTrap(Trap* trap) { selectedTrap = trap; }
    Trap* GetTrap() { return selectedTrap; }
    void Open(Trap* trap, int32_t gold);
    void Close(bool restoreSpeed);
    void RefreshPrices(int32_t gold);
    void CloseIfTrapGone();
    // The ring angle of option i of n, degrees clockwise from straight up.
    static float OptionAngle(int32_t index, int32_t count);

    // Engine messages.
    void Awake();
    void Update() { UpdateScreenPosition(); }
    // The tier tooltips live beside the panel, not under it: they go when it
    // does, whatever their shrink had reached.
    void OnDisable();
    void LateUpdate() { CloseIfTrapGone(); }
    void UpdateScreenPosition();

    // Routines, each on {target, target value, duration}.
    pravik::Routine ScaleTo(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine ScaleYTo(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine FadeSprite(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine FadeText(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine CloseAfterDelay();

    TavroEngine::GameObject* optionPrefab;
    px2dBaseSprite* backdrop;
    px2dBaseSprite* ringSprite;
    TavroEngine::Transform* ringRoot;
    px2dTextMesh* label;
    Trap* selectedTrap;
    System::Collections::Generic::List<TrapActionButton*>* buttons;
    HudController* hud;
    pravik::Array<TooltipWindow*>* tooltips; // two, may be null
    TavroEngine::Material* ringMaterial;     // may be null
    bool closing;
    int32_t optionCount; // options of the last opening

private:
    void ShowTooltips(int32_t count);
    // The top of the label in the menu's space where a window of that width
    // centred there would reach over it, else the screen's bottom.
    float LabelTop(float centreX, float width);
    void PopTooltips();
    void Start(const char* routine, pravik::Object* target, float value, float seconds);
};

} // namespace game
