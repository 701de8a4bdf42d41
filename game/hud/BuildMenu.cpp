/*
 * Runs the ring of cards that offers traps for a tile: it works out which kinds the tile can take,
 * shows one priced card for each, and hands the chosen kind to GameFlowManager::BuildTrap. Open
 * collects the kinds, copies them to offeredKinds, lays out the cards and starts the eases; Update
 * steps those eases and hides the menu some time after Close. A clicked card builds at once, or
 * goes through the direction arrows and Place. Several records (collectedFrom, laidOutFrom, the
 * eases' known scales, laidOutCount) hold what was last read or written, so that a reopening can
 * skip work. Code that changes such a thing by another path must keep its record true.
 */
#include "game/hud/BuildMenu.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/BuildCard.h"
#include "game/hud/HudController.h"
#include "game/hud/TrapActionButton.h"
#include "game/hud/TrapPanel.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/traps/Trap.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/SpriteFader.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Boxing.h"

namespace game
{

using System::String;
using System::Collections::Generic::List;
using TavroEngine::Time;
using TavroEngine::Vector3;

namespace
{
// Pi / 180, for RingPosition, whose angles are worked out in degrees: 45 degrees becomes about
// 0.785 radians.
constexpr float kBuildMenuDegrees = 0.017453292f;

// Which kinds stand on open floor (true) and which on walls and traps
// (false); kinds 14 to 17 have no entry and are never offered.
constexpr std::pair<int32_t, bool> kFloorKinds[] = {
    {0, true},   {1, false}, {2, true},   {3, false},  {4, true},  {5, false},  {6, false},
    {7, true},   {8, false}, {9, false},  {10, true},  {11, true}, {12, false}, {13, false},
    {18, false}, {19, true}, {20, false}, {21, false}, {22, true}, {23, false},
};

// Tutorial steps the menu takes part in.
constexpr int32_t kOpenSteps[] = {14, 11};
// OnScaleDone pairs these: during step 12 the tutorial's focus goes to the card showing kind 8,
// during step 15 to the one showing kind 0.
constexpr int32_t kCardStepA = 12, kCardStepAKind = 8;
constexpr int32_t kCardStepB = 15, kCardStepBKind = 0;

// The direction a trap faces when its only open side is this one.
constexpr int32_t kFacingForOpenSide[] = {1, 3, 0, 2};

void SetUniformScale(TavroEngine::Transform* transform, float s)
{
    // All three axes take one value, which is why the eases can later read x alone and treat it as
    // the whole scale.
    transform->set_localScale(Vector3(s, s, s));
}

// A name the menu passes on each opening, made once (statics are traced).
String* Named(String*& kept, const char* text)
{
    // The text counts only on a slot's first call; later calls return the kept string whatever
    // text they pass, so a slot must belong to a single name.
    if (kept == nullptr)
        kept = String::New(text);
    return kept;
}
// Open and Close share this slot; the next one belongs to PlaceWithDirection.
String* g_MenuSound = nullptr;
String* g_ClickSound = nullptr;

// The pop-in: a rise to 1.03 over 0.2 s, then a settle of 40 a second
// from the overshoot before the rest size.
constexpr float kPopInSeconds = 0.2f;
// The rise multiplies its sine by this, so its last step, where the sine is about 1, leaves the
// scale at about 1.03.
constexpr float kPopInPeak = 1.03f;
constexpr float kPopInSettleRate = 40.0f;

// Whether the globals' class constructor has run through (or there is
// none): from then on GameGlobals::EnsureConstructed returns at once.
bool GlobalsConstructed()
{
    // The acquire order keeps later reads of the globals from moving ahead of this check. A caller
    // may skip EnsureConstructed only after a true from here.
    pravik::ClassInfo* klass = pravik::ClassOf<GameGlobals>();
    return !klass->decl.staticConstructor || klass->staticState.load(std::memory_order_acquire) == 2;
}
} // namespace

// Writes to the one target of the running ease: the transform if there is one, otherwise the
// sprite's alpha. A target that is no longer live is passed over, so its ease runs out its time
// without touching anything.
void MenuEase::Write(float value)
{
    if (scaled != nullptr)
    {
        if (Live(scaled))
        {
            // Skipping the write needs every part of this test. Without soleScaler someone else
            // may have moved the scale, and without knownUniform only x is known to match, so y
            // and z could still differ from the value.
            if (soleScaler && knownUniform && knownFor == scaled && knownScale == value)
                return;
            SetUniformScale(scaled, value);
            knownFor = scaled;
            knownScale = value;
            knownUniform = true;
        }
        return;
    }
    if (Live(faded))
    {
        // The colour is read afresh for each write, so that only the alpha changes and a tint set
        // meanwhile survives the fade.
        TavroEngine::Color colour = faded->GetColor();
        colour.a = value;
        faded->SetColor(colour);
    }
}

// Replaces whatever the ease was doing, a pop-in included, since phase is overwritten. One of
// transform and sprite is expected to be null, because Write picks its target by that. Nothing is
// written until the next Step.
void MenuEase::Begin(TavroEngine::Transform* transform, px2dBaseSprite* sprite, float start, float end,
                     float length)
{
    scaled = transform;
    faded = sprite;
    from = start;
    to = end;
    seconds = length;
    elapsed = 0.0f;
    phase = kEasing;
}

// Starts from where the target stands now, so a close in the middle of an opening shrinks from the
// size reached and does not jump.
void MenuEase::Scale(TavroEngine::Transform* transform, float scale, float length)
{
    // The kept scale replaces a read of the transform only for a sole scaler that is still on the
    // same target; in any other case the transform is asked again.
    if (!soleScaler || knownFor != transform)
    {
        knownFor = transform;
        knownScale = transform->get_localScale().x;
        // Just x was read, so the first Write after this must go through even if its value equals
        // knownScale.
        knownUniform = false;
    }
    Begin(transform, nullptr, knownScale, scale, length);
}

// Reads the sprite straight away, so the caller has to pass a live one, as StartFade does. A fade
// that replaces another carries on from the alpha reached.
void MenuEase::Fade(px2dBaseSprite* sprite, float alpha, float length)
{
    Begin(nullptr, sprite, sprite->GetColor().a, alpha, length);
}

// Scales from near zero past the rest size and back to 1. It leaves to and seconds as they were,
// because the rising and settling phases work from the constants alone.
void MenuEase::PopIn(TavroEngine::Transform* transform, float frameStep)
{
    scaled = transform;
    faded = nullptr;
    phase = kRising;
    // The rise takes its first step in the frame it starts, from 0: the
    // step's write is the only one.
    elapsed = TavroEngine::Mathf::Clamp(frameStep, 0.0f, kPopInSeconds);
    // A first frame of 0.1 s gives the sine of 0.785, about 0.707, times 1.03, so about 0.73. A
    // frame of 0.2 s or longer is clamped and starts at the peak.
    from = Sine(elapsed / kPopInSeconds * 1.57f) * kPopInPeak;
    Write(from);
}

// Moves the ease on by dt and returns true while it has more to do. False means either that it
// ended in this call or that it was idle already, so a caller that wants the moment of ending has
// to look at the state before the call.
bool MenuEase::Step(float dt)
{
    switch (phase)
    {
    case kEasing:
        elapsed += dt;
        if (elapsed <= seconds)
        {
            // The sine makes the change quick at first and slow at the end. Going from 0 to 1.5
            // over 0.3 s, the value after 0.15 s is already about 1.06. At exactly the full time
            // this branch still runs, and the end value itself is written one step later.
            Write(from - (from - to) * Sine(elapsed / seconds * kHalfPi));
            return true;
        }
        Write(to);
        phase = kIdle;
        return false;
    case kRising:
        // The step that reaches the full 0.2 s writes the peak and still returns true; the step
        // after it falls through to the settling phase.
        if (elapsed < kPopInSeconds)
        {
            elapsed = TavroEngine::Mathf::Clamp(elapsed + dt, 0.0f, kPopInSeconds);
            from = Sine(elapsed / kPopInSeconds * 1.57f) * kPopInPeak;
            Write(from);
            return true;
        }
        phase = kSettling;
        [[fallthrough]];
    case kSettling:
        if (from >= 1.0f)
        {
            // This counts down without writing, so the transform stays at the peak meanwhile. At
            // 60 frames a second one step takes about 0.67 off, from 1.03 to 0.36, and the next
            // step writes 1. Because knownScale holds only written values, an ease that cuts in
            // here still starts from the true scale.
            from -= kPopInSettleRate * dt;
            return true;
        }
        Write(1.0f);
        phase = kIdle;
        return false;
    default:
        return false;
    }
}

// The scale a card was last known to stand at. Cards below sharedCount stand at sharedScale and
// their entries in known may be out of date, so the shared group must be tested first. The caller
// must have set driven and made known long enough.
float CardRingEase::KnownScale(int32_t card)
{
    if (card < sharedCount)
        return sharedScale;
    float& kept = known->Data()[card];
    // NaN marks a card whose scale has not been read yet; its transform is asked once and the
    // answer kept.
    if (std::isnan(kept))
        kept = driven->get_Item(card)->get_localScale().x;
    return kept;
}

// Starts one ease that takes the first cards of the list to a scale, learning a transform's scale
// only where it is not known. If all those cards stand at the same scale they share one start
// value; otherwise each gets its own in starts. The number of cards is cut to the length of the
// list.
void CardRingEase::ScaleLearning(List<TavroEngine::Transform*>* transforms, int32_t cards, float scale,
                                 float length)
{
    // What is known of another list's cards is nothing.
    const int32_t made = transforms->get_Count();
    if (knownOf != transforms || known == nullptr || int32_t(known->Length()) < made)
    {
        // Growing keeps what was learned of the same list: going from four cards to six copies
        // four entries and marks the two new ones as unread.
        pravik::Array<float>* grown = pravik::Array<float>::New(uint32_t(made));
        for (int32_t i = 0; i < made; ++i)
            grown->Data()[i] = knownOf == transforms && known != nullptr && i < int32_t(known->Length())
                                   ? known->Data()[i]
                                   : std::numeric_limits<float>::quiet_NaN();
        if (knownOf != transforms)
            sharedCount = 0;
        // The shared count was dropped above only for a different list. For the same list it stays
        // true, since the new array changes no card's scale.
        known = grown;
        knownOf = transforms;
    }
    driven = transforms;
    count = std::min(cards, made);
    to = scale;
    seconds = length;
    elapsed = 0.0f;
    phase = count > 0 ? MenuEase::kEasing : MenuEase::kIdle;
    // Quick path: every card to be moved is already in the shared group, so no scale has to be
    // looked up. With six sharing and four wanted, cards 4 and 5 are given their own entries
    // before the group shrinks, because sharedScale will change with the next write and no longer
    // speak for them.
    if (count <= sharedCount)
    {
        // The cards left out keep the shared scale as their own.
        for (int32_t i = count; i < sharedCount; ++i)
            known->Data()[i] = sharedScale;
        sharedCount = count;
        sharedStart = true;
        from = sharedScale;
        return;
    }
    // Here count is greater than sharedCount, so there is at least one card and index 0 is in
    // range.
    const float first = KnownScale(0);
    sharedStart = true;
    // Cards below sharedCount match card 0 by definition, so the comparison starts after them and
    // stops at the first card that differs.
    for (int32_t i = sharedCount; i < count && sharedStart; ++i)
        sharedStart = KnownScale(i) == first;
    if (sharedStart)
    {
        sharedCount = count;
        sharedScale = first;
        from = first;
        return;
    }
    // Cards standing at different scales each start from their own.
    if (starts == nullptr || int32_t(starts->Length()) < count)
        starts = pravik::Array<float>::New(uint32_t(known->Length()));
    // The order of these steps matters: KnownScale answers from sharedScale until sharedCount is
    // cleared, so the starts are copied first, then the shared scale is spread into the cards' own
    // entries, and only then is the group dissolved.
    for (int32_t i = 0; i < count; ++i)
        starts->Data()[i] = KnownScale(i);
    for (int32_t i = 0; i < sharedCount; ++i)
        known->Data()[i] = sharedScale;
    sharedCount = 0;
}

// The start value of one card. The starts array is filled only when the cards did not agree, so it
// may be read only while sharedStart is false.
float CardRingEase::From(int32_t card)
{
    return sharedStart ? from : starts->Data()[card];
}

// Writes one step to all driven cards with a single sine. The raw array is read up to count, which
// ScaleLearning cut to the list's length. Step calls it only while easing, so count is at least 1.
void CardRingEase::Write(bool atEnd)
{
    // Each card's value is the one an ease of its own would write.
    TavroEngine::Transform** cards = driven->_items->Data();
    // At the end the target value is written as it is, free of rounding, and the sine is not
    // needed.
    const float s = atEnd ? 0.0f : Sine(elapsed / seconds * kHalfPi);
    if (sharedStart)
    {
        const float value = atEnd ? to : from - (from - to) * s;
        for (int32_t i = 0; i < count; ++i)
            if (Live(cards[i]))
                SetUniformScale(cards[i], value);
        sharedScale = value;
        return;
    }
    // With separate starts, the cards draw together as the sine grows: heading for 1.5, one from 0
    // and one from 1 stand at 0.75 and 1.25 when it is 0.5.
    const float* start = starts->Data();
    float* kept = known->Data();
    for (int32_t i = 0; i < count; ++i)
    {
        const float value = atEnd ? to : start[i] - (start[i] - to) * s;
        if (Live(cards[i]))
        {
            SetUniformScale(cards[i], value);
            kept[i] = value;
        }
    }
    if (atEnd)
    {
        // Every card now stands at the end scale.
        sharedStart = true;
        // The cards become a shared group again, so the next ScaleLearning for as many cards or
        // fewer takes the quick path.
        from = to;
        sharedCount = count;
        sharedScale = to;
    }
}

// Keeps the same contract as MenuEase::Step, but knows only the timed ease; there is no pop-in
// here.
bool CardRingEase::Step(float dt)
{
    if (phase != MenuEase::kEasing)
        return false;
    elapsed += dt;
    if (elapsed <= seconds)
    {
        Write(false);
        return true;
    }
    Write(true);
    phase = MenuEase::kIdle;
    return false;
}

void BuildMenu::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    Depth = 1.0f;
    CardScale = 1.5f;
    PendingKind = kNoTrap;
    // No real count equals -1, so the first layout computes the ring positions and asks each card
    // whether it is active.
    ringCount = -1;
    laidOutCount = -1;
    laidOutCards = -1;
    offeredKinds = pravik::New<List<int32_t>>();
    collectedKinds = pravik::New<List<int32_t>>();
    collectedInfos = pravik::New<List<TrapInfo*>>();
    offeredInfos = pravik::New<List<TrapInfo*>>();
    cards = pravik::New<List<BuildCard*>>();
    cardObjects = pravik::New<List<TavroEngine::GameObject*>>();
    cardTransforms = pravik::New<List<TavroEngine::Transform*>>();
    cardScales = pravik::New<CardRingEase>();
    // Only the menu scales its card ring and its arrows (FinishClose tells
    // the eases what it writes).
    cardRootEase = pravik::New<MenuEase>();
    cardRootEase->soleScaler = true;
    arrowRootEase = pravik::New<MenuEase>();
    arrowRootEase->soleScaler = true;
    // The sell ease and the two fades are left without soleScaler, so the sell ease reads its
    // transform at each start.
    sellEase = pravik::New<MenuEase>();
    ringFade = pravik::New<MenuEase>();
    backdropFade = pravik::New<MenuEase>();
    FloorKinds = pravik::New<System::Collections::Generic::Dictionary<int32_t, bool>>();
    for (auto [kind, floor] : kFloorKinds)
        FloorKinds->Add(kind, floor);
}

// Without the child or its renderer ringMaterial stays as it was, and UpdateScreenPosition skips
// the material when it is not live.
void BuildMenu::Awake()
{
    TavroEngine::Transform* ring = get_transform()->Find(String::New(kRingChild));
    if (Live(ring))
        if (auto* renderer = ring->GetComponent<TavroEngine::Renderer>(); Live(renderer))
            ringMaterial = renderer->get_material();
}

// Falls back to 1 without a live HUD or camera rig, which leaves positions and the fader unscaled.
float BuildMenu::CameraZoom()
{
    HudController* hud = HudController::Instance;
    if (Live(hud) && Live(hud->cameraRig))
        return hud->cameraRig->get_Zoom();
    return 1.0f;
}

// Spreads count cards evenly on a circle, clockwise from the top as the angle grows, since x takes
// the sine and y the cosine. For four cards the radius is 0.68, the step 90 and the start 45
// degrees: index 3 lands at (0.48, 0.48) and index 0, at 315 degrees, at (-0.48, 0.48). The count
// must be above 0, as it divides the circle.
TavroEngine::Vector3 BuildMenu::RingPosition(int32_t index, int32_t count)
{
    const float radius = count < 4 ? 0.56f : count <= 7 ? 0.68f : 0.8f;
    const float step = 360.0f / float(count);
    // An odd count puts the last card at the top and an even one puts it at the right, except
    // four, which take the corners.
    const float start = count == 4 ? 45.0f : count % 2 == 1 ? 0.0f : 90.0f;
    // The last card takes the start angle.
    const float angle = (start + step * float(count - 1 - index)) * kBuildMenuDegrees;
    return Vector3(radius * std::sin(angle), radius * std::cos(angle), 0.0f);
}

// A condition passes when locks are off, when it is null, or when it is met. An unmet one still
// passes on the very stage it names, so the kind can be used there before it is unlocked
// elsewhere. The cast is unchecked: the object must be an UnlockCondition or null.
bool BuildMenu::PassesProgression(pravik::Object* condition)
{
    auto* unlock = static_cast<UnlockCondition*>(condition);
    if (!GameGlobals::progressionLocks || unlock == nullptr || unlock->IsMet())
        return true;
    StageInfo* stage = UserDataManager::get_CurrentStage();
    return stage != nullptr && unlock->stage != nullptr &&
           String::CompareOrdinal(unlock->stage, stage->uniqueID) == 0;
}

// Collects into a fresh list and notes no inputs, so collectedFrom and the lists of the current
// opening stay untouched.
List<int32_t>* BuildMenu::CollectKinds(Tile* on)
{
    auto* kept = pravik::New<List<int32_t>>();
    CollectKindsInto(kept, nullptr, on);
    return kept;
}

// Packs the table into two words so that IsFloorKind needs no lookup for kinds 0 to 31. The
// pointer shows a replaced table and the version a changed one. A null table leaves the old bits,
// which is harmless because IsFloorKind tests for null first.
void BuildMenu::RefreshFloorBits()
{
    // The table is read as bits, made again whenever it is replaced or changed.
    if (FloorKinds != nullptr && (floorBitsOf != FloorKinds || floorBitsVersion != FloorKinds->m_Version))
    {
        floorBitsOf = FloorKinds;
        floorBitsVersion = FloorKinds->m_Version;
        uint32_t listed = 0, onFloor = 0;
        // The table's entry {2, true} sets bit 2 in both words, while {1, false} sets bit 1 in the
        // listed word only. A kind without an entry sets neither, which keeps it apart from one
        // listed as false.
        for (int32_t each = 0; each < 32; ++each)
            if (bool standsOnFloor = false; FloorKinds->TryGetValue(each, &standsOnFloor))
            {
                listed |= 1u << each;
                onFloor |= standsOnFloor ? 1u << each : 0u;
            }
        floorListedBits = int32_t(listed);
        floorStandBits = int32_t(onFloor);
    }
}

// The result says whether the kind is listed at all, and floor says where it stands.
// RefreshFloorBits must have run since the table last changed.
bool BuildMenu::IsFloorKind(int32_t kind, bool& floor)
{
    // The bits are those of the table as RefreshFloorBits last saw it.
    if (FloorKinds == nullptr)
        return false;
    // Such kinds go to the table itself, because shifting a 32-bit value by a negative amount or
    // by 32 and more is undefined.
    if (kind < 0 || kind >= 32)
        return FloorKinds->TryGetValue(kind, &floor);
    const uint32_t bit = 1u << kind;
    floor = (uint32_t(floorStandBits) & bit) != 0;
    return (uint32_t(floorListedBits) & bit) != 0;
}

// Fills kept with the kinds the tile can take and, if given, keptInfos with their records at the
// same indices. When read is passed, each input that shaped the result is noted in it, and
// CollectionStillHolds later compares them. A null tile or a board that is not live gives an empty
// result that is not kept for reuse.
void BuildMenu::CollectKindsInto(List<int32_t>* kept, List<TrapInfo*>* keptInfos, Tile* on,
                                 CollectionInputs* read)
{
    // Valid only once the collection has run through: one that throws
    // leaves nothing to reuse.
    if (read != nullptr)
    {
        read->valid = false;
        read->offered = false;
        read->globalsConstructed = false;
    }
    kept->Clear();
    if (keptInfos != nullptr)
        keptInfos->Clear();
    FieldManager* board = FieldManager::Instance;
    if (on == nullptr || !Live(board))
        return;
    const int32_t row = on->get_Row(), col = on->get_Col();

    // The candidates are the load-out, then the barricade while free ones
    // remain and the load-out lacks it; open floor the barricade would close
    // off loses the first barricade among them.
    UserDataManager::get_Instance();
    UserUnlocks::Loadout* loadout = nullptr;
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    if (unlocks != nullptr)
        loadout = unlocks->GetLoadout();
    // The load-out's own barricade and the free one exclude each other, so the free one is added
    // only where the load-out would not bring it anyway.
    const bool barricadeInLoadout = loadout != nullptr && loadout->Contains(TrapType(kBarricade));
    GameFlowManager* flow = GameFlowManager::Instance;
    if (!Live(flow))
        flow = nullptr;
    const bool freeBarricade = !barricadeInLoadout && flow != nullptr && flow->get_FreeBarricadeCount() > 0;
    Trap* trap = Live(on->trap) ? on->trap : nullptr;
    // Class 0 takes floor kinds and class 1 wall and trap kinds. A live trap makes the tile class
    // 1 whatever its type is.
    const int32_t tileClass = trap != nullptr ? 1 : on->type;
    // Whether the barricade would close the routes off depends on the whole
    // board: a collection that asks is not kept.
    const bool asksToBlock = tileClass == 0 && (barricadeInLoadout || freeBarricade);
    // The short circuit matters: the board is asked only when a barricade is really among the
    // candidates for open floor.
    const bool dropBarricade = asksToBlock && !board->CanBlockCell(row, col);
    if (read != nullptr)
    {
        read->tile = on;
        read->trap = trap;
        read->tileType = on->type;
        read->row = row;
        read->col = col;
        read->board = board;
        read->loadout = loadout;
        // A pointer alone would miss a list edited in place, and a version alone would miss a list
        // swapped for another, so both are noted.
        read->loadoutVersion = loadout != nullptr ? loadout->_version : 0;
        read->unlocks = unlocks;
        read->plainLoadout = unlocks != nullptr ? unlocks->loadout : nullptr;
        read->limitedLoadout = unlocks != nullptr ? unlocks->limitedLoadout : nullptr;
        read->modes = unlocks != nullptr ? unlocks->ActiveModes : nullptr;
        read->modesVersion =
            unlocks != nullptr && unlocks->ActiveModes != nullptr ? unlocks->ActiveModes->m_Version : 0;
        read->flow = flow;
        read->freeBarricades = flow != nullptr ? flow->get_FreeBarricadeCount() : 0;
        read->candidates = 0;
        read->neighbourhood = false;
    }
    if (tileClass != 0 && tileClass != 1)
    {
        // Other classes are offered nothing. That empty result may be reused too, as everything it
        // depends on has been noted by now.
        if (read != nullptr && !asksToBlock)
            read->valid = true;
        return;
    }
    // Has to come before progressionLocks is read below, here and in PassesProgression, so that
    // the static holds its constructed value.
    GameGlobals::EnsureConstructed();
    if (read != nullptr)
        read->globalsConstructed = GlobalsConstructed();

    // Nothing the candidates' checks do changes the floor table.
    RefreshFloorBits();
    if (read != nullptr)
    {
        read->locks = GameGlobals::progressionLocks;
        read->floorTable = FloorKinds;
        read->floorVersion = FloorKinds != nullptr ? FloorKinds->m_Version : 0;
        DataRepository* data = DataRepository::Instance;
        read->table = data != nullptr ? data->traps : nullptr;
        read->tableVersion = data != nullptr && data->traps != nullptr ? data->traps->m_Version : 0;
        // Floor kinds are not tested against the neighbours, so for class 0 a changed neighbour
        // need not undo the collection.
        if (tileClass == 1)
            ReadNeighbourhood(*read, board, row, col);
    }
    // What the neighbours allow is looked at only for a kind that asks.
    int32_t enclosure = -1; // bit 0: no side walkable, bit 1: no neighbour walkable
    int32_t openGroundNear = -1;
    decltype(DataRepository::GetTrapTable()) table = nullptr;
    int32_t candidate = 0;
    // Puts one kind through the tests in turn, leaving at the first it fails: listed in the floor
    // table, has a record, passes progression, suits the tile class, and for class 1 suits the
    // neighbours. The slot number counts candidates and not kept kinds, so a refused candidate
    // still has its inputs noted.
    auto consider = [&](int32_t kind)
    {
        const int32_t slot = candidate++;
        const bool noted = read != nullptr && slot < CollectionInputs::kMostCandidates;
        if (noted)
        {
            // Cleared first, so that a candidate that leaves early is seen later as having no
            // record, and is not compared with what an earlier collection left in the slot.
            read->infos[slot] = nullptr;
            read->conditions[slot] = nullptr;
            read->traits[slot] = CollectionInputs::kUnread;
        }
        bool floor = false;
        if (!IsFloorKind(kind, floor))
            return;
        // A load-out kind the game data lacks is never offered.
        if (table == nullptr)
            table = DataRepository::GetTrapTable();
        TrapInfo* info = nullptr;
        if (!table->TryGetValue(TrapType(kind), &info))
            info = nullptr;
        if (noted)
        {
            read->traits[slot] = 0;
            read->infos[slot] = info;
        }
        if (info == nullptr)
            return;
        // Noted even when it fails, because a condition met later has to make this collection
        // stale.
        const bool passes = PassesProgression(info->unlockCondition);
        if (noted)
        {
            read->conditions[slot] = info->unlockCondition;
            read->directions[slot] = info->direction;
            read->positionInputs[slot] = info->positionInput;
            read->traits[slot] = uint8_t((info->direction ? CollectionInputs::kDirection : 0) |
                                         (info->positionInput ? CollectionInputs::kPositionInput : 0) |
                                         (passes ? CollectionInputs::kPasses : 0));
        }
        if (!passes)
            return;
        auto keep = [&]
        {
            kept->Add(kind);
            if (keptInfos != nullptr)
                keptInfos->Add(info);
        };
        if (tileClass == 0)
        {
            if (floor)
                keep();
            return;
        }
        if (floor)
            return;
        if (enclosure < 0)
        {
            bool noSideWalkable = false, noNeighbourWalkable = false;
            board->GetNeighbourEnclosure(row, col, noSideWalkable, noNeighbourWalkable);
            enclosure = (noSideWalkable ? 1 : 0) | (noNeighbourWalkable ? 2 : 0);
        }
        // An enclosure of 1 means no side is walkable but some neighbour is: a kind without a
        // direction is kept and one with a direction refused. With bit 1 set nothing passes.
        if ((enclosure & 2) != 0 || (info->direction && (enclosure & 1) != 0))
            return;
        if (info->positionInput)
        {
            if (openGroundNear < 0)
                openGroundNear = board->HasOpenGroundNeighbour(row, col) ? 1 : 0;
            if (openGroundNear == 0)
                return;
        }
        keep();
    };
    bool barricadeDropped = false;
    if (loadout != nullptr)
        for (TrapType each : *loadout)
        {
            const int32_t kind = int32_t(each);
            if (kind == kBarricade && dropBarricade && !barricadeDropped)
            {
                // The flag limits this to the first barricade entry; a further one would go
                // through consider like any other kind.
                barricadeDropped = true;
                continue;
            }
            consider(kind);
        }
    if (freeBarricade && !dropBarricade)
        consider(kBarricade);
    // Kept only if every candidate had a slot. Exactly kMostCandidates still fits, since slots
    // count from 0.
    if (read != nullptr && !asksToBlock && candidate <= CollectionInputs::kMostCandidates)
    {
        read->candidates = candidate;
        // Read last: looking the records up may have loaded them.
        read->recordWrites = TrapRecordWrites::s_Writes;
        read->tileWrites = TileTraitWrites::s_Writes;
        read->valid = true;
    }
}

namespace
{
// The eight neighbours the neighbour rules look at.
constexpr int32_t kNearSteps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// The row's list of the grid, where GetTile would take it from (null off the grid).
List<Tile*>* GridLine(FieldManager* board, int32_t row)
{
    List<List<Tile*>*>* grid = board->grid;
    // For a tile in row 0 the line above is row -1 and gives null here, which is noted as a line
    // with version 0.
    if (grid == nullptr || row < 0 || row >= board->rows || row >= grid->get_Count())
        return nullptr;
    return grid->get_Item(row);
}
} // namespace

// Notes what the neighbour tests can depend on: the shape of the grid, the three row lists around
// the tile, and the traits of the eight tiles next to it.
void BuildMenu::ReadNeighbourhood(CollectionInputs& read, FieldManager* board, int32_t row, int32_t col)
{
    read.neighbourhood = true;
    read.grid = board->grid;
    read.gridVersion = board->grid != nullptr ? board->grid->_version : 0;
    read.rows = board->rows;
    read.columns = board->columns;
    for (int32_t i = 0; i < 3; ++i)
    {
        // Indices 0, 1 and 2 stand for the row before the tile's, its own and the one after.
        List<Tile*>* line = GridLine(board, row - 1 + i);
        read.lines[i] = line;
        read.lineVersions[i] = line != nullptr ? line->_version : 0;
    }
    for (int32_t i = 0; i < 8; ++i)
    {
        // The steps give the four sides first, then the four corners. Where there is no tile, only
        // the null is stored; the other traits in the slot keep old values that are not compared.
        Tile* near = board->GetTile(row + kNearSteps[i][0], col + kNearSteps[i][1]);
        CollectionInputs::Near& kept = read.near[i];
        kept.tile = near;
        if (near != nullptr)
        {
            kept.walkable = near->walkable;
            kept.isPit = near->isPit;
            kept.hasGate = near->hasGate;
            kept.type = near->type;
        }
    }
}

// The opening's and close's checks and steps that are called from one or
// two places are built into their callers (always_inline): in a reopening
// that finds everything standing, a call costs about as much as its checks.
[[gnu::always_inline]] inline bool BuildMenu::NeighbourhoodStillHolds(CollectionInputs& read,
                                                                      FieldManager* board)
{
    // The same grid, rows and sizes give GetTile the same neighbours.
    List<List<Tile*>*>* grid = board->grid;
    // The version is read through the current grid only after the pointers have matched, and a
    // null grid is let through without one.
    if (read.grid != grid || (grid != nullptr && grid->_version != read.gridVersion) ||
        read.rows != board->rows || read.columns != board->columns)
        return false;
    // The three lines about the tile, each in line rather than by a loop.
    auto lineHolds = [&read](int32_t i)
    {
        // The row pointers can be reused from the record because an unchanged grid version means
        // the grid still holds the same lists.
        auto* line = static_cast<List<Tile*>*>(read.lines[i]);
        return line == nullptr || line->_version == read.lineVersions[i];
    };
    if (!lineHolds(0) || !lineHolds(1) || !lineHolds(2))
        return false;
    // No tile's traits written at all, or each neighbour's as it was read.
    if (TileTraitWrites::s_Writes == read.tileWrites)
        return true;
    // The counter moves for any tile, near or far. If it has moved, the neighbours are compared
    // one by one, so a write at the other end of the board does not cost a new collection.
    for (const CollectionInputs::Near& kept : read.near)
        if (Tile* near = kept.tile;
            near != nullptr && (near->walkable != kept.walkable || near->isPit != kept.isPit ||
                                near->hasGate != kept.hasGate || near->type != kept.type))
            return false;
    // All neighbours matched, so the counter is brought up to date and the next check can stop at
    // it. If it went from 10 to 11 for a distant tile, 11 is what counts as unchanged from now on.
    read.tileWrites = TileTraitWrites::s_Writes;
    return true;
}

// Tells whether collecting for this tile again would find the same kinds. A needless false costs
// one more collection, while a wrong true would offer the wrong kinds, so an input added to
// CollectKindsInto has to be noted there and compared here as well.
[[gnu::always_inline]] inline bool BuildMenu::CollectionStillHolds(CollectionInputs& read, Tile* on)
{
    if (!read.valid || on == nullptr || read.tile != on || on->row != read.row || on->col != read.col ||
        on->type != read.tileType)
        return false;
    FieldManager* board = FieldManager::Instance;
    if (board != read.board || !Live(board))
        return false;
    // A trap that is no longer live counts as none, just as in the collection; otherwise the two
    // could disagree about the tile's class.
    if ((Live(on->trap) ? on->trap : nullptr) != read.trap)
        return false;
    // Made as a collection makes it, when missing (it is never replaced by
    // a lookup that finds it).
    if (UserDataManager::Instance == nullptr)
        UserDataManager::get_Instance();
    // The same unlocks with the same lists and modes pick the same list.
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    if (unlocks != read.unlocks ||
        (unlocks != nullptr &&
         (unlocks->loadout != read.plainLoadout || unlocks->limitedLoadout != read.limitedLoadout ||
          unlocks->ActiveModes != read.modes ||
          (unlocks->ActiveModes != nullptr && unlocks->ActiveModes->m_Version != read.modesVersion))))
        return false;
    auto* loadout = static_cast<UserUnlocks::Loadout*>(read.loadout);
    if (loadout != nullptr && loadout->_version != read.loadoutVersion)
        return false;
    GameFlowManager* flow = GameFlowManager::Instance;
    if (!Live(flow))
        flow = nullptr;
    if (flow != read.flow || (flow != nullptr && flow->get_FreeBarricadeCount() != read.freeBarricades))
        return false;
    // For a tile of another class the collection stopped at this point and noted nothing further,
    // so the fields below may be left from an earlier one and must not be compared.
    const int32_t tileClass = read.trap != nullptr ? 1 : read.tileType;
    if (tileClass != 0 && tileClass != 1)
        return true;

    if (!read.globalsConstructed)
        GameGlobals::EnsureConstructed();
    if (GameGlobals::progressionLocks != read.locks || FloorKinds != read.floorTable ||
        (FloorKinds != nullptr && FloorKinds->m_Version != read.floorVersion))
        return false;
    DataRepository* data = DataRepository::Instance;
    auto* table = data != nullptr ? data->traps : nullptr;
    if (table != read.table || (table != nullptr && table->m_Version != read.tableVersion))
        return false;
    // No trap record written at all, or each candidate's as it was read. A
    // candidate not looked up, or without a record, has no record here.
    if (TrapRecordWrites::s_Writes != read.recordWrites)
    {
        // Only the three fields the tests use are compared, so a write to any other part of a
        // record does not undo the collection.
        for (int32_t slot = 0; slot < read.candidates; ++slot)
            if (TrapInfo* info = read.infos[slot];
                info != nullptr &&
                (info->unlockCondition != read.conditions[slot] || info->direction != read.directions[slot] ||
                 info->positionInput != read.positionInputs[slot]))
                return false;
        read.recordWrites = TrapRecordWrites::s_Writes;
    }
    // Without the gate every kind passes it.
    if (read.locks)
        for (int32_t slot = 0; slot < read.candidates; ++slot)
            if (pravik::Object* condition = read.conditions[slot];
                read.infos[slot] != nullptr && condition != nullptr &&
                PassesProgression(condition) != ((read.traits[slot] & CollectionInputs::kPasses) != 0))
                return false;
    return tileClass != 1 || (read.neighbourhood && NeighbourhoodStillHolds(read, board));
}

// Shows the menu on a tile, with gold deciding how the cards look. The kinds are collected first,
// since with none to offer nothing is shown; tile and the fader's scale have been set by then. The
// cards must exist before LayOutRing, which sets them up and starts their ease.
void BuildMenu::Open(Tile* on, int32_t gold)
{
    if (on == nullptr)
        return;
    // The real time step of the frame, read once for every ease this
    // opening starts (each takes its first step now).
    const float frameStep = Time::get_unscaledDeltaTime();
    const float zoom = CameraZoom();
    // Only the menu scales its fader: the same zoom again writes nothing.
    if (Live(fader) && (faderScaled != fader || faderZoom != zoom))
    {
        fader->get_transform()->set_localScale(Vector3(zoom, zoom, 0.0f));
        faderScaled = fader;
        faderZoom = zoom;
    }
    tile = on;
    // Nothing the last collection read has changed: the kinds it found stand.
    if (!CollectionStillHolds(collectedFrom, on))
        CollectKindsInto(collectedKinds, collectedInfos, on, &collectedFrom);
    if (collectedKinds->get_Count() == 0)
        return;
    // Only an opening fills the offered kinds: those of the same collection
    // are there already.
    if (!collectedFrom.valid || !collectedFrom.offered)
    {
        // The offered lists are separate copies because OnCardClicked and the layout go by them,
        // while collectedKinds is refilled by each new collection. Both are copied in the same
        // order, so one index fits both.
        offeredKinds->Clear();
        for (int32_t kind : *collectedKinds)
            offeredKinds->Add(kind);
        offeredInfos->Clear();
        for (TrapInfo* info : *collectedInfos)
            offeredInfos->Add(info);
        // An invalid collection leaves this false, so its kinds are copied again on the next
        // opening.
        collectedFrom.offered = collectedFrom.valid;
    }
    // The tutorial's steps of opening the menu count only once it opens. A
    // step other than the current one completes nothing: not asked.
    for (int32_t step : kOpenSteps)
        if (step == TutorialController::currentStep)
            TutorialController::CompleteStep(step);

    // The HUD's toggle shows the speed in force: refreshed once, by the
    // speed change where it takes place.
    HudController* refreshed = nullptr;
    if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
        refreshed = flow->SetSpeedModeStepped(3, 1.0f, frameStep);
    if (HudController* hud = HudController::Instance; hud != refreshed && Live(hud))
        hud->RefreshSpeedToggle();
    // A close still running from a moment ago must not hide this opening,
    // nor shrink and fade what this opening grows.
    closePending = false;
    StopEases();
    MenuObject()->SetActive(true);
    // Where the tile stands, read once: nothing an opening does moves it.
    const TavroEngine::Vector2 at = on->get_Position();
    PlaceAnchor(Vector3(at.x, at.y, Depth));

    // Cards are pooled: more are made only when an opening offers more kinds than before, and
    // spare ones are hidden further down. Without a live prefab there may be fewer cards than
    // kinds, which LayOutRing allows for.
    while (Live(cardPrefab) && cards->get_Count() < offeredKinds->get_Count())
    {
        auto* made = static_cast<TavroEngine::GameObject*>(TavroEngine::Object::Instantiate(cardPrefab));
        // A card reads its number from its name, as the bar's do.
        made->set_name(String::Format(kCardNameFormat, pravik::Box(cards->get_Count() + 1)));
        BuildCard* card = made->GetComponent<BuildCard>();
        made->get_transform()->set_parent(cardRoot);
        made->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        card->SetOwner(HudController::Instance);
        // The three lists grow together, so one index means the same card in all of them.
        // LayOutCards relies on that when it reads their arrays side by side.
        cards->Add(card);
        cardObjects->Add(made);
        cardTransforms->Add(made->get_transform());
    }
    HideArrows();
    // Only the menu shows, hides and places its cards: as the last layout
    // left them while no card was made since (else each is asked). Unknown
    // until this layout is through.
    const int32_t total = cards->get_Count();
    // With six cards of which the last layout showed four, this is 4: cards 0 to 3 are active and
    // 4 and 5 hidden. If a card was just made, the totals differ and -1 says that nothing is
    // known.
    const int32_t laidOut = laidOutCards == total ? laidOutCount : -1;
    laidOutCards = -1;
    // The cards this opening shows stay active; only the rest go.
    for (int32_t i = offeredKinds->get_Count(); i < total; ++i)
        if (laidOut < 0 ? cardObjects->get_Item(i)->get_activeSelf() : i < laidOut)
            cardObjects->get_Item(i)->SetActive(false);
    LayOutRing(gold, laidOut);
    // Set only now that the layout is through, so an exception on the way leaves the state unknown
    // and the next opening asks each card.
    laidOutCount = offeredKinds->get_Count();
    laidOutCards = total;
    // Two scales multiply here: the root pops in to 1 while each card under it eases to CardScale
    // on its own.
    if (Live(cardRoot))
        cardRootEase->PopIn(cardRoot, frameStep);

    if (Live(sellOption))
    {
        // Must come before ShowSellOption and the use of sellTransform, since both rely on the
        // parts kept for the present option.
        KeepSellParts();
        if (Live(on->trap))
        {
            ShowSellOption(true);
            sellOption->Setup(int32_t(on->trap->kind), -1, nullptr, on->trap);
            sellTransform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
            sellEase->Scale(sellTransform, CardScale, 0.3f);
        }
        else
            ShowSellOption(false);
    }
    StartFade(ringFade, ringSprite, 1.0f, 0.1f);
    if (Live(fader))
        fader->FadeToStepped(1.0f, 0.3f, frameStep);
    StartFade(backdropFade, backdrop, 0.6f, 0.3f);
    if (HudController* hud = HudController::Instance; Live(hud) && Live(hud->cameraRig))
        hud->cameraRig->FocusOnStepped(at.x, at.y, frameStep);
    GameGlobals::PlaySfx(Named(g_MenuSound, kMenuSound));
}

// All three coordinates are compared because z comes from Depth, a public field that may change
// between openings. FinishClose writes only the anchor's scale, so the remembered place still
// holds after a close.
[[gnu::always_inline]] inline void BuildMenu::PlaceAnchor(Vector3 at)
{
    if (!Live(anchor))
        return;
    // Only the menu places its anchor: where it last put this one, it stands
    // (a component of the place unequal to itself is written every time).
    if (anchorPlaced == anchor && anchorAt.x == at.x && anchorAt.y == at.y && anchorAt.z == at.z)
        return;
    anchor->set_localPosition(at);
    anchorPlaced = anchor;
    anchorAt = at;
}

[[gnu::always_inline]] inline bool BuildMenu::LayoutStillHolds(int32_t gold)
{
    LayoutInputs& read = laidOutFrom;
    const int32_t n = offeredKinds->get_Count();
    // Gold is tested as a range because the cards look the same while none crosses its price. With
    // prices of 50, 100 and 150 and a gold of 120 the layout holds from 100 up to but not
    // including 150.
    if (!read.valid || read.count != n || read.tile != tile || gold < read.goldFrom ||
        gold >= read.goldBelow || read.kinds != offeredKinds || read.kindsVersion != offeredKinds->_version ||
        read.infos != offeredInfos || read.infosVersion != offeredInfos->_version || read.cards != cards ||
        read.cardsVersion != cards->_version)
        return false;
    // The lists are as the layout saw them: one entry per card and kind.
    BuildCard** shownCards = cards->_items->Data();
    const int32_t* kinds = offeredKinds->_items->Data();
    TrapInfo** infos = offeredInfos->_items->Data();
    // No card changed at all, or each of these as the layout left it.
    if (BuildCard::s_ShownChanges != read.cardChanges)
    {
        // The total says only that some card changed; the stamps tell whether it was one of these.
        for (int32_t i = 0; i < n; ++i)
            if (shownCards[i]->shownStamp != read.stamps[i])
                return false;
        read.cardChanges = BuildCard::s_ShownChanges;
    }
    // No trap record written, or each card's still of its kind.
    if (TrapRecordWrites::s_Writes != read.recordWrites)
    {
        for (int32_t i = 0; i < n; ++i)
            if (int32_t(infos[i]->index) != kinds[i])
                return false;
        read.recordWrites = TrapRecordWrites::s_Writes;
    }
    // The prices are compared last. The gold range tested above was drawn from them, so it means
    // something only if they still stand.
    return DataRepository::RememberedPricesAre(kinds, infos, read.prices, n, &read.pricesSeen);
}

// Brings the cards to their places and starts their growth. Positions depend on the number of
// kinds alone, so they are worked out again only when that number changes.
[[gnu::always_inline]] inline void BuildMenu::LayOutRing(int32_t gold, int32_t laidOut)
{
    const int32_t n = offeredKinds->get_Count();
    if (n != ringCount)
    {
        // The array is replaced only when too short, so it can be longer than n and ringCount is
        // what says how much of it is in use.
        if (ringPositions == nullptr || int32_t(ringPositions->Length()) < n)
            ringPositions = pravik::Array<Vector3>::New(n);
        for (int32_t i = 0; i < n; ++i)
            ringPositions->Data()[i] = RingPosition(i, n);
        ringCount = n;
    }
    // Fewer than n when cards could not be made; the kinds without a card are then left out.
    const int32_t shown = std::min(n, cards->get_Count());
    if (shown <= 0)
    {
        laidOutFrom.valid = false;
        return;
    }
    // Cards standing as the last layout of them left them, at the prices and
    // in the colours they would take now, are left so.
    if (laidOut != n || !LayoutStillHolds(gold))
        LayOutCards(gold, laidOut, shown);
    // Started on both paths: even cards left as they were must grow again after the last close
    // shrank them.
    cardScales->Scale(cardTransforms, shown, CardScale, 0.3f);
}

// Sets up the shown cards from last to first and, on the way, gathers what LayoutStillHolds will
// compare. The record is marked valid only at the very end, so a layout that stops halfway leaves
// nothing to reuse.
void BuildMenu::LayOutCards(int32_t gold, int32_t laidOut, int32_t shown)
{
    const int32_t n = offeredKinds->get_Count();
    // Kept only once the layout is through, for a layout of every kind.
    LayoutInputs& read = laidOutFrom;
    read.valid = false;
    read.pricesSeen.held = false;
    bool keep = shown == n && n <= LayoutInputs::kMostCards;
    // The range starts as wide as it can be and each card narrows it: a price the gold covers
    // raises the lower end, one it does not cover lowers the upper end. If all are affordable, the
    // upper end stays at the maximum.
    read.goldFrom = std::numeric_limits<int32_t>::min();
    read.goldBelow = std::numeric_limits<int32_t>::max();
    // Nothing a price reads changes while the cards are set up.
    DataRepository::PriceReadRun prices;
    // The card lists hold one entry per card, the offered ones one per kind.
    BuildCard** shownCards = cards->_items->Data();
    TavroEngine::Transform** placed = cardTransforms->_items->Data();
    TavroEngine::GameObject** objects = cardObjects->_items->Data();
    const int32_t* kinds = offeredKinds->_items->Data();
    const int32_t infoCount = offeredInfos->get_Count();
    TrapInfo** infos = infoCount > 0 ? offeredInfos->_items->Data() : nullptr;
    for (int32_t i = shown - 1; i >= 0; --i)
    {
        BuildCard* card = shownCards[i];
        // A card of the last layout of as many cards stands at its place.
        if (laidOut != n)
            placed[i]->set_localPosition(ringPositions->Data()[i]);
        // With the state unknown the object is asked; otherwise cards from laidOut on are the ones
        // the last layout left hidden.
        if (laidOut < 0 ? !objects[i]->get_activeSelf() : i >= laidOut)
            objects[i]->SetActive(true);
        // The record the collection found for the kind, while it is that
        // kind's; the card looks it up otherwise.
        const int32_t kind = kinds[i];
        TrapInfo* info = i < infoCount ? infos[i] : nullptr;
        if (info != nullptr && int32_t(info->index) != kind)
            info = nullptr;
        // A card that shows the kind at its price in its colours keeps all.
        if (info == nullptr ||
            !card->ShowsTrapFor(kind, info, DataRepository::GetTrapPriceFor(TrapType(kind), info), gold))
            card->SetTrapFor(kind, info, gold);
        // Done even for a card that keeps its look, because the same kinds at the same prices can
        // be offered for another tile.
        card->set_BuildTile(tile);
        // Stops before the stamps and prices arrays, which have room for kMostCards, and also
        // leaves out a card set up without a matching record, which the later comparison could not
        // check.
        if (info == nullptr || i >= LayoutInputs::kMostCards)
        {
            keep = false;
            continue;
        }
        const int32_t price = card->shownPrice;
        // A price equal to the gold counts as covered, which is why goldFrom belongs to the range
        // and goldBelow does not.
        if (price > gold)
            read.goldBelow = std::min(read.goldBelow, price);
        else
            read.goldFrom = std::max(read.goldFrom, price);
        // Read after the card's last change in this loop, so the stamp stands for its finished
        // state.
        read.stamps[i] = card->shownStamp;
        read.prices[i] = price;
    }
    if (!keep || infoCount != n)
        return;
    read.count = n;
    read.tile = tile;
    read.kinds = offeredKinds;
    read.kindsVersion = offeredKinds->_version;
    read.infos = offeredInfos;
    read.infosVersion = offeredInfos->_version;
    read.cards = cards;
    read.cardsVersion = cards->_version;
    // Read after the loop, so that changes made by this very layout do not count against it at the
    // next opening.
    read.cardChanges = BuildCard::s_ShownChanges;
    read.recordWrites = TrapRecordWrites::s_Writes;
    read.valid = true;
}

[[gnu::always_inline]] inline void BuildMenu::HideArrows()
{
    // Only the menu shows its arrows: once hidden they stay so until it
    // shows them (or they are replaced).
    if (directionArrows == nullptr || (arrowsHidden && arrowsHiddenOf == directionArrows))
        return;
    // Each arrow is asked first, so one already hidden is not switched off again.
    // ShowDirectionArrows clears arrowsHidden, which brings the next call back here.
    for (TavroEngine::GameObject* arrow : *directionArrows)
        if (Live(arrow) && arrow->get_activeSelf())
            arrow->SetActive(false);
    arrowsHidden = true;
    arrowsHiddenOf = directionArrows;
}

void BuildMenu::StartScale(MenuEase* ease, TavroEngine::Transform* target, float scale, float seconds)
{
    if (Live(target))
        ease->Scale(target, scale, seconds);
}

// Looks up the sell option's object and transform once for each option assigned. The callers check
// first that it is live.
void BuildMenu::KeepSellParts()
{
    if (sellPartsOf == sellOption)
        return;
    sellPartsOf = sellOption;
    sellObject = sellOption->get_gameObject();
    sellTransform = sellOption->get_transform();
    // The shown state was remembered for the previous option and says nothing about this one, so
    // the next ShowSellOption has to write.
    sellShownKnown = false;
}

void BuildMenu::ShowSellOption(bool shown)
{
    // Only the menu shows and hides its sell option: the state it last set
    // stands.
    if (sellShownKnown && sellShown == shown)
        return;
    sellObject->SetActive(shown);
    sellShown = shown;
    sellShownKnown = true;
}

// With no live sprite the ease is left alone, which also spares Fade from reading a missing
// sprite.
void BuildMenu::StartFade(MenuEase* ease, px2dBaseSprite* sprite, float alpha, float seconds)
{
    if (Live(sprite))
        ease->Fade(sprite, alpha, seconds);
}

[[gnu::always_inline]] inline void BuildMenu::StopEases()
{
    // A pop-in runs on; the scale eases and fades of an earlier opening or
    // close stop where they are.
    cardScales->Stop();
    // These two eases can be in a pop-in, so they are stopped only while scaling. The others are
    // started here only as timed eases and are stopped without asking.
    for (MenuEase* ease : {cardRootEase, arrowRootEase})
        if (ease->IsScaling())
            ease->Stop();
    sellEase->Stop();
    ringFade->Stop();
    backdropFade->Stop();
}

// Steps every ease of the menu and reports finished scaling once, however many end in the same
// frame. The fades do not count.
void BuildMenu::StepEases(float dt)
{
    // Taken before the step, because Step returns false for an ease that was idle all along as
    // well as for one that just ended.
    const bool cardsScaling = cardScales->IsScaling();
    bool scaled = !cardScales->Step(dt) && cardsScaling;
    for (MenuEase* ease : {cardRootEase, arrowRootEase, sellEase})
    {
        const bool wasScaling = ease->IsScaling();
        if (!ease->Step(dt) && wasScaling)
            scaled = true;
    }
    ringFade->Step(dt);
    backdropFade->Step(dt);
    if (scaled)
        OnScaleDone();
}

// Reprices the active cards when the gold changes while the menu is open. A closed menu needs
// nothing, as Open brings its cards up to date with the gold it is given.
void BuildMenu::RefreshPrices(int32_t gold)
{
    if (!IsOpen())
        return;
    for (BuildCard* card : *cards)
        if (card->get_gameObject()->get_activeSelf())
            card->RefreshPrice(gold);
}

// The index counts offered kinds, which is also the order of the cards. Gold and price are checked
// again here because both may have changed since the card was drawn, and a kind that costs too
// much leaves the menu open.
void BuildMenu::OnCardClicked(int32_t index)
{
    if (index < 0 || index >= offeredKinds->get_Count() || tile == nullptr)
        return;
    const int32_t kind = offeredKinds->get_Item(index);
    if (kind == kNoTrap)
    {
        Close(true);
        return;
    }
    GameFlowManager* flow = GameFlowManager::Instance;
    if (!Live(flow) || flow->get_Gold() < DataRepository::GetTrapPrice(TrapType(kind)))
        return;
    TrapInfo* info = DataRepository::GetTrapInfo(TrapType(kind));
    if (info != nullptr && info->direction)
    {
        // Must be set before the arrows are shown: with a single open side ShowDirectionArrows
        // places the trap at once, and Place reads the kind from here.
        PendingKind = kind;
        ShowDirectionArrows();
        return;
    }
    flow->BuildTrap(tile->get_Row(), tile->get_Col(), kind, 0);
    Close(true);
}

// Goes straight to the arrows for a kind chosen elsewhere, without offering cards. tile and
// PendingKind come first because the trap may be placed before this returns.
void BuildMenu::OpenDirectionPicker(Tile* on, int32_t kind)
{
    if (on == nullptr)
        return;
    tile = on;
    PendingKind = kind;
    closePending = false;
    MenuObject()->SetActive(true);
    PlaceAnchor(Vector3(on->get_X(), on->get_Y(), Depth));
    // Needed before the next call, since ShowDirectionArrows leaves the arrows untouched when it
    // places the trap itself, and old ones would stay visible.
    HideArrows();
    ShowDirectionArrows();
    // Puts the menu in its place at once rather than at the next Update.
    UpdateScreenPosition();
}

// Shrinks the cards and the sell option; both a close and the change to the arrows go through
// here. The objects stay active, and only their scale goes to 0.
[[gnu::always_inline]] inline void BuildMenu::HideCards()
{
    cardScales->Scale(cardTransforms, std::min(offeredKinds->get_Count(), cards->get_Count()), 0.0f, 0.15f);
    if (Live(sellOption))
    {
        KeepSellParts();
        // A sell option that is not shown needs no ease; if its state was never set from here, the
        // object is asked.
        if (sellShownKnown ? sellShown : sellObject->get_activeSelf())
            sellEase->Scale(sellTransform, 0.0f, 0.15f);
    }
}

// Turns from cards to arrows, or skips the choice if there is none. With a neighbour mask of 1011
// in binary only side 2 is open, so the trap is placed at once with kFacingForOpenSide[2], which
// is 0. With 0011, sides 2 and 3 are open and the player chooses.
void BuildMenu::ShowDirectionArrows()
{
    HideCards();
    if (Live(arrowRoot))
        arrowRootEase->PopIn(arrowRoot, Time::get_unscaledDeltaTime());
    const int32_t row = tile->get_Row(), col = tile->get_Col();
    // Without a live board the mask is 0, so all four sides count as open.
    const int32_t walls =
        Live(FieldManager::Instance) ? FieldManager::Instance->GetNeighbourMask(row, col) : 0;
    int32_t openSides = 0, onlyOpen = -1;
    for (int32_t side = 0; side < 4; ++side)
        if ((walls & (1 << side)) == 0)
        {
            ++openSides;
            onlyOpen = side;
        }
    if (openSides == 1)
    {
        Place(kFacingForOpenSide[onlyOpen]);
        return;
    }
    if (directionArrows == nullptr)
        return;
    // Cleared before the first arrow is switched on, so that HideArrows goes through them again
    // even if this loop does not finish.
    arrowsHidden = false;
    // A walkable tile shows each arrow whatever the mask says; otherwise only the open sides get
    // one.
    for (int32_t side = 0; side < 4 && side < int32_t(directionArrows->Length()); ++side)
        if (TavroEngine::GameObject* arrow = directionArrows->Data()[side]; Live(arrow))
            arrow->SetActive(tile->walkable || (walls & (1 << side)) == 0);
}

// Builds PendingKind on the current tile, so both must have been set. The menu closes even when
// there was no live flow or no tile to build with.
void BuildMenu::Place(int32_t direction)
{
    if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow) && tile != nullptr)
        flow->BuildTrap(tile->get_Row(), tile->get_Col(), PendingKind, direction);
    Close(true);
}

// The click sound belongs to a chosen arrow; a direction settled by ShowDirectionArrows goes to
// Place directly and makes none.
void BuildMenu::PlaceWithDirection(int32_t direction)
{
    GameGlobals::PlaySfx(Named(g_ClickSound, kClickSound));
    Place(direction);
}

// Starts the way out but does not hide the menu yet: the object must stay active for Update to
// step the eases, and FinishClose switches it off after kCloseDelay. An Open before then clears
// closePending and takes over from the sizes reached.
void BuildMenu::Close(bool restoreSpeed)
{
    if (Live(cardRoot))
        StartScale(cardRootEase, cardRoot, 0.0f, 0.15f);
    HideCards();
    if (Live(arrowRoot))
        StartScale(arrowRootEase, arrowRoot, 0.0f, 0.15f);
    StartFade(ringFade, ringSprite, 0.0f, 0.1f);
    StartFade(backdropFade, backdrop, 0.0f, 0.3f);
    // The frame's real time step, read once for the fade and the speed.
    const float frameStep = Time::get_unscaledDeltaTime();
    if (Live(fader))
        fader->FadeToStepped(0.0f, 0.1f, frameStep);
    closePending = true;
    // Starts the wait afresh, so a second Close during the first puts the hiding off.
    closeWaited = 0.0f;
    if (restoreSpeed)
        if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
            flow->SetSpeedModeStepped(4, 1.0f, frameStep);
    GameGlobals::PlaySfx(Named(g_MenuSound, kMenuSound));
}

void BuildMenu::OnSellClicked()
{
    if (tile == nullptr || !Live(tile->trap))
        return;
    if (HudController* hud = HudController::Instance; Live(hud))
    {
        // The panel is given the trap before the action is raised, because OnTrapAction itself is
        // passed null.
        if (Live(hud->trapPanel))
            hud->trapPanel->SetTrap(tile->trap);
        hud->OnTrapAction(-1, nullptr);
    }
    Close(true);
}

// Keeps the menu over its tile while the camera moves or zooms, and passes its place to the ring's
// material.
void BuildMenu::UpdateScreenPosition()
{
    if (tile != nullptr)
    {
        HudController* hud = HudController::Instance;
        Vector3 eye(0.0f, 0.0f, 0.0f);
        if (Live(hud) && Live(hud->cameraRig) && Live(hud->cameraRig->view))
            eye = hud->cameraRig->view->get_localPosition();
        const float zoom = CameraZoom();
        // The distance from the camera grows with the zoom: a tile at x 3 seen from 1 at zoom 2
        // puts the menu at 4. Without a live view the eye stays at the origin.
        get_transform()->set_localPosition(
            Vector3(zoom * (tile->get_X() - eye.x), zoom * (tile->get_Y() - eye.y), Depth));
    }
    if (Live(ringMaterial))
    {
        const Vector3 at = get_transform()->get_localPosition();
        ringMaterial->SetFloat(String::New(kCentreXProperty), at.x);
        ringMaterial->SetFloat(String::New(kCentreYProperty), at.y);
        // The radius follows the root's scale, so the ring opens and closes with the cards: 0.6 at
        // rest and about 0.62 at the peak of the pop-in.
        ringMaterial->SetFloat(String::New(kRadiusProperty),
                               (Live(cardRoot) ? cardRoot->get_localScale().x : 1.0f) * 0.6f);
    }
}

void BuildMenu::Update()
{
    UpdateScreenPosition();
    // Unscaled time keeps the menu at its own pace whatever speed the game runs at, which matters
    // as Open itself changes the speed.
    const float dt = Time::get_unscaledDeltaTime();
    StepEases(dt);
    if (closePending)
    {
        closeWaited += dt;
        if (closeWaited >= kCloseDelay)
            FinishClose();
    }
}

// Runs when a scale ease ends, so a tutorial focus lands on a card that has stopped growing. The
// step is read before any is completed, since completing it may move the tutorial on. The first
// matching card is taken.
void BuildMenu::OnScaleDone()
{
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

// The last part of a close, reached from Update once the delay is over. It puts the scales of the
// roots and the anchor back to 1 for the next showing, while the cards keep the scale at which the
// close left them.
void BuildMenu::FinishClose()
{
    closePending = false;
    // Hidden, nothing of the menu runs on, as its routines would not.
    StopEases();
    // StopEases lets a pop-in run on, so the two root eases are stopped outright; a pop-in left
    // alive would go on with the next opening.
    cardRootEase->Stop();
    arrowRootEase->Stop();
    MenuObject()->SetActive(false);
    for (TavroEngine::Transform* each : {anchor, cardRoot, arrowRoot})
        if (Live(each))
            SetUniformScale(each, 1.0f);
    for (MenuEase* ease : {cardRootEase, arrowRootEase})
    {
        // The scales were just written past the eases. Left with a known scale of 0, an ease would
        // skip a write of 0 that is now needed, or start its next run from the wrong size.
        ease->knownFor = ease == cardRootEase ? cardRoot : arrowRoot;
        ease->knownScale = 1.0f;
        ease->knownUniform = true;
    }
}

namespace
{
// Describes the fields to the runtime. Those marked as not serialized are working state and
// remembered values, which the constructor and the openings build up again.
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
    PRAVIK_FIELD(BuildMenu, cardObjects, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, cardTransforms, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, cardScales, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, cardRootEase, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, arrowRootEase, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, sellEase, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, ringFade, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, backdropFade, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, collectedKinds, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, collectedInfos, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, offeredInfos, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, closePending, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, closeWaited, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, ringPositions, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, ringCount, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, floorBitsOf, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, floorBitsVersion, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, floorListedBits, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, floorStandBits, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, arrowsHiddenOf, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, arrowsHidden, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, faderScaled, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, faderZoom, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, anchorPlaced, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, anchorAt, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, menuObject, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, laidOutCount, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, sellPartsOf, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, sellObject, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, sellTransform, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, sellShown, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, sellShownKnown, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildMenu, laidOutCards, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
// A method that is to be found by name needs a row here; the helpers above that are called
// directly from C++ have none.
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
};
// The target pointers stand here beside the plain numbers, so the runtime knows of the objects an
// ease holds on to.
pravik::FieldInfo kEaseFields[] = {
    PRAVIK_FIELD(MenuEase, scaled, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, faded, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, from, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, to, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, seconds, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, elapsed, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, phase, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, soleScaler, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, knownFor, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, knownScale, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuEase, knownUniform, pravik::kFieldPublic),
};
pravik::MethodInfo kEaseMethods[] = {
    PRAVIK_CTOR(MenuEase, kPublicMethod),
    PRAVIK_METHOD(MenuEase, Step, kPublicMethod),
};
pravik::FieldInfo kRingEaseFields[] = {
    PRAVIK_FIELD(CardRingEase, driven, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, count, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, from, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, to, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, seconds, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, elapsed, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, phase, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, sharedStart, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, starts, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, knownOf, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, known, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, sharedCount, pravik::kFieldPublic),
    PRAVIK_FIELD(CardRingEase, sharedScale, pravik::kFieldPublic),
};
pravik::MethodInfo kRingEaseMethods[] = {
    PRAVIK_CTOR(CardRingEase, kPublicMethod),
    PRAVIK_METHOD(CardRingEase, Step, kPublicMethod),
};
} // namespace

// Joins each class name to its field and method tables; the two ease classes are defined the same
// way as the menu, since the constructor makes them with pravik::New.
PRAVIK_DEFINE_CLASS(
    MenuEase, {.image = kGameImage, .name = "MenuEase", .fields = kEaseFields, .methods = kEaseMethods});
PRAVIK_DEFINE_CLASS(CardRingEase, {.image = kGameImage,
                                   .name = "CardRingEase",
                                   .fields = kRingEaseFields,
                                   .methods = kRingEaseMethods});

PRAVIK_DEFINE_CLASS(BuildMenu, {.image = kGameImage,
                                .name = "BuildMenu",
                                .fields = kBuildMenuFields,
                                .methods = kBuildMenuMethods});

} // namespace game
