/*
 * Turns touches on the game field into taps, drags, pinches, preview placement and held spell
 * casts. Update first checks that play is running, then reads the bound keys, lets ProcessTouches
 * sort the touches into flags and a zoom value, and acts on these by zooming, panning and letting
 * the pan run out. A field touch sets touchingField when it begins and then becomes a drag, a hold
 * or, on release, a tap; suppressTap keeps a drag or a finished hold from also counting as a tap.
 * Positions go through ScreenToBoard before a tile is looked up.
 */
#include "game/hud/TouchInput.h"
#include "game/plugins/Live.h"

#include <algorithm>

#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/RecordLookup.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HoldIndicator.h"
#include "game/hud/HudController.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/GameMetadata.h"
#include "game/spells/SpellState.h"
#include "game/spells/SpellTrap.h"
#include "game/text/TextLocalizer.h"
#include "game/tutorial/TutorialController.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Screen.h"

namespace game
{

using System::String;
using TavroEngine::Input;
using TavroEngine::Touch;
using TavroEngine::TouchPhase;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
Vector3 TouchInputAt(const Touch& touch)
{
    return Vector3(touch.get_position().x, touch.get_position().y, 0.0f);
}

float Distance(Vector2 a, Vector2 b)
{
    return (a - b).get_magnitude();
}
} // namespace

void TouchInput::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    debugSpawnId = kNoDebugSpawn;
    zoomBase = 1.0f;
    zoomMin = 0.75f;
    zoomMax = 1.3f;
    zoom = 1.0f;
    zoomSpring = 0.9f;
    panDamping = 0.9f;
    extraA = 1.0f;
    extraB = 1.0f;
}

void TouchInput::ReadBoundKeys()
{
    auto down = [](int32_t binding, int32_t slot)
    { return Input::GetKeyDownInt(PlayerOptions::GetBoundKey(binding, slot)); };
    if (down(kResetBinding, 0))
        ResetViewAndSelection();
    if (down(kPauseBinding, 0) || down(kPauseBinding, 1))
        flowManager->TogglePause();
    if (down(kPauseButtonBinding, 0) && Live(hud))
        hud->TogglePause();
    if (down(kRebuildBinding, 0))
        flowManager->RebuildLayout();
}

void TouchInput::Update()
{
    // These tests guard later steps too: ReadBoundKeys and OnTap use flowManager without a check
    // of their own.
    if (!Live(flowManager) || flowManager->IsOutOfLives() || flowManager->get_Paused() ||
        flowManager->get_StageEnded())
        return;
    // During a tutorial the bound keys are not read, and touches are dropped as well unless trap
    // selection is restricted or spells are allowed.
    const bool tutorial = TutorialController::IsActive();
    if (!tutorial)
        ReadBoundKeys();
    else if (!TutorialController::IsTrapSelectionRestricted() && !TutorialController::AreSpellsAllowed())
        return;
    if (IsRigBusy() || !Live(FieldManager::Instance))
        return;
    ProcessTouches();
    const bool viewLocked = tutorial && !TutorialController::IsCameraMoveAllowed();
    const float dt = TavroEngine::Time::get_unscaledDeltaTime();

    if (!viewLocked)
    {
        zoom = std::clamp(zoom, zoomMin, zoomBase + kZoomReach);
        // Past the base zoom the view springs back once no pinch is running: each frame removes a
        // share of the excess that grows with dt. The max stops a long frame from carrying the
        // zoom below zoomBase.
        if (zoom > zoomBase && !pinching)
            zoom = std::max(zoomBase, zoom + dt * ((zoom - zoomBase) * (1.0f - zoomSpring) * -kSpringRate));
        if (Live(cameraRig))
            cameraRig->SetZoom(zoom);
    }

    if (touchingField && Input::get_touchCount() > 0)
    {
        const Vector3 p = TouchInputAt(Input::GetTouch(0));
        const Vector2 b = ScreenToBoard(p);
        Tile* tile = FieldManager::Instance->GetTileAtPosition(b.x, b.y);
        bool step = dragging;
        if (!dragging)
        {
            if (Distance(b, ScreenToBoard(touchStart)) > kDragThreshold)
            {
                // Starting from the present point makes the first step zero, so the view does not
                // jump by the threshold distance.
                lastDragPos = p;
                dragging = true;
                suppressTap = true;
                step = true;
            }
            else
                HoldOnTile(tile);
        }
        if (step)
        {
            // Both points are converted with the same view, so the root and shake offsets cancel
            // out. A finger held still gives 0, so lifting it then leaves no drift.
            const Vector2 moved = ScreenToBoard(p) - ScreenToBoard(lastDragPos);
            panVelocity = Vector3(moved.x, moved.y, 0.0f);
            lastDragPos = p;
            CancelHold();
        }
    }
    else if (!touchingField)
        dragging = false;

    if (!viewLocked)
    {
        PanView(panVelocity.x, panVelocity.y);
        // With panDamping at 0.9 the drift loses 0.1 * kMomentumRate * dt of itself here. During a
        // drag the finger's next step replaces what is left.
        panVelocity = panVelocity - panVelocity * ((1.0f - panDamping) * kMomentumRate * dt);
    }
    // Updates return early while the rig moves and would leave the velocity as it was, so the old
    // drift would resume after the rig's move.
    if (IsRigBusy())
        panVelocity = Vector3(0.0f, 0.0f, 0.0f);
}

bool TouchInput::IsRigBusy()
{
    return Live(cameraRig) && cameraRig->get_IsMoving();
}

float TouchInput::ViewZoom()
{
    // The rig's zoom is 0 until it is set up on a board.
    return Live(cameraRig) && cameraRig->get_Zoom() > 0.0f ? cameraRig->get_Zoom() : zoom;
}

void TouchInput::PanView(float dx, float dy)
{
    if (Live(cameraRig))
    {
        cameraRig->Pan(dx, dy);
        return;
    }
    if ((dx == 0.0f && dy == 0.0f) || !Live(sceneCamera))
        return;
    TavroEngine::Transform* view = sceneCamera->get_transform();
    const Vector3 at = view->get_localPosition();
    // The camera moves against the finger so that the board follows it: a step of 0.5 to the right
    // lowers x by 0.5.
    view->set_localPosition(Vector3(at.x - dx, at.y - dy, at.z));
}

void TouchInput::ProcessTouches()
{
    pinching = false;
    const int32_t n = Input::get_touchCount();
    if (n == 1)
    {
        const Touch t = Input::GetTouch(0);
        if (DragPreview(t))
        {
            // The early return skips the assignment at the end of the method, so the count is
            // stored here.
            previousTouchCount = n;
            return;
        }
        switch (t.get_phase())
        {
        case TouchPhase::Began:
            // The order matters: a touch on the interface never reaches OnTouchBegan and so leaves
            // no marker. When OnTouchBegan returns true, touchingField is not set and this touch
            // can neither tap nor drag.
            if (!IsOverUi(TouchInputAt(t)) && !OnTouchBegan(TouchInputAt(t)))
            {
                touchingField = true;
                suppressTap = false;
                dragging = false;
                touchStart = TouchInputAt(t);
                lastDragPos = TouchInputAt(t);
            }
            break;
        // Only this phase taps. A cancelled touch falls to the default case, and touchingField is
        // cleared once no touch is left.
        case TouchPhase::Ended:
            if (touchingField)
                OnTap(TouchInputAt(t));
            touchingField = false;
            break;
        default:
            break;
        }
        // After a pinch the finger left over may be the other one, far from the last point;
        // starting afresh avoids a jump of the view.
        if (previousTouchCount > 1)
            lastDragPos = TouchInputAt(t);
    }
    else if (n >= 2)
    {
        const bool menuShown = Live(hud) && (hud->IsBuildMenuOpen() || hud->IsTrapPanelShown());
        if (!menuShown)
        {
            const Touch t0 = Input::GetTouch(0);
            const Touch t1 = Input::GetTouch(1);
            if (t0.get_phase() != TouchPhase::Began && t1.get_phase() != TouchPhase::Began &&
                !IsOverUi(TouchInputAt(t0)) && !IsOverUi(TouchInputAt(t1)))
            {
                // Finger distance before and after this frame's movement. Going from 200 to 260
                // pixels with a short screen side of 1080 adds 60 / 1080, about 0.056, times
                // kPinchGain to the zoom; the two minus signs cancel.
                const float before = Distance(t1.get_position() - t1.get_deltaPosition(),
                                              t0.get_position() - t0.get_deltaPosition());
                const float now = Distance(t0.get_position(), t1.get_position());
                const float side =
                    float(std::min(TavroEngine::Screen::get_width(), TavroEngine::Screen::get_height()));
                if (side > 0.0f)
                    zoom += (before - now) / side * -kPinchGain;
            }
            pinching = true;
            if (previousTouchCount <= 1 && t0.get_phase() == TouchPhase::Began)
                lastDragPos = TouchInputAt(t0);
        }
        // Drops leftover drift. Update can set a new one in the same frame if a field touch is
        // still running under the first finger.
        panVelocity = Vector3(0.0f, 0.0f, 0.0f);
    }
    else
    {
        touchingField = false;
        previewDrag = false;
        if (Live(hud))
            hud->CancelCardDrag();
    }
    previousTouchCount = n;
}

bool TouchInput::DragPreview(const Touch& t)
{
    if (!Live(hud))
        return false;
    const Vector3 p = TouchInputAt(t);
    const TouchPhase phase = t.get_phase();
    if (!previewDrag)
    {
        // While a kind is placed a finger on the board takes its preview; a
        // finger that pressed a bar card takes the card's kind once it
        // leaves the interface for the board.
        const bool onBoard = !IsOverUi(p);
        if (phase == TouchPhase::Began && onBoard && hud->IsPlacing() && hud->IsPreviewShown())
            hud->OnPreviewPressed();
        else if ((phase == TouchPhase::Moved || phase == TouchPhase::Stationary) && onBoard &&
                 hud->HasCardDrag())
            hud->StartCardDrag();
        else
        {
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
                hud->CancelCardDrag();
            return false;
        }
        // The HUD decides whether this drag places on release; if not, the touch goes on as an
        // ordinary one.
        previewDrag = hud->GetPlaceOnRelease();
        if (!previewDrag)
            return false;
        // From here the touch belongs to the preview: without touchingField, Update neither pans
        // nor counts a hold for it.
        touchingField = false;
        CancelHold();
    }
    const Vector2 b = ScreenToBoard(p);
    FieldManager* field = FieldManager::Instance;
    // This also runs on the release frame, so the preview is told the last tile before
    // OnPreviewReleased is called.
    hud->MovePreview(Live(field) ? field->GetTileAtPosition(b.x, b.y) : nullptr);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
    {
        previewDrag = false;
        hud->OnPreviewReleased();
    }
    return true;
}

Vector2 TouchInput::ScreenToBoard(Vector3 point)
{
    const float z = ViewZoom();
    if (z != 1.0f)
    {
        const float w = float(TavroEngine::Screen::get_width());
        const float h = float(TavroEngine::Screen::get_height());
        // Undoes a zoom about the screen centre: on a screen 1000 pixels wide at zoom 2, x = 700
        // becomes 500 + 200 / 2 = 600.
        point.x = w / 2.0f + (point.x - w / 2.0f) / z;
        point.y = h / 2.0f + (point.y - h / 2.0f) / z;
    }
    Vector2 q(point.x, point.y);
    if (Live(sceneCamera))
    {
        const Vector3 world = sceneCamera->ScreenToWorldPoint(point);
        q = Vector2(world.x, world.y);
    }
    if (Live(boardRoot))
    {
        const Vector3 root = boardRoot->get_transform()->get_localPosition();
        q = q + Vector2(root.x, root.y);
    }
    if (Live(cameraRig))
        q = q - cameraRig->shakeOffset;
    return q;
}

bool TouchInput::IsOverUi(Vector3 point)
{
    if (!Live(sceneCamera))
        return false;
    GameGlobals::EnsureConstructed();
    // The ray uses the raw screen point, without the zoom correction that ScreenToBoard makes.
    return TavroEngine::Physics::Raycast(sceneCamera->ScreenPointToRay(point), kUiRayLength,
                                         GameGlobals::uiLayerMask);
}

bool TouchInput::OnTouchBegan(Vector3 point)
{
    // The touched tile shows the touch.
    FieldManager* field = FieldManager::Instance;
    const Vector2 b = ScreenToBoard(point);
    if (Tile* tile = Live(field) ? field->GetTileAtPosition(b.x, b.y) : nullptr)
        DungeonDecorator::SpawnTouchMarker(tile->get_Position());
    return Live(hud) && hud->HideTooltip();
}

void TouchInput::OnTap(Vector3 point)
{
    // Lifting the finger while the indicator fills calls off the cast and is not a tap. The call
    // also clears the hold timer after a short touch.
    if (CancelHold())
        return;
    const Vector2 b = ScreenToBoard(point);
    FieldManager* field = FieldManager::Instance;
    Tile* tile = Live(field) ? field->GetTileAtPosition(b.x, b.y) : nullptr;
    if (suppressTap)
        return;
    if (debugSpawnId != kNoDebugSpawn && Live(field))
        field->SpawnObjectAt(debugSpawnId, 0, b.x, b.y);
    if (!Live(hud))
        return;
    if (hud->HandleTap(tile, b.x, b.y))
        return;
    // A unit, a structure or a hazard under the finger is selected rather
    // than the cell beneath it.
    if (hud->SelectBoardObjectAt(b.x, b.y))
        return;
    if (Live(tile) && Live(tile->trap))
    {
        if (!hud->CancelSelection())
            hud->OnOccupiedTileTap(tile);
        return;
    }
    // An open menu or panel uses up this tap; the build menu can open only when neither is
    // showing.
    if (hud->IsBuildMenuOpen())
        hud->CloseBuildMenu(true);
    else if (hud->IsTrapPanelShown())
        hud->HideTrapPanel();
    else if (Live(tile) && tile->CanHoldTrap())
        hud->OpenBuildMenu(tile, flowManager->get_Gold());
}

void TouchInput::HoldOnTile(Tile* tile)
{
    if (holding || suppressTap || pinching)
        return;
    if (Live(hud) && (hud->IsBuildMenuOpen() || hud->IsTrapPanelShown() || hud->IsPositioning()))
        return;
    holdTimer += TavroEngine::Time::get_unscaledDeltaTime();
    if (holdTimer < kHoldDelay)
        return;
    if (!CanCastSpellAt(tile))
    {
        // Besides stopping the tap, this makes the method return at its first test from now on, so
        // the check and its not-ready notice are not repeated each frame.
        suppressTap = true;
        return;
    }
    if (Input::get_touchCount() == 1 && Input::GetTouch(0).get_pressure() > kFirmPressure)
    {
        if (Live(HudController::Instance))
            HudController::Instance->CastSpell(tile);
        // Clearing the hold and the field touch keeps the same press from casting again or tapping
        // on release.
        CancelHold();
        touchingField = false;
        return;
    }
    ShowHoldIndicator(tile);
}

void TouchInput::ShowHoldIndicator(Tile* tile)
{
    // Both are read when the fill completes: the spell goes to this tile even if the finger has
    // crept to a neighbour without becoming a drag. The tile is not null here, since
    // CanCastSpellAt refuses that.
    holding = true;
    heldTile = tile;
    if (Live(holdIndicator))
    {
        holdIndicator->get_gameObject()->SetActive(true);
        holdIndicator->SetFillAmount(0.0f);
        TavroEngine::Transform* moved = holdIndicator->get_transform();
        moved->set_position(Vector3(tile->get_X(), tile->get_Y(), moved->get_position().z));
    }
    StartCoroutine(String::New(kHoldRoutine));
}

pravik::Routine TouchInput::HoldFill()
{
    float timer = 0.0f;
    while (timer <= kFillSeconds)
    {
        timer += TavroEngine::Time::get_unscaledDeltaTime();
        if (Live(holdIndicator))
            holdIndicator->SetFillAmount(timer / kFillSeconds);
        co_yield nullptr;
    }
    if (holding && Live(HudController::Instance))
        HudController::Instance->CastSpell(heldTile);
    // The finger may still be down: with the tap suppressed, the same press can neither tap on
    // release nor start another hold. The next field touch clears the flag.
    suppressTap = true;
    holding = false;
    holdTimer = 0.0f;
    if (Live(holdIndicator))
    {
        holdIndicator->SetFillAmount(0.0f);
        holdIndicator->get_gameObject()->SetActive(false);
    }
}

bool TouchInput::CancelHold()
{
    // Reset even when no indicator is up, so short waits do not add up over several touches.
    holdTimer = 0.0f;
    if (!holding)
        return false;
    holding = false;
    StopCoroutine(String::New(kHoldRoutine));
    if (Live(holdIndicator))
    {
        holdIndicator->SetFillAmount(0.0f);
        holdIndicator->get_gameObject()->SetActive(false);
    }
    return true;
}

bool TouchInput::CanCastSpellAt(Tile* tile)
{
    SpellState* cooldown = Live(flowManager) ? flowManager->get_SpellCooldown() : nullptr;
    if (!Live(tile) || cooldown == nullptr)
        return false;
    // More than a query, since a refusal here also shows a notice. With a cooldown of 20 and 5
    // remaining the share is 0.25, so the spell is not ready; a cooldown of 0 skips the division
    // and counts as ready.
    if (cooldown->cooldown > 0.0f && kReadyFill - cooldown->remaining / cooldown->cooldown < kReadyFill)
    {
        if (Live(hud))
            hud->ShowElement(TextLocalizer::Translate(String::New(HudController::kSpellNotReadyKey)), 1,
                             TavroEngine::Color::get_red());
        return false;
    }
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    const int32_t spell = unlocks != nullptr ? unlocks->get_SelectedSpell() : HudController::kNoSpell;
    // Without unlocks the spell is kNoSpell, which fails the range test, so no record is looked
    // up.
    SpellInfo* info = spell >= 0 && spell < HudController::kNoSpell ? FindSpellInfo(spell) : nullptr;
    if (info == nullptr)
        return false;
    // Types from 3 up accept any live tile, 1 and 2 leave the answer to SpellTrap, and the rest
    // need a walkable floor or rail tile that can hold a spell object.
    if (info->actionType >= 3)
        return true;
    if (info->actionType == 1 || info->actionType == 2)
        return SpellTrap::TryCastOnTile(spell, tile, true);
    return tile->CanHoldSpellObject() && (tile->type == Tile::kFloor || tile->type == Tile::kRail) &&
           tile->IsWalkable(false);
}

void TouchInput::ResetViewAndSelection()
{
    // Both zooms have to be reset: Update hands this one to the rig, so an old value here would
    // undo ResetZoom.
    zoom = zoomBase;
    panVelocity = Vector3(0.0f, 0.0f, 0.0f);
    if (Live(cameraRig))
        cameraRig->ResetZoom();
    if (Live(hud))
        hud->CancelSelection();
}

namespace
{
pravik::FieldInfo kTouchFields[] = {
    PRAVIK_FIELD(TouchInput, boardRoot, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchInput, sceneCamera, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchInput, flowManager, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchInput, hud, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchInput, cameraRig, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchInput, debugSpawnId, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchInput, holdTimer, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, holding, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, heldTile, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, holdIndicator, pravik::kFieldPublic),
    PRAVIK_FIELD(TouchInput, zoomBase, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, zoomMin, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, zoomMax, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, zoom, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, zoomSpring, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, panDamping, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, pinching, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, suppressTap, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, dragging, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, touchStart, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, lastDragPos, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, touchingField, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, panVelocity, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, extraA, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, extraB, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, previousTouchCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(TouchInput, previewDrag, pravik::kFieldPrivate),
};
// ReadBoundKeys, IsRigBusy, ViewZoom, PanView and DragPreview have no entry in this table.
pravik::MethodInfo kTouchMethods[] = {
    PRAVIK_CTOR(TouchInput, kPublicMethod),
    PRAVIK_METHOD(TouchInput, Update, kPrivateMethod),
    PRAVIK_METHOD(TouchInput, ProcessTouches, kPublicMethod),
    PRAVIK_METHOD(TouchInput, ScreenToBoard, kPublicMethod),
    PRAVIK_METHOD(TouchInput, IsOverUi, kPublicMethod),
    PRAVIK_METHOD(TouchInput, OnTouchBegan, kPublicMethod),
    PRAVIK_METHOD(TouchInput, OnTap, kPublicMethod),
    PRAVIK_METHOD(TouchInput, HoldOnTile, kPublicMethod),
    PRAVIK_METHOD(TouchInput, ShowHoldIndicator, kPublicMethod),
    PRAVIK_METHOD(TouchInput, CancelHold, kPublicMethod),
    PRAVIK_METHOD(TouchInput, HoldFill, kPrivateMethod),
    PRAVIK_METHOD(TouchInput, CanCastSpellAt, kPublicMethod),
    PRAVIK_METHOD(TouchInput, ResetViewAndSelection, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TouchInput, {.image = kGameImage,
                                 .name = "TouchInput",
                                 .fields = kTouchFields,
                                 .methods = kTouchMethods});

} // namespace game
