#pragma once
// SelectionInfoWindow: the panel that slides down from the top of the
// screen when something on the board is selected and shows its live stats
// (a title, a level or description line, three stat lines and a bar),
// refreshed every frame while the selection lives. Once the selection is
// gone it stays for its hold time, then slides away. A message shows a
// title, a text and an optional counter for 2 s. Unscaled time throughout.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class RollingHazard;
class Trap;
class px2dTextMesh;
class px2dUIProgressBar;

class SelectionInfoWindow : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SelectionInfoWindow, TavroEngine::PravikBehaviour)
public:
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kSlideReach = 0.41f;
    static constexpr float kSelectionHold = 1.0f;
    static constexpr float kMessageHold = 2.0f;
    static constexpr const char* kSlideInRoutine = "SlideIn";
    static constexpr const char* kSlideOutRoutine = "SlideOut";
    static constexpr const char* kLevelKey = "$info.level";
    static constexpr const char* kValueKey = "$info.value";
    static constexpr const char* kCooldownKey = "$info.cooldown";
    static constexpr const char* kMarkerTitleKey = "$info.marker_title";
    static constexpr const char* kMarkerTextKey = "$info.marker_text";
    static constexpr const char* kStructureKey = "$info.structure";
    static constexpr const char* kPercentKey = "$info.percent";
    static constexpr const char* kCapacityKey = "$info.capacity";
    static constexpr const char* kCapacityFormat = "{0} {1}/{2}";
    static constexpr const char* kHazardKeys[3] = {"$info.hazard_plain", "$info.hazard_explosive",
                                                   "$info.hazard_gold"};
    static constexpr const char* kLineFormat = "{0} {1}";
    static constexpr const char* kCounterFormat = "{0}/{1}";
    static constexpr const char* kFloatFormat = "{0:0.#}";
    static constexpr const char* kSecondsFormat = "{0:0.0}s";

    void Ctor();

    void SelectTrap(Trap* trap);
    // A unit, or a board object with a health component (a defended
    // structure's body).
    void SelectUnit(TavroEngine::Component* unit);
    void SelectHazard(RollingHazard* hazard);
    void SelectMarker(TavroEngine::GameObject* marker);
    // Count and total both 0: no counter and an empty bar (never a
    // division by 0).
    void ShowMessage(System::String* title, System::String* text, int32_t count, int32_t total);
    void Open();
    void Close();
    void Update();
    void RefreshTrap(Trap* trap);
    void RefreshUnit(TavroEngine::Component* unit);
    void RefreshHazard(RollingHazard* hazard);
    void RefreshMarker(TavroEngine::GameObject* marker);
    float get_TopOffset() { return topOffset; }
    void set_TopOffset(float value) { topOffset = value; }

    pravik::Routine SlideIn();
    pravik::Routine SlideOut();

    px2dTextMesh* titleText;
    px2dUIProgressBar* bar;
    px2dTextMesh* secondLine;
    px2dTextMesh* statLine1;
    px2dTextMesh* statLine2;
    px2dTextMesh* statLine3;
    float shownY;
    float hiddenY;
    Trap* selectedTrap;
    TavroEngine::Component* selectedUnit;
    TavroEngine::GameObject* selectedMarker;
    RollingHazard* selectedHazard;
    float holdTime;
    float topOffset;

private:
    void ClearSelection();
    void SetLines(System::String* one, System::String* two, System::String* three, float fill);
};

} // namespace game
