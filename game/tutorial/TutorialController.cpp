/*
 * Runs the tutorial from a table with one row per numbered step. StartStep accepts only the
 * successor of the current step, clears what the previous step had set and lets SetUpStep put up a
 * spotlight, a text box or a window from the row. CompleteStep closes the step, saves checkpoints,
 * takes the overlays down and, inside two stretches of the guided battle, goes straight on through
 * AdvanceStep. Begin and FinishTutorial do the same for the one-time windows, sharing the same
 * flags, overlays and pause. All state is static, and the current step comes from the saved
 * progress on first use.
 */
#include "game/tutorial/TutorialController.h"
#include "game/plugins/Live.h"

#include <cmath>
#include <iterator>

#include "game/hud/BuildCard.h"
#include "game/hud/ScreenEdgeAnchor.h"
#include "game/player/UserDataManager.h"
#include "game/text/TextLocalizer.h"
#include "game/tutorial/TutorialSpotlight.h"
#include "game/tutorial/TutorialTextBox.h"
#include "game/tutorial/TutorialWindow.h"
#include "game/types/GameUtil.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"

namespace game
{

TavroEngine::Transform* TutorialController::focusTarget = nullptr;
bool TutorialController::active = false;
bool TutorialController::restrictTrapSelection = false;
// Counts only while restrictTrapSelection is true: ClearPermissions lifts the restriction but
// leaves the last kind standing here.
TrapType TutorialController::allowedTrap = TrapType::None;
bool TutorialController::allowSpells = false;
bool TutorialController::allowCameraMove = false;
bool TutorialController::pausedByTutorial = false;
// Holds a meaningful speed only while pausedByTutorial is set: PauseGame fills it and ResumeGame
// gives it back to the engine.
float TutorialController::savedTimeScale = 1.0f;
// Starts at 21, outside the steps 1 to 20 and distinct from 0, which makes step 1 the next one.
// While it stands, CompleteStep refuses each numbered step.
int32_t TutorialController::currentStep = TutorialController::kUnread;
TutorialKind TutorialController::currentKind = TutorialKind::None;
TutorialSpotlight* TutorialController::spotlight = nullptr;
TutorialTextBox* TutorialController::textBox = nullptr;
bool TutorialController::skipDialogOpen = false;

namespace
{
using System::String;
using TavroEngine::Object;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using RectList = System::Collections::Generic::List<Rect>;

// What a step shows. Holes and pointer ends are in overlay layout units; a
// hole or pointer end marked `shifted` moves by the screen-edge offset of the
// top right corner (x) or the top edge (y).
enum class Shows : uint8_t
{
    Nothing, // the controller shows nothing (the stage map's step)
    Overlay, // a spotlight with the listed holes, maybe a pointer and a text
    Focus,   // a spotlight with a 42 x 42 hole on the focus target, and a text
    Window,  // a tutorial window that completes the step when it closes
};

// Bits that can be combined: step 6 sets both and follows the corner, step 7 sets only kShiftY and
// follows the top edge.
enum Shift : uint8_t
{
    kNoShift = 0,
    kShiftX = 1,
    kShiftY = 2,
};

// One row of the step table. Only the first holeCount entries of holes are read, the rest is
// filler. Focus rows have a count of 0, because SetUpStep derives their hole from focusTarget.
// Window rows use windowDelay and none of the hole, pointer or text fields.
struct StepSetUp
{
    int32_t step;
    Shows shows;
    int32_t holeCount;
    Rect holes[2];
    // Applies to the holes and to pointerTo, but not to pointerFrom.
    uint8_t holeShift;
    bool pointer;
    Vector2 pointerFrom;
    Vector2 pointerTo;
    const char* text; // null: no text box
    bool localised;   // the text is a key of the localisation table
    float textX;      // world units
    float textY;
    float textWidth;     // layout units
    // Zero is a trap kind of its own (steps 14 and 16 use it), so "none" has to be negative.
    int32_t allowedTrap; // -1: selection unrestricted
    float windowDelay;   // seconds of game time
};

constexpr Rect kNoHole(0, 0, 0, 0);
constexpr Vector2 kNoPoint(0, 0);

// Indexed by step - 1.
const StepSetUp kStepSetUps[] = {
    {1,
     Shows::Nothing,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     nullptr,
     false,
     0,
     0,
     0,
     -1,
     0},
    {2,
     Shows::Overlay,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     "Invaders are coming for the dungeon's treasure. Stop them with traps!",
     false,
     0,
     0,
     540,
     -1,
     0},
    {3,
     Shows::Overlay,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     "Every invader that reaches the exit costs you a life.",
     false,
     0,
     0,
     540,
     -1,
     0},
    {4,
     Shows::Overlay,
     1,
     {Rect(313, 34, 72, 72), kNoHole},
     kNoShift,
     true,
     Vector2(240, 165),
     Vector2(315, 104),
     "Traps cost gold. Your gold is shown here.",
     false,
     -0.1f,
     0.3f,
     390,
     -1,
     0},
    {5,
     Shows::Overlay,
     1,
     {Rect(49, 179, 48, 48), kNoHole},
     kNoShift,
     true,
     Vector2(240, 85),
     Vector2(96, 181),
     "These are your lives.",
     false,
     0,
     -0.4f,
     420,
     -1,
     0},
    {6,
     Shows::Overlay,
     1,
     {Rect(382, 256, 29, 14), kNoHole},
     kShiftX | kShiftY,
     true,
     Vector2(260, 175),
     Vector2(384, 257),
     "The waves of invaders still to come are counted here.",
     false,
     0.1f,
     0.4f,
     450,
     -1,
     0},
    {7,
     Shows::Overlay,
     1,
     {Rect(154, 240, 172, 27), kNoHole},
     kShiftY,
     false,
     kNoPoint,
     kNoPoint,
     "Tap here to choose the traps you take into battle.",
     false,
     0,
     0,
     540,
     -1,
     0},
    {8,
     Shows::Overlay,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     nullptr,
     false,
     0,
     0,
     0,
     -1,
     0},
    {9,
     Shows::Overlay,
     2,
     {Rect(116, 157, 42, 42), Rect(116, 199, 42, 42)},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     // Right of the grid, between the details and the slots.
     "Put a trap into each of the first two slots.",
     false,
     0.6f,
     -0.35f,
     300,
     -1,
     0},
    {10,
     Shows::Overlay,
     1,
     {Rect(304, 10, 46, 46), kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     "Ready? Close the load-out.",
     false,
     0,
     0,
     540,
     -1,
     0},
    {11,
     Shows::Overlay,
     1,
     {Rect(217, 129, 24, 24), kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     "tutorial.step11",
     true,
     0,
     -0.3f,
     540,
     8,
     0},
    {12,
     Shows::Overlay,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     nullptr,
     false,
     0,
     0,
     0,
     -1,
     0},
    {13,
     Shows::Focus,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     // Above the build menu: the start prompt holds the bottom.
     "tutorial.step13",
     true,
     0,
     0.9f,
     540,
     8,
     0},
    {14,
     Shows::Overlay,
     1,
     {Rect(217, 155, 24, 24), kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     "tutorial.step14",
     true,
     0,
     -0.3f,
     540,
     0,
     0},
    {15,
     Shows::Overlay,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     nullptr,
     false,
     0,
     0,
     0,
     -1,
     0},
    {16,
     Shows::Focus,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     // Above the build menu: the start prompt holds the bottom.
     "tutorial.step16",
     true,
     0,
     0.9f,
     540,
     0,
     0},
    {17,
     Shows::Overlay,
     1,
     {Rect(175, 36, 130, 20), kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     "All set. Start the battle!",
     false,
     0,
     0,
     540,
     -1,
     0},
    {18,
     Shows::Window,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     nullptr,
     false,
     0,
     0,
     0,
     -1,
     1.0f},
    {19,
     Shows::Window,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     nullptr,
     false,
     0,
     0,
     0,
     -1,
     0.0f},
    {20,
     Shows::Window,
     0,
     {kNoHole, kNoHole},
     kNoShift,
     false,
     kNoPoint,
     kNoPoint,
     nullptr,
     false,
     0,
     0,
     0,
     -1,
     1.0f},
};
// Checks the number of rows, not their order. A row must stand at index step - 1, so step 4 is
// read from index 3, whatever its step field says.
static_assert(std::size(kStepSetUps) == TutorialController::kLastStep);

// Steps outside this set are lost when the process ends. A player who stops at step 9 with 1 saved
// resumes from 1 and takes the battle steps from 2 again.
bool IsCheckpoint(int32_t step)
{
    return step == 1 || step == 17 || step == 19 || step == 20;
}

// Must stay in ascending order, since SkipTutorial takes the first entry that is not below the
// current step.
constexpr int32_t kSkipCheckpoints[] = {1, 17};

// Whether the focus is a live build card of the kind.
bool FramesCard(TavroEngine::Transform* focus, TrapType kind)
{
    if (!Live(focus))
        return false;
    // The focus can be some other object or a card for another kind, so both the component and its
    // trap index are checked.
    BuildCard* card = focus->get_gameObject()->GetComponent<BuildCard>();
    return Live(card) && card->get_TrapIndex() == int32_t(kind);
}

// Asks for the manager's instance before reading the static progress and drops that first result;
// keep the two calls in this order.
UserProgress* TutorialControllerProgress()
{
    UserDataManager::get_Instance();
    return pravik::NotNull(UserDataManager::get_Progress());
}
} // namespace

int32_t TutorialController::GetCurrentStep()
{
    if (currentStep == kUnread)
        currentStep = TutorialControllerProgress()->TutorialStep;
    return currentStep;
}

// Replaces the step in memory even when it is ahead of the saved one: at step 9 with 1 saved, it
// goes back to 1. Flags and overlays are left as they are.
void TutorialController::LoadStepFromProgress()
{
    currentStep = TutorialControllerProgress()->TutorialStep;
}

// Sets 0 rather than kUnread, so that the next GetCurrentStep does not go back to the progress.
// Nothing is saved here.
void TutorialController::ResetStep()
{
    currentStep = 0;
}

void TutorialController::ClearPermissions()
{
    // A pause still held by the previous step is given back first, or the
    // game would stay at speed 0 once the flag is gone.
    ResumeGame();
    restrictTrapSelection = false;
    allowSpells = false;
    allowCameraMove = false;
    pausedByTutorial = false;
}

void TutorialController::StartStep(int32_t step, TavroEngine::Transform* parent)
{
    // Called for its effect: it replaces the unread marker 21, against which step 1 would be
    // refused below.
    GetCurrentStep();
    // Makes repeated or early calls harmless: with step 4 current, only 5 gets through, and a
    // second call for 5 finds 5 current and returns.
    if (step != currentStep + 1)
        return;
    // Has to come before SetUpStep, which sets the new step's trap restriction.
    ClearPermissions();
    active = true;
    currentStep = step;
    // Keeps the table index step - 1 within 0 to 19.
    if (step >= kFirstStep && step <= kLastStep)
        SetUpStep(step, parent);
}

// Layout units are hundredths of a world unit, counted from the world point (-2.4, -1.35). The
// world origin gives 240 and 135, less half the hole's side of 42, so the result is Rect(219, 114,
// 42, 42). The centre is cut to whole units first.
Rect TutorialController::FocusHole(TavroEngine::Vector3 world)
{
    return Rect(std::trunc((world.x + 2.4f) * 100.0f) - 21.0f, std::trunc((world.y + 1.35f) * 100.0f) - 21.0f,
                42.0f, 42.0f);
}

// Needs currentStep to be set already, because the skip taken when no card can be framed picks its
// checkpoint from it. At step 13 that is 17.
void TutorialController::SetUpStep(int32_t step, TavroEngine::Transform* parent)
{
    const StepSetUp& setUp = kStepSetUps[step - 1];
    // The build menu left its card for the taught kind as the focus; without
    // one the player could not build and every touch would stay blocked: the
    // battle tutorial ends at its last checkpoint instead.
    if (setUp.shows == Shows::Focus && !FramesCard(focusTarget, TrapType(setUp.allowedTrap)))
    {
        TavroEngine::Debug::LogWarning(
            String::New("The tutorial found no build card to frame; it skips to the battle's start."));
        SkipTutorial();
        return;
    }
    // Comes after the focus check, so that a step that is skipped instead of shown leaves no
    // restriction of its own.
    if (setUp.allowedTrap >= 0)
    {
        restrictTrapSelection = true;
        allowedTrap = TrapType(setUp.allowedTrap);
    }
    switch (setUp.shows)
    {
    case Shows::Nothing:
        return;
    case Shows::Window:
        OpenWindow(step, TutorialKind::None, true, setUp.windowDelay);
        return;
    default:
        break;
    }

    auto* holes = pravik::New<RectList>();
    // The card's position is read once, here; the hole does not follow the card afterwards.
    if (setUp.shows == Shows::Focus)
        holes->Add(FocusHole(focusTarget->get_position()));
    const Vector2 offset =
        ScreenEdgeAnchor::GetOffset(int32_t(HorizontalAnchor::Right), int32_t(VerticalAnchor::Top));
    // Only the hole and the pointer's end at it move with the screen edge; the start stays near
    // the text. With an offset of 12 in x, step 6 moves its hole from 382 to 394 and the pointer's
    // end from 384 to 396, while the start stays at 260.
    const float ox = (setUp.holeShift & kShiftX) != 0 ? offset.x : 0.0f;
    const float oy = (setUp.holeShift & kShiftY) != 0 ? offset.y : 0.0f;
    for (int32_t i = 0; i < setUp.holeCount; ++i)
    {
        const Rect& hole = setUp.holes[i];
        holes->Add(Rect(hole.x + ox, hole.y + oy, hole.width, hole.height));
    }
    // The result can be null when the spotlight's prefab is missing; the text box below is still
    // made. Rows without holes, such as 8, 12 and 15, give an overlay that blocks touches
    // everywhere.
    spotlight = setUp.pointer
                    ? TutorialSpotlight::CreateWithPointer(holes, parent, true, setUp.pointerFrom.x,
                                                           setUp.pointerFrom.y, setUp.pointerTo.x + ox,
                                                           setUp.pointerTo.y + oy)
                    : TutorialSpotlight::Create(holes, parent, true);
    if (setUp.text != nullptr)
    {
        String* text = String::New(setUp.text);
        if (setUp.localised)
            text = TextLocalizer::Get(text);
        textBox = TutorialTextBox::Create(text, parent, setUp.textX, setUp.textY, setUp.textWidth);
    }
}

// Shared by numbered steps, which pass their step and no kind, and by Begin, which passes a kind
// and kUnread as a step outside 1 to 20. Without the prefab no window opens.
void TutorialController::OpenWindow(int32_t completionStep, TutorialKind kind, bool dim, float delay)
{
    TavroEngine::GameObject* prefab = GameUtil::LoadPrefab(kWindowPrefabPath, "tutorial's window");
    if (prefab == nullptr)
        return;
    TutorialWindow* window = pravik::NotNull(GameUtil::InstantiateAsChild<TutorialWindow>(prefab, nullptr));
    // Both values are set before the show, so that the window knows from the start what its
    // closing completes.
    window->completionStep = completionStep;
    window->kind = kind;
    // A window opens from hidden: a prefab stored shown would refuse the show.
    window->get_gameObject()->SetActive(false);
    window->ShowAnimated(dim, delay);
}

// Changes the progress in memory first and then has the manager save it; the step would not be in
// the saved data the other way round.
void TutorialController::SaveStep(int32_t step)
{
    TutorialControllerProgress()->TutorialStep = step;
    pravik::NotNull(UserDataManager::get_Instance())->Save();
}

// Destroys whole objects, so that the frames, pointer and blockers go with the spotlight. The
// pointers are cleared even if their objects were already gone, and a second call does nothing.
void TutorialController::RemoveOverlays()
{
    if (Live(spotlight))
        TavroEngine::Object::Destroy(spotlight->get_gameObject());
    spotlight = nullptr;
    if (Live(textBox))
        TavroEngine::Object::Destroy(textBox->get_gameObject());
    textBox = nullptr;
}

// Refuses a step that is not current, so callers can report actions without knowing where the
// tutorial stands. If there is no automatic successor, active stays false and currentStep keeps
// the finished step until StartStep is called for the next.
bool TutorialController::CompleteStep(int32_t step, TavroEngine::Transform* parent)
{
    if (step != currentStep)
        return false;
    active = false;
    if (IsCheckpoint(step))
        SaveStep(step);
    // Must come before AdvanceStep, which stores the next step's overlays in the same two
    // pointers; afterwards it would destroy the new ones.
    RemoveOverlays();
    ResumeGame();
    AdvanceStep(parent);
    return true;
}

// Finishing 2 to 9 starts 3 to 10, and finishing 11 to 16 starts 12 to 17. After 1, 10 and 17 to
// 19 the chain pauses until the game calls StartStep itself.
void TutorialController::AdvanceStep(TavroEngine::Transform* parent)
{
    if ((currentStep >= 2 && currentStep <= 9) || (currentStep >= 11 && currentStep <= 16))
        StartStep(currentStep + 1, parent);
}

// Leaves currentStep alone, so the numbered steps keep their place while the window of a kind is
// open.
void TutorialController::Begin(TutorialKind kind)
{
    if (!TutorialControllerProgress()->IsTutorialPending(int32_t(kind)))
        return;
    ClearPermissions();
    active = true;
    currentKind = kind;
    switch (kind)
    {
    case TutorialKind::UpgradeWindow:
    case TutorialKind::UpgradeLevel:
        OpenWindow(kUnread, kind, true, 0.0f);
        break;
    // The one kind whose window opens without the dimmer.
    case TutorialKind::BattleView:
        OpenWindow(kUnread, kind, false, 0.0f);
        break;
    default:
        break;
    }
}

// Accepts only the kind that Begin opened last. It also goes through AdvanceStep, so with a
// numbered step such as 12 current, closing the window starts 13.
bool TutorialController::FinishTutorial(TutorialKind kind, TavroEngine::Transform* parent)
{
    if (kind != currentKind)
        return false;
    active = false;
    TutorialControllerProgress()->MarkTutorialShown(int32_t(kind));
    pravik::NotNull(UserDataManager::get_Instance())->Save();
    RemoveOverlays();
    ResumeGame();
    AdvanceStep(parent);
    return true;
}

// The flag makes TutorialSpotlight ignore taps and the escape key while the popup is up. Either
// choice clears it: confirming through SkipTutorial, cancelling through CloseSkipDialog.
void TutorialController::ShowSkipDialog()
{
    skipDialogOpen = true;
    PopupSpawner::ShowChoice(String::New(kSkipTitle), nullptr, String::New(kSkipConfirm),
                             pravik::NewDelegate<System::Action, &TutorialController::SkipTutorial>(),
                             String::New(kSkipCancel),
                             pravik::NewDelegate<System::Action, &TutorialController::CloseSkipDialog>());
}

void TutorialController::CloseSkipDialog()
{
    skipDialogOpen = false;
}

void TutorialController::SkipTutorial()
{
    skipDialogOpen = false;
    active = false;
    // Moves up to the next checkpoint: at step 0 or 1 this gives 1, at step 5 it passes over 1 and
    // gives 17. At 18 no entry matches, so 18 itself is kept and saved.
    for (int32_t checkpoint : kSkipCheckpoints)
        if (checkpoint >= currentStep)
        {
            currentStep = checkpoint;
            break;
        }
    SaveStep(currentStep);
    RemoveOverlays();
    ResumeGame();
    active = false;
}

void TutorialController::PauseGame()
{
    pausedByTutorial = true;
    // Read before the speed is set to 0, since ResumeGame restores exactly this value: a game
    // running at 2 goes to 0 and back to 2.
    savedTimeScale = TavroEngine::Time::get_timeScale();
    TavroEngine::Time::set_timeScale(0.0f);
}

// Does nothing unless the tutorial holds the pause, so it can be called at the end of any step
// without disturbing a speed set by something else.
void TutorialController::ResumeGame()
{
    if (!pausedByTutorial)
        return;
    pausedByTutorial = false;
    TavroEngine::Time::set_timeScale(savedTimeScale);
}

// Touches the statics alone: overlays still in the scene are forgotten, not destroyed, and the
// engine's time scale is not changed.
void TutorialController::ResetState()
{
    focusTarget = nullptr;
    active = false;
    restrictTrapSelection = false;
    allowedTrap = TrapType::None;
    allowSpells = false;
    allowCameraMove = false;
    pausedByTutorial = false;
    savedTimeScale = 1.0f;
    currentStep = kUnread;
    currentKind = TutorialKind::None;
    spotlight = nullptr;
    textBox = nullptr;
    skipDialogOpen = false;
}

namespace
{
// The numbers are written out by hand and must match the values of TutorialKind.
const pravik::EnumValue kTutorialControllerKindNames[] = {
    {"UpgradeWindow", 0}, {"UpgradeLevel", 1}, {"BattleView", 2}, {"None", 3}};
pravik::FieldInfo kControllerFields[] = {
    PRAVIK_STATIC_FIELD(TutorialController, focusTarget, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(TutorialController, active, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, restrictTrapSelection, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, allowedTrap, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, allowSpells, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, allowCameraMove, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, pausedByTutorial, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, savedTimeScale, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, currentStep, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, currentKind, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, spotlight, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, textBox, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(TutorialController, skipDialogOpen, pravik::kFieldPrivate),
};
// Lists the public interface including the inline getters; private helpers such as SetUpStep and
// AdvanceStep are not in it.
pravik::MethodInfo kControllerMethods[] = {
    PRAVIK_METHOD(TutorialController, IsActive, kStaticMethod),
    PRAVIK_METHOD(TutorialController, IsSkipDialogOpen, kStaticMethod),
    PRAVIK_METHOD(TutorialController, IsTrapSelectionRestricted, kStaticMethod),
    PRAVIK_METHOD(TutorialController, GetAllowedTrap, kStaticMethod),
    PRAVIK_METHOD(TutorialController, AreSpellsAllowed, kStaticMethod),
    PRAVIK_METHOD(TutorialController, IsCameraMoveAllowed, kStaticMethod),
    PRAVIK_METHOD(TutorialController, GetCurrentStep, kStaticMethod),
    PRAVIK_METHOD(TutorialController, LoadStepFromProgress, kStaticMethod),
    PRAVIK_METHOD(TutorialController, ResetStep, kStaticMethod),
    PRAVIK_METHOD(TutorialController, StartStep, kStaticMethod),
    PRAVIK_METHOD(TutorialController, CompleteStep, kStaticMethod),
    PRAVIK_METHOD(TutorialController, Begin, kStaticMethod),
    PRAVIK_METHOD(TutorialController, FinishTutorial, kStaticMethod),
    PRAVIK_METHOD(TutorialController, ShowSkipDialog, kStaticMethod),
    PRAVIK_METHOD(TutorialController, CloseSkipDialog, kStaticMethod),
    PRAVIK_METHOD(TutorialController, SkipTutorial, kStaticMethod),
    PRAVIK_METHOD(TutorialController, PauseGame, kStaticMethod),
    PRAVIK_METHOD(TutorialController, ResumeGame, kStaticMethod),
    PRAVIK_METHOD(TutorialController, FocusHole, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(TutorialKind, {.image = kGameImage,
                                  .name = "TutorialKind",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kTutorialControllerKindNames});
// Abstract and sealed together describe a static class in managed metadata: it can be neither
// instantiated nor derived from.
PRAVIK_DEFINE_CLASS(TutorialController,
                    {.image = kGameImage,
                     .name = "TutorialController",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kControllerFields,
                     .methods = kControllerMethods});

} // namespace game
