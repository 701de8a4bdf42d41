/*
 * Offers the trap kinds that may stand on one board tile as a ring of cards and turns a click on a
 * card into a build order. Open filters the load-out through CollectKinds, lays out the cards and
 * starts the animations; OnCardClicked then builds at once or, for a kind that needs a facing,
 * goes through ShowDirectionArrows and Place. The fields tile, offeredKinds and PendingKind carry
 * the choice from call to call, and the card at index i shows entry i of offeredKinds. Close only
 * starts the shrinking and fading, and CloseAfterDelay switches the object off later, so an
 * opening has to stop that routine first.
 */
#include "game/battle/hud/BuildMenu.h"

#include <algorithm>
#include <cmath>

#include "game/battle/board/Tile.h"
#include "game/battle/hud/BuildCard.h"
#include "game/battle/hud/FieldCamera.h"
#include "game/battle/hud/TrapPanel.h"
#include "game/battle/player/UserDataManager.h"
#include "game/battle/player/UserUnlocks.h"
#include "game/battle/traps/Trap.h"
#include "game/battle/windows/SpriteFader.h"
#include "game/battle/windows/TutorialController.h"
#include "game/data/DataRepository.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/data/board/FieldManager.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/flow/HudController.h"
#include "game/menus/TrapActionButton.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Transform.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Boxing.h"

namespace game
{

using System::String;
using TavroEngine::Time;
using TavroEngine::Vector3;
template <typename T> using List = System::Collections::Generic::List<T>;

namespace
{
// The sine over a quarter turn rises fast and ends flat, which gives ScaleTo and FadeSprite their
// ease-out.
constexpr float kHalfPi = 1.57079632679f;
constexpr float kDegrees = 0.017453292f;

// Which kinds stand on open floor (true) and which on walls and traps
// (false); kinds 14 to 17 have no entry and are never offered.
constexpr std::pair<int32_t, bool> kFloorKinds[] = {
    {0, true},   {1, false}, {2, true},   {3, false},  {4, true},  {5, false},  {6, false},
    {7, true},   {8, false}, {9, false},  {10, true},  {11, true}, {12, false}, {13, false},
    {18, false}, {19, true}, {20, false}, {21, false}, {22, true}, {23, false},
};

// Tutorial steps the menu takes part in.
constexpr int32_t kOpenSteps[] = {14, 11};
// Each of these steps is paired with the trap kind whose card gets the tutorial's focus: kind 8 in
// step 12, kind 0 in step 15. ScaleTo looks for that card when a scale has finished.
constexpr int32_t kCardStepA = 12, kCardStepAKind = 8;
constexpr int32_t kCardStepB = 15, kCardStepBKind = 0;

// The direction a trap faces when its only open side is this one.
constexpr int32_t kFacingForOpenSide[] = {1, 3, 0, 2};

// Asks the engine whether the object counts as existing instead of comparing the pointer with
// null.
bool Live(TavroEngine::Object* object)
{
    return TavroEngine::Object::op_Implicit(object);
}

// Packs the parameters of a routine started by name into the one array it receives. ScaleTo and
// FadeSprite unpack the slots in this order and unbox both numbers as float, so the two ends must
// change together.
pravik::Array<pravik::Object*>* Arguments(pravik::Object* target, float value, float seconds)
{
    auto* arguments = pravik::Array<pravik::Object*>::New(3);
    arguments->Data()[0] = target;
    arguments->Data()[1] = pravik::Box(value);
    arguments->Data()[2] = pravik::Box(seconds);
    return arguments;
}

void SetUniformScale(TavroEngine::Transform* transform, float s)
{
    transform->set_localScale(Vector3(s, s, s));
}
} // namespace

// The two lists and FloorKinds are used elsewhere without a null test, so they have to be made
// here.
void BuildMenu::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    Depth = 1.0f;
    CardScale = 1.5f;
    PendingKind = kNoTrap;
    offeredKinds = pravik::New<List<int32_t>>();
    cards = pravik::New<List<BuildCard*>>();
    FloorKinds = pravik::New<System::Collections::Generic::Dictionary<int32_t, bool>>();
    for (auto [kind, floor] : kFloorKinds)
        FloorKinds->Add(kind, floor);
}

// Without the ring child or its renderer ringMaterial is not set, and UpdateScreenPosition then
// leaves out the shader values.
void BuildMenu::Awake()
{
    TavroEngine::Transform* ring = get_transform()->Find(String::New(kRingChild));
    if (Live(ring))
        if (auto* renderer = ring->GetComponent<TavroEngine::Renderer>(); Live(renderer))
            ringMaterial = renderer->get_material();
}

// Falls back to 1 without a HUD or a camera rig, so that what is multiplied by it keeps its size.
float BuildMenu::CameraZoom()
{
    HudController* hud = HudController::Instance;
    if (Live(hud) && Live(hud->cameraRig))
        return hud->cameraRig->get_Zoom();
    return 1.0f;
}

// Angles run clockwise from straight up, since x takes the sine and y the cosine. With four cards
// the step is 90 and the start 45, so index 0 lies at 45 + 3 * 90 = 315 degrees, the upper left at
// about (-0.48, 0.48), and index 3 at 45 degrees, the upper right. The count must be above 0
// because the step divides by it; LayOutRing makes no call for an empty list.
TavroEngine::Vector3 BuildMenu::RingPosition(int32_t index, int32_t count)
{
    const float radius = count < 4 ? 0.56f : count <= 7 ? 0.68f : 0.8f;
    const float step = 360.0f / float(count);
    // An odd count puts its last card straight up and an even one puts it at the right, except
    // that four cards sit on the diagonals.
    const float start = count == 4 ? 45.0f : count % 2 == 1 ? 0.0f : 90.0f;
    // The last card takes the start angle.
    const float angle = (start + step * float(count - 1 - index)) * kDegrees;
    return Vector3(radius * std::sin(angle), radius * std::cos(angle), 0.0f);
}

// A kind passes when the locks are off, when it has no condition or when the condition is met. An
// unmet condition still passes on the very stage it names, so the trap can be used while that
// stage is played.
bool BuildMenu::PassesProgression(pravik::Object* condition)
{
    GameGlobals::EnsureConstructed();
    auto* unlock = static_cast<UnlockCondition*>(condition);
    if (!GameGlobals::progressionLocks || unlock == nullptr || unlock->IsMet())
        return true;
    StageInfo* stage = UserDataManager::get_CurrentStage();
    return stage != nullptr && unlock->stage != nullptr &&
           String::CompareOrdinal(unlock->stage, stage->uniqueID) == 0;
}

// Returns a new list, empty rather than null when nothing fits. The load-out's order carries
// through to the ring, with an added barricade at the end.
List<int32_t>* BuildMenu::CollectKinds(Tile* on)
{
    auto* kept = pravik::New<List<int32_t>>();
    FieldManager* board = FieldManager::Instance;
    if (on == nullptr || !Live(board))
        return kept;
    const int32_t row = on->get_Row(), col = on->get_Col();
    bool noSideWalkable = false, noNeighbourWalkable = false;
    board->GetNeighbourEnclosure(row, col, noSideWalkable, noNeighbourWalkable);
    const bool openGroundNear = board->HasOpenGroundNeighbour(row, col);

    auto* candidates = pravik::New<List<int32_t>>();
    // The result is dropped on purpose: the call makes sure the manager exists before its unlocks
    // are read.
    UserDataManager::get_Instance();
    if (UserUnlocks* unlocks = UserDataManager::get_Unlocks())
        if (UserUnlocks::Loadout* loadout = unlocks->GetLoadout())
            for (TrapType kind : *loadout)
                candidates->Add(int32_t(kind));
    GameFlowManager* flow = GameFlowManager::s_Instance;
    // Free barricades are offered even when the load-out has none; the Contains test keeps the
    // kind from getting two cards.
    if (!candidates->Contains(kBarricade) && Live(flow) && flow->get_FreeBarricadeCount() > 0)
        candidates->Add(kBarricade);

    // A standing trap makes its tile count as class 1 whatever the tile's own type, so a trap on
    // open floor is offered the kinds that go on walls and traps, not the floor kinds.
    const int32_t tileClass = Live(on->trap) ? 1 : on->type;
    // Only bare floor is asked whether it may be blocked. Remove changes nothing when the
    // barricade is not among the candidates.
    if (tileClass == 0 && !board->CanBlockCell(row, col))
        candidates->Remove(kBarricade);
    if (tileClass != 0 && tileClass != 1)
        return kept;
    for (int32_t kind : *candidates)
    {
        bool floor = false;
        if (!FloorKinds->TryGetValue(kind, &floor))
            continue;
        // A load-out kind the game data lacks is never offered.
        TrapInfo* info = nullptr;
        if (!DataRepository::GetTrapTable()->TryGetValue(TrapType(kind), &info) || info == nullptr ||
            !PassesProgression(info->unlockCondition))
            continue;
        // Bare floor takes the floor kinds alone. Class 1 takes the others, and only with a
        // walkable neighbour; a kind with a direction also needs a walkable side, and one with
        // position input needs open ground nearby. With noSideWalkable set but noNeighbourWalkable
        // clear, a directional kind is dropped while one without either need stays.
        if (tileClass == 0 ? !floor
                           : floor || noNeighbourWalkable || (info->direction && noSideWalkable) ||
                                 (info->positionInput && !openGroundNear))
            continue;
        kept->Add(kind);
    }
    return kept;
}

// When nothing can be offered it returns before the tutorial, the game speed or any animation is
// touched.
void BuildMenu::Open(Tile* on, int32_t gold)
{
    if (on == nullptr)
        return;
    const float zoom = CameraZoom();
    if (Live(fader))
        fader->get_transform()->set_localScale(Vector3(zoom, zoom, 0.0f));
    tile = on;
    List<int32_t>* kinds = CollectKinds(on);
    if (kinds->get_Count() == 0)
        return;
    offeredKinds->Clear();
    for (int32_t kind : *kinds)
        offeredKinds->Add(kind);
    // The tutorial's steps of opening the menu count only once it opens.
    for (int32_t step : kOpenSteps)
        TutorialController::CompleteStep(step);

    // Mode 3 set here is answered by mode 4 in Close when that is called with restoreSpeed.
    if (GameFlowManager* flow = GameFlowManager::s_Instance; Live(flow))
        flow->SetSpeedMode(3, 1.0f);
    // Comes after the speed change, so that the toggle is refreshed against the new mode.
    if (HudController* hud = HudController::Instance; Live(hud))
        hud->RefreshSpeedToggle();
    // A close still running from a moment ago must not hide this opening,
    // nor shrink and fade what this opening grows.
    StopCoroutine(String::New(kCloseAfterDelayRoutine));
    StopCoroutine(String::New(kScaleToRoutine));
    StopCoroutine(String::New(kFadeSpriteRoutine));
    // This also makes IsOpen true, without which the RefreshPrices call further down would return
    // at once.
    get_gameObject()->SetActive(true);
    if (Live(anchor))
        anchor->set_localPosition(Vector3(on->get_X(), on->get_Y(), Depth));

    // The cards form a pool that grows but does not shrink. If an earlier opening made six and
    // four are offered now, none is made and two stay switched off.
    while (Live(cardPrefab) && cards->get_Count() < offeredKinds->get_Count())
    {
        auto* made = static_cast<TavroEngine::GameObject*>(TavroEngine::Object::Instantiate(cardPrefab));
        BuildCard* card = made->GetComponent<BuildCard>();
        // The parent is set before the position, so that the zero is relative to cardRoot.
        made->get_transform()->set_parent(cardRoot);
        made->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        card->SetOwner(HudController::Instance);
        cards->Add(card);
    }
    HideArrows();
    // Switches off the whole pool so that cards left from a larger ring do not show; LayOutRing
    // turns on the ones needed now.
    for (BuildCard* card : *cards)
        card->get_gameObject()->SetActive(false);
    LayOutRing();
    // An earlier Close may have left cardRoot at any scale between 1 and 0, so PopIn grows it
    // again from 0.
    if (Live(cardRoot))
        StartCoroutine(PopIn(cardRoot));

    // The option may still be active from an earlier opening, so a tile without a trap has to
    // switch it off.
    if (Live(sellOption))
    {
        if (Live(on->trap))
        {
            sellOption->get_gameObject()->SetActive(true);
            sellOption->Setup(int32_t(on->trap->kind), -1, nullptr, on->trap);
            sellOption->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
            StartScale(sellOption, CardScale, 0.3f);
        }
        else
            sellOption->get_gameObject()->SetActive(false);
    }
    StartFade(ringSprite, 1.0f, 0.1f);
    if (Live(fader))
        fader->FadeTo(1.0f, 0.3f);
    StartFade(backdrop, 0.6f, 0.3f);
    // Has to follow LayOutRing, because only active cards get their price refreshed and they need
    // their new kind first.
    RefreshPrices(gold);
    if (HudController* hud = HudController::Instance; Live(hud) && Live(hud->cameraRig))
        hud->cameraRig->FocusOn(on->get_X(), on->get_Y());
    GameGlobals::PlaySfx(String::New(kMenuSound));
}

// Handles the offered kinds that have a card, which can be fewer than offered when there is no
// prefab to make more from. The spacing still uses the full count n, so each card keeps the angle
// of its index.
void BuildMenu::LayOutRing()
{
    const int32_t n = offeredKinds->get_Count();
    for (int32_t i = std::min(n, cards->get_Count()) - 1; i >= 0; --i)
    {
        BuildCard* card = cards->get_Item(i);
        card->get_transform()->set_localPosition(RingPosition(i, n));
        card->get_gameObject()->SetActive(true);
        card->SetTrap(offeredKinds->get_Item(i));
        card->set_BuildTile(tile);
        StartScale(card, CardScale, 0.3f);
    }
}

// Switches the arrows off at once, without animation, so that those of an earlier pick do not show
// over a new tile.
void BuildMenu::HideArrows()
{
    if (directionArrows != nullptr)
        for (TavroEngine::GameObject* arrow : *directionArrows)
            if (Live(arrow))
                arrow->SetActive(false);
}

// Starts the routine by name so that Open can stop it by the same name. Each call packs its own
// argument array, so scales running side by side do not share parameters.
void BuildMenu::StartScale(TavroEngine::Component* target, float scale, float seconds)
{
    if (!Live(target))
        return;
    StartCoroutine(String::New(kScaleToRoutine), Arguments(target, scale, seconds));
}

// Like StartScale, goes by name so that Open can cancel a fade still running from a close.
void BuildMenu::StartFade(px2dBaseSprite* sprite, float alpha, float seconds)
{
    if (Live(sprite))
        StartCoroutine(String::New(kFadeSpriteRoutine), Arguments(sprite, alpha, seconds));
}

// Called while the menu is closed it does nothing. Inactive cards are skipped because they hold
// kinds from an earlier opening.
void BuildMenu::RefreshPrices(int32_t gold)
{
    if (!IsOpen())
        return;
    for (BuildCard* card : *cards)
        if (card->get_gameObject()->get_activeSelf())
            card->RefreshPrice(gold);
}

// The index is a place in the ring, not a trap kind; offeredKinds translates it.
void BuildMenu::OnCardClicked(int32_t index)
{
    if (index < 0 || index >= offeredKinds->get_Count() || tile == nullptr)
        return;
    const int32_t kind = offeredKinds->get_Item(index);
    // An entry of kNoTrap works as a cancel card and closes without building.
    if (kind == kNoTrap)
    {
        Close(true);
        return;
    }
    GameFlowManager* flow = GameFlowManager::s_Instance;
    // Too little gold leaves the menu open and unchanged. A price of 100 passes with exactly 100
    // gold and is refused with 99.
    if (!Live(flow) || flow->get_Gold() < DataRepository::GetTrapPrice(TrapType(kind)))
        return;
    TrapInfo* info = DataRepository::GetTrapInfo(TrapType(kind));
    if (info != nullptr && info->direction)
    {
        // The kind is kept in a field because the order is given later, from Place, once the
        // facing is known.
        PendingKind = kind;
        ShowDirectionArrows();
        return;
    }
    // A kind without a direction is built with facing 0.
    flow->BuildTrap(tile->get_Row(), tile->get_Col(), kind, 0);
    Close(true);
}

// Goes straight to the arrows for a kind chosen elsewhere, without a ring of cards.
void BuildMenu::OpenDirectionPicker(Tile* on, int32_t kind)
{
    if (on == nullptr)
        return;
    // Both fields must be set before ShowDirectionArrows, which reads the tile and may call Place
    // at once.
    tile = on;
    PendingKind = kind;
    StopCoroutine(String::New(kCloseAfterDelayRoutine));
    get_gameObject()->SetActive(true);
    if (Live(anchor))
        anchor->set_localPosition(Vector3(on->get_X(), on->get_Y(), Depth));
    HideArrows();
    ShowDirectionArrows();
    // Moves the menu now, so that the arrows do not show at the previous tile's spot until the
    // next update.
    UpdateScreenPosition();
}

// Shrinks the cards to nothing but leaves them active; the next Open switches them off. The index
// test covers a pool smaller than the offer.
void BuildMenu::HideCards()
{
    for (int32_t i = offeredKinds->get_Count() - 1; i >= 0; --i)
        if (i < cards->get_Count())
            StartScale(cards->get_Item(i), 0.0f, 0.15f);
    if (Live(sellOption) && sellOption->get_gameObject()->get_activeSelf())
        StartScale(sellOption, 0.0f, 0.15f);
}

// Lets the player choose a facing, or builds straight away when only one is possible. Needs tile
// and PendingKind to be set.
void BuildMenu::ShowDirectionArrows()
{
    HideCards();
    if (Live(arrowRoot))
        StartCoroutine(PopIn(arrowRoot));
    const int32_t row = tile->get_Row(), col = tile->get_Col();
    // A set bit marks a side as closed. Without a board the mask is 0, so all four sides count as
    // open.
    const int32_t walls =
        Live(FieldManager::Instance) ? FieldManager::Instance->GetNeighbourMask(row, col) : 0;
    int32_t openSides = 0, onlyOpen = -1;
    for (int32_t side = 0; side < 4; ++side)
        if ((walls & (1 << side)) == 0)
        {
            ++openSides;
            onlyOpen = side;
        }
    // With a single open side there is nothing to choose. A mask of 13 (binary 1101) leaves only
    // side 1 clear, so the trap is built with facing 3. This applies to walkable tiles as well.
    if (openSides == 1)
    {
        Place(kFacingForOpenSide[onlyOpen]);
        return;
    }
    if (directionArrows == nullptr)
        return;
    // A walkable tile shows every arrow; another tile shows those toward its open sides. A mask of
    // 5 there closes sides 0 and 2 and leaves arrows 1 and 3.
    for (int32_t side = 0; side < 4 && side < int32_t(directionArrows->Length()); ++side)
        if (TavroEngine::GameObject* arrow = directionArrows->Data()[side]; Live(arrow))
            arrow->SetActive(tile->walkable || (walls & (1 << side)) == 0);
}

// Both ways to a facing end here, the single open side and a clicked arrow. The menu closes even
// if no order could be given.
void BuildMenu::Place(int32_t direction)
{
    if (GameFlowManager* flow = GameFlowManager::s_Instance; Live(flow) && tile != nullptr)
        flow->BuildTrap(tile->get_Row(), tile->get_Col(), PendingKind, direction);
    Close(true);
}

// Adds the click sound for a facing picked by hand; the automatic pick goes to Place directly and
// makes none.
void BuildMenu::PlaceWithDirection(int32_t direction)
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    Place(direction);
}

// The object stays active, and IsOpen stays true, until CloseAfterDelay has run out. With
// restoreSpeed false the speed mode is left to the caller.
void BuildMenu::Close(bool restoreSpeed)
{
    if (Live(cardRoot))
        StartScale(cardRoot, 0.0f, 0.15f);
    HideCards();
    if (Live(arrowRoot))
        StartScale(arrowRoot, 0.0f, 0.15f);
    StartFade(ringSprite, 0.0f, 0.1f);
    StartFade(backdrop, 0.0f, 0.3f);
    if (Live(fader))
        fader->FadeTo(0.0f, 0.1f);
    StartCoroutine(String::New(kCloseAfterDelayRoutine));
    if (restoreSpeed)
        if (GameFlowManager* flow = GameFlowManager::s_Instance; Live(flow))
            flow->SetSpeedMode(4, 1.0f);
    GameGlobals::PlaySfx(String::New(kMenuSound));
}

void BuildMenu::OnSellClicked()
{
    if (tile == nullptr || !Live(tile->trap))
        return;
    if (HudController* hud = HudController::Instance; Live(hud))
    {
        // The panel gets the trap first because the arguments of OnTrapAction do not name it. The
        // -1 is the same value Open hands to the sell option's Setup.
        if (Live(hud->trapPanel))
            hud->trapPanel->SetTrap(tile->trap);
        hud->OnTrapAction(-1, nullptr);
    }
    Close(true);
}

// Turns the tile's board position into one relative to the camera: a tile at x 5 with the camera
// at 3 and a zoom of 2 gives 4. Without a tile the menu stays where it is.
void BuildMenu::UpdateScreenPosition()
{
    if (tile != nullptr)
    {
        HudController* hud = HudController::Instance;
        Vector3 eye(0.0f, 0.0f, 0.0f);
        if (Live(hud) && Live(hud->cameraRig) && Live(hud->cameraRig->view))
            eye = hud->cameraRig->view->get_localPosition();
        const float zoom = CameraZoom();
        get_transform()->set_localPosition(
            Vector3(zoom * (tile->get_X() - eye.x), zoom * (tile->get_Y() - eye.y), Depth));
    }
    // Read after the move above, so the shader's ring stays centred on the menu. The radius
    // follows cardRoot's scale, 0.6 at rest and 0.3 at half size, which makes the ring grow and
    // shrink with the cards.
    if (Live(ringMaterial))
    {
        const Vector3 at = get_transform()->get_localPosition();
        ringMaterial->SetFloat(String::New(kCentreXProperty), at.x);
        ringMaterial->SetFloat(String::New(kCentreYProperty), at.y);
        ringMaterial->SetFloat(String::New(kRadiusProperty),
                               (Live(cardRoot) ? cardRoot->get_localScale().x : 1.0f) * 0.6f);
    }
}

// Grows the target from nothing to slightly over its size and then sets it to 1. Unscaled time
// keeps the animation at its pace whatever the game speed.
pravik::Routine BuildMenu::PopIn(TavroEngine::Transform* target)
{
    SetUniformScale(target, 0.0f);
    float t = 0.0f, s = 0.0f;
    for (;;)
    {
        // The clamp makes t land exactly on 0.2, so even one very long frame ends at the full
        // overshoot of about 1.03. Halfway, at 0.1, the scale is about 0.73.
        t = TavroEngine::Mathf::Clamp(t + Time::get_unscaledDeltaTime(), 0.0f, 0.2f);
        s = std::sin(t / 0.2f * 1.57f) * 1.03f;
        SetUniformScale(target, s);
        co_yield nullptr;
        if (t >= 0.2f)
            break;
    }
    // A short settle at the overshoot, then the rest size.
    while (s >= 1.0f)
    {
        // Here s is only a countdown and is not applied, so the target keeps its overshoot. Going
        // from 1.03 to below 1 takes 0.03 / 40 = 0.00075 seconds, in practice a single frame.
        s -= 40.0f * Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    SetUniformScale(target, 1.0f);
}

// Eases from the present scale to the wanted one: from 0 to 1.5, half the time gives about 1.06.
// The duration must be above 0 because t is divided by it; callers here pass 0.15 or 0.3.
pravik::Routine BuildMenu::ScaleTo(pravik::Array<pravik::Object*>* arguments)
{
    auto* target = static_cast<TavroEngine::Component*>(arguments->Data()[0]);
    const float scale = pravik::Unbox<float>(arguments->Data()[1]);
    const float seconds = pravik::Unbox<float>(arguments->Data()[2]);
    TavroEngine::Transform* transform = target->get_transform();
    // Starting from the current scale avoids a jump when a shrink takes over from an unfinished
    // growth. Only x is read, so the scale is taken to be uniform.
    const float s0 = transform->get_localScale().x;
    for (float t = 0.0f; t <= seconds; t += Time::get_unscaledDeltaTime())
    {
        SetUniformScale(transform, s0 - (s0 - scale) * std::sin(t / seconds * kHalfPi));
        co_yield nullptr;
    }
    // The loop stops at the first frame past the end, short of the exact value, so the target is
    // set here.
    SetUniformScale(transform, scale);

    // Read before the CompleteStep calls below, which may move the tutorial on; the search needs
    // the step as it was.
    const int32_t step = TutorialController::GetCurrentStep();
    for (BuildCard* card : *cards)
        if ((step == kCardStepA && card->get_TrapIndex() == kCardStepAKind) ||
            (step == kCardStepB && card->get_TrapIndex() == kCardStepBKind))
        {
            TutorialController::focusTarget = card->get_transform();
            break;
        }
    TutorialController::CompleteStep(kCardStepA);
    TutorialController::CompleteStep(kCardStepB);
}

pravik::Routine BuildMenu::FadeSprite(pravik::Array<pravik::Object*>* arguments)
{
    auto* sprite = static_cast<px2dBaseSprite*>(arguments->Data()[0]);
    const float alpha = pravik::Unbox<float>(arguments->Data()[1]);
    const float seconds = pravik::Unbox<float>(arguments->Data()[2]);
    auto show = [sprite](float a)
    {
        // The colour is read afresh each time, so a tint changed during the fade is kept and only
        // the alpha is replaced.
        TavroEngine::Color colour = sprite->GetColor();
        colour.a = a;
        sprite->SetColor(colour);
    };
    const float a0 = sprite->GetColor().a;
    for (float t = 0.0f; t <= seconds; t += Time::get_unscaledDeltaTime())
    {
        show(a0 - (a0 - alpha) * std::sin(t / seconds * kHalfPi));
        co_yield nullptr;
    }
    show(alpha);
}

// Waits in unscaled time so that the shrink and fade can show, then switches the menu off.
pravik::Routine BuildMenu::CloseAfterDelay()
{
    for (float waited = 0.0f; waited < kCloseDelay; waited += Time::get_unscaledDeltaTime())
        co_yield nullptr;
    get_gameObject()->SetActive(false);
    // Undoes the shrinking only after the object is off, so the full size does not flash up at the
    // end of a close.
    for (TavroEngine::Transform* each : {anchor, cardRoot, arrowRoot})
        if (Live(each))
            SetUniformScale(each, 1.0f);
}

namespace
{
pravik::FieldInfo kBuildMenuFields[] = {
    PRAVIK_FIELD(BuildMenu, directionArrows, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, anchor, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, cardPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, arrowRoot, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, cardRoot, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, backdrop, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, ringSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, fader, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, Depth, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, sellOption, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, offeredKinds, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildMenu, cards, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildMenu, tile, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildMenu, FloorKinds, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, CardScale, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildMenu, ringMaterial, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildMenu, PendingKind, pravik::kFieldPublic),
};
pravik::MethodInfo kBuildMenuMethods[] = {
    PRAVIK_CTOR(BuildMenu, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, IsOpen, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, Open, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OpenDirectionPicker, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, Close, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, RefreshPrices, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnCardClicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, PlaceWithDirection, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnSellClicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnCard0Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnCard1Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnCard2Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnCard3Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnCard4Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnCard5Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnDirection0Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnDirection1Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnDirection2Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, OnDirection3Clicked, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, Awake, kPrivateMethod),
    PRAVIK_METHOD(BuildMenu, Update, kPrivateMethod),
    PRAVIK_METHOD(BuildMenu, UpdateScreenPosition, kPublicMethod),
    PRAVIK_METHOD(BuildMenu, PopIn, kPrivateMethod),
    PRAVIK_METHOD(BuildMenu, ScaleTo, kPrivateMethod),
    PRAVIK_METHOD(BuildMenu, FadeSprite, kPrivateMethod),
    PRAVIK_METHOD(BuildMenu, CloseAfterDelay, kPrivateMethod),
};
} // namespace

// Ties the two tables above to the class under its runtime name.
PRAVIK_DEFINE_CLASS(BuildMenu, {.image = kGameImage,
                                .name = "BuildMenu",
                                .fields = kBuildMenuFields,
                                .methods = kBuildMenuMethods});

} // namespace game
