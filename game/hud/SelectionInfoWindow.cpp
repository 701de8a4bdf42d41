/*
 * Shows the details of a selected trap, unit, hazard or marker, or a plain message, in a panel
 * that slides in and out. The Select methods and ShowMessage open the panel, replace the selection
 * and fill the texts; Update then refreshes a live trap, unit or hazard each frame. holdTime is
 * the shared state: above 0 the panel counts as open, and it runs down only when there is no such
 * live selection. At 0 Close starts the slide out, which finally deactivates the object.
 */
#include "game/hud/SelectionInfoWindow.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "game/board/DefendedObject.h"
#include "game/board/RollingHazard.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/traps/Barricade.h"
#include "game/traps/BountyCrusherTraps.h"
#include "game/traps/ForceTraps.h"
#include "game/traps/GrinderTrap.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;
using TavroEngine::Vector3;

namespace
{
// The key is translated on each call, so a refreshed line follows a change of language.
String* Line(const char* key, pravik::Object* value)
{
    return String::Format(String::New(SelectionInfoWindow::kLineFormat),
                          pravik::Array<pravik::Object*>::New({TextLocalizer::Get(String::New(key)), value}));
}

String* FloatText(float value)
{
    return String::Format(String::New(SelectionInfoWindow::kFloatFormat),
                          pravik::Array<pravik::Object*>::New({pravik::Box(value)}));
}

String* SelectionInfoWindowSeconds(float value)
{
    return String::Format(String::New(SelectionInfoWindow::kSecondsFormat),
                          pravik::Array<pravik::Object*>::New({pravik::Box(value)}));
}

// A quarter sine wave that rises from 0 to 1 over kSlideSeconds, fast at first and slowing toward
// the end: halfway through the time it is already at about 0.71.
float SelectionInfoWindowEase(float t)
{
    return std::sin(t / SelectionInfoWindow::kSlideSeconds * std::numbers::pi_v<float> / 2.0f);
}
} // namespace

void SelectionInfoWindow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Local heights before topOffset is added. The hidden place is 0.51 above the shown one, so
    // the panel drops in from the top.
    shownY = 1.19f;
    hiddenY = 1.7f;
}

// Each selecting method calls this before it sets its own pointer, which keeps at most one set.
// Hold time and texts are left to the caller.
void SelectionInfoWindow::ClearSelection()
{
    selectedTrap = nullptr;
    selectedUnit = nullptr;
    selectedMarker = nullptr;
    selectedHazard = nullptr;
}

void SelectionInfoWindow::SelectTrap(Trap* trap)
{
    if (Live(trap))
    {
        // Open has to come before any change of holdTime, because it reads the old value to tell
        // whether the panel is already out. If the trap fails the Live test, the panel and the
        // earlier selection stay as they are.
        Open();
        ClearSelection();
        selectedTrap = trap;
        holdTime = kSelectionHold;
    }
    RefreshTrap(trap);
}

// Takes a plain component because a defended structure or one of its parts may be selected as well
// as a Unit; RefreshUnit tells them apart.
void SelectionInfoWindow::SelectUnit(TavroEngine::Component* unit)
{
    if (Live(unit))
    {
        Open();
        ClearSelection();
        selectedUnit = unit;
        holdTime = kSelectionHold;
    }
    RefreshUnit(unit);
}

void SelectionInfoWindow::SelectHazard(RollingHazard* hazard)
{
    if (Live(hazard))
    {
        Open();
        ClearSelection();
        // Kept so that Update can follow the hazard's health while it rolls.
        selectedHazard = hazard;
        holdTime = kSelectionHold;
    }
    RefreshHazard(hazard);
}

// Update does not refresh a marker, so its text is written once here and the panel closes by
// itself when kSelectionHold has run out.
void SelectionInfoWindow::SelectMarker(TavroEngine::GameObject* marker)
{
    if (Live(marker))
    {
        Open();
        ClearSelection();
        selectedMarker = marker;
        holdTime = kSelectionHold;
    }
    RefreshMarker(marker);
}

// Writes all three cells and the bar together, so nothing remains from the selection shown before.
// fill is a share, with 1 for a full bar.
void SelectionInfoWindow::SetLines(String* one, String* two, String* three, float fill)
{
    pravik::NotNull(statLine1)->SetText(one);
    pravik::NotNull(statLine2)->SetText(two);
    pravik::NotNull(statLine3)->SetText(three);
    pravik::NotNull(bar)->SetValue(fill);
}

void SelectionInfoWindow::ShowMessage(String* title, String* text, int32_t count, int32_t total)
{
    Open();
    // Without this Update would go on refreshing the old selection and overwrite the message.
    ClearSelection();
    // Replaces the hold time that Open has just set.
    holdTime = kMessageHold;
    pravik::NotNull(titleText)->SetText(title);
    pravik::NotNull(secondLine)->SetText(text);
    // The counter appears if either number is set: 3 of 4 fills the bar to 0.75. A count without a
    // total still shows, with the bar at 0 to avoid dividing by zero.
    if (count != 0 || total != 0)
    {
        String* counter =
            String::Format(String::New(kCounterFormat),
                           pravik::Array<pravik::Object*>::New({pravik::Box(count), pravik::Box(total)}));
        SetLines(String::Empty(), String::Empty(), counter, total != 0 ? float(count) / float(total) : 0.0f);
    }
    else
        SetLines(String::Empty(), String::Empty(), String::Empty(), 0.0f);
}

void SelectionInfoWindow::Open()
{
    // Read before holdTime is renewed. A panel already open only gets more time and does not slide
    // in again.
    const bool wasOpen = holdTime > 0.0f;
    holdTime = kSelectionHold;
    if (wasOpen)
        return;
    // Stops a slide out that may still be running, which would otherwise deactivate the object
    // under the newly opened panel.
    StopAllCoroutines();
    get_gameObject()->SetActive(true);
    StartCoroutine(String::New(kSlideInRoutine));
}

void SelectionInfoWindow::Close()
{
    // An inactive panel has already finished closing, so there is nothing to slide.
    if (!get_gameObject()->get_activeSelf())
        return;
    // Marks the panel as closed at once, while it is still sliding: Update stops refreshing it,
    // and an Open during the slide counts as a new opening.
    holdTime = 0.0f;
    StopAllCoroutines();
    StartCoroutine(String::New(kSlideOutRoutine));
}

void SelectionInfoWindow::Update()
{
    // Closed or on its way out.
    if (holdTime <= 0.0f)
        return;
    // A live selection keeps the panel open without using up hold time. Once it is gone, the
    // remaining hold time runs down with the last texts still showing.
    if (Live(selectedTrap))
        RefreshTrap(selectedTrap);
    else if (Live(selectedUnit))
        RefreshUnit(selectedUnit);
    else if (Live(selectedHazard))
        RefreshHazard(selectedHazard);
    else
    {
        // Unscaled time, so the panel also closes while the game is paused or sped up.
        holdTime -= TavroEngine::Time::get_unscaledDeltaTime();
        if (holdTime <= 0.0f)
            Close();
    }
}

pravik::Routine SelectionInfoWindow::SlideIn()
{
    TavroEngine::Transform* moved = get_transform();
    // Both ends are worked out once, so they stay fixed for the whole slide.
    const Vector3 s(0.0f, hiddenY + topOffset, 0.0f);
    const Vector3 e(0.0f, shownY + topOffset, 0.0f);
    moved->set_localPosition(s);
    // The inverse of the ease: it finds the time at which the slide would have this distance left.
    // A distance equal to kSlideReach gives asin(0), a start at 0 and the full slide; a shorter
    // distance starts later and takes less time. The distance must lie between 0 and twice
    // kSlideReach, as outside that asin yields NaN, the loop is skipped and the panel stays at its
    // start.
    float elapsed =
        kSlideSeconds * std::asin(1.0f - (s.y - e.y) / kSlideReach) / (std::numbers::pi_v<float> / 2.0f);
    while (elapsed < kSlideSeconds)
    {
        // The clamp makes the last step land on the end of the ease, so the panel stops at its
        // target whatever the frame length.
        elapsed = std::clamp(elapsed + TavroEngine::Time::get_unscaledDeltaTime(), 0.0f, kSlideSeconds);
        const float k = SelectionInfoWindowEase(elapsed);
        moved->set_localPosition(Vector3(0.0f, s.y * (1.0f - k) + e.y * k, 0.0f));
        co_yield nullptr;
    }
}

pravik::Routine SelectionInfoWindow::SlideOut()
{
    TavroEngine::Transform* moved = get_transform();
    // Starts from wherever the panel is, so closing it halfway through a slide in causes no jump.
    const Vector3 s = moved->get_localPosition();
    const float end = hiddenY + topOffset;
    float elapsed = 0.0f;
    while (elapsed < kSlideSeconds)
    {
        elapsed = std::clamp(elapsed + TavroEngine::Time::get_unscaledDeltaTime(), 0.0f, kSlideSeconds);
        const float k = SelectionInfoWindowEase(elapsed);
        moved->set_localPosition(Vector3(0.0f, s.y * (1.0f - k) + end * k, 0.0f));
        co_yield nullptr;
    }
    selectedTrap = nullptr;
    selectedUnit = nullptr;
    // Comes last, when the panel is out of view; Open activates the object again before it starts
    // a slide.
    get_gameObject()->SetActive(false);
}

void SelectionInfoWindow::RefreshTrap(Trap* trap)
{
    if (!Live(trap))
        return;
    // A kind without a record is not tolerated here, unlike in RefreshUnit, where a missing record
    // leaves the texts empty.
    TrapInfo* info = pravik::NotNull(DataRepository::GetTrapInfo(trap->kind));
    pravik::NotNull(titleText)->SetText(TextLocalizer::Translate(info->name));
    // Tiers count from 0 and are shown from 1.
    pravik::NotNull(secondLine)->SetText(Line(kLevelKey, pravik::Box(trap->get_Tier() + 1)));
    // Kind 2 has to be a Barricade. It shows its durability in place of value and cooldown: 30 of
    // 40 gives the numbers 40 and 30 and a bar at 0.75.
    if (int32_t(trap->kind) == 2)
    {
        Barricade* barricade = pravik::NotNull(pravik::As<Barricade>(trap));
        const float fill = barricade->maxDurability > 0
                               ? float(barricade->durability) / float(barricade->maxDurability)
                               : 0.0f;
        SetLines(String::Empty(), String::New(std::to_string(barricade->maxDurability)),
                 String::New(std::to_string(barricade->durability)), fill);
        return;
    }
    // Every other kind: its value, its cooldown, the time left of a running
    // cooldown and the share of it gone; some kinds show their own values
    // in some of the cells.
    const float fraction = trap->GetCooldownFraction();
    // The fraction is the share of the cooldown still to run: with a cooldown of 8 s and 0.25
    // left, the third cell shows 2 s and the bar stands at 0.75. A trap that is ready has an empty
    // third cell and a full bar.
    String* one = Line(kValueKey, FloatText(trap->damageBonus));
    String* two = Line(kCooldownKey, FloatText(trap->GetEffectiveCooldown()));
    String* three = fraction != 0.0f ? SelectionInfoWindowSeconds(trap->GetEffectiveCooldown() * fraction)
                                     : String::Empty();
    float fill = 1.0f - fraction;
    // Turns a speed factor into the reduction it causes: 0.75 shows as 25. Adding 0.5 before the
    // cast rounds to the nearest whole number, where the cast alone would cut 29.99 to 29.
    auto percent = [](float factor)
    { return Line(kPercentKey, pravik::Box(int32_t((1.0f - factor) * 100.0f + 0.5f))); };
    // The cases overwrite only the cells that differ, and the rest keep the values set above. Each
    // cast relies on the kind number matching the trap's class.
    switch (int32_t(trap->kind))
    {
    case 3:
    {
        // Replaces all four: the slowdown, how long it lasts, and the trap's own charge time in
        // place of the cooldown.
        BlastTrap* blast = pravik::Cast<BlastTrap>(trap);
        one = percent(blast->chillSpeed);
        two = FloatText(blast->chillDuration);
        three = SelectionInfoWindowSeconds(blast->GetChargeTimeLeft());
        fill = blast->GetChargeFraction();
        break;
    }
    case 4:
    {
        // The value stays, while the overheat timer takes the place of the cooldown: 3 s into 12 s
        // shows 12, then 9 s left, with the bar at 0.75.
        GrinderTrap* grinder = pravik::Cast<GrinderTrap>(trap);
        two = String::New(std::to_string(int32_t(grinder->overheatTime)));
        three = SelectionInfoWindowSeconds(grinder->overheatTime - grinder->overheatTimer);
        fill = grinder->overheatTime > 0.0f ? 1.0f - grinder->overheatTimer / grinder->overheatTime : 0.0f;
        break;
    }
    case 7:
        // Only the label, without a number; the time left and the bar still follow the cooldown.
        two = TextLocalizer::Get(String::New(kCooldownKey));
        break;
    case 11:
        // This kind shows only its slowdown, so the other cells and the bar are emptied.
        one = percent(pravik::Cast<SlowFieldTrap>(trap)->slowFactor);
        two = String::Empty();
        three = String::Empty();
        fill = 0.0f;
        break;
    case 13:
    case 18:
    {
        // The first cell becomes the number of units out of the maximum, and a barracks whose list
        // does not exist yet counts as 0. The cooldown cells stay.
        BarracksTrap* barracks = pravik::Cast<BarracksTrap>(trap);
        one = String::Format(String::New(kCapacityFormat),
                             pravik::Array<pravik::Object*>::New(
                                 {TextLocalizer::Get(String::New(kCapacityKey)),
                                  pravik::Box(barracks->units != nullptr ? barracks->units->get_Count() : 0),
                                  pravik::Box(barracks->maxUnits)}));
        break;
    }
    case 21:
    {
        // Reward and running total appear as bare numbers, without a label.
        BountyTrap* bounty = pravik::Cast<BountyTrap>(trap);
        one = String::New(std::to_string(bounty->reward));
        two = String::New(std::to_string(bounty->earned));
        three = String::Empty();
        fill = 0.0f;
        break;
    }
    default:
        break;
    }
    SetLines(one, two, three, fill);
}

// Handles a Unit first and returns; anything else is tried as a structure or a part of one.
void SelectionInfoWindow::RefreshUnit(TavroEngine::Component* object)
{
    if (!Live(object))
        return;
    if (Unit* unit = pravik::As<Unit>(object))
    {
        // The record may be missing and the variant may lie outside its names; either way the
        // title falls back to an empty string and the health is still shown.
        EntityInfo* info = DataRepository::GetEntityInfo(EntityType(unit->kind));
        pravik::Array<String*>* names = info != nullptr ? info->name : nullptr;
        const int32_t variant = unit->get_Variant();
        String* name = names != nullptr && variant >= 0 && uint32_t(variant) < names->Length()
                           ? names->Data()[variant]
                           : String::Empty();
        pravik::NotNull(titleText)->SetText(TextLocalizer::Translate(name));
        // The description as stored; a text key shows in the player's language.
        pravik::NotNull(secondLine)
            ->SetText(info != nullptr && info->desc != nullptr ? TextLocalizer::Translate(info->desc)
                                                               : String::Empty());
        const float fill = unit->maxHP > 0.0f ? unit->hp / unit->maxHP : 0.0f;
        // Health is cut to a whole number and kept from going below 0 in the text, so 0.6 reads as
        // 0 while the bar still shows the remainder.
        SetLines(Line(kValueKey, FloatText(unit->GetInfoStrength())), String::Empty(),
                 String::New(std::to_string(std::max(0, int32_t(unit->hp)))), fill);
        return;
    }
    // A structure's body reports its owner's health.
    DefendedObject* structure = pravik::As<DefendedObject>(object);
    // A selected part leads to its owner, so clicking any piece of the structure shows the same
    // health.
    if (structure == nullptr)
        if (auto* part = pravik::As<DefendedObjectPart>(object))
            structure = part->get_Owner();
    // Tested again because structure may now be the owner, a different object from the one tested
    // at the top.
    if (!Live(structure))
        return;
    pravik::NotNull(titleText)->SetText(TextLocalizer::Get(String::New(kStructureKey)));
    pravik::NotNull(secondLine)->SetText(String::Empty());
    const float fill =
        structure->maxHitPoints > 0.0f ? structure->get_HitPoints() / structure->maxHitPoints : 0.0f;
    SetLines(String::Empty(), String::Empty(),
             String::New(std::to_string(int32_t(structure->get_HitPoints()))), fill);
}

void SelectionInfoWindow::RefreshHazard(RollingHazard* hazard)
{
    if (!Live(hazard))
        return;
    const int32_t variant = hazard->get_Variant();
    // Guards the index into the key table. Another variant leaves the title unchanged, while the
    // health below is still updated.
    if (variant >= 0 && variant < 3)
        pravik::NotNull(titleText)->SetText(TextLocalizer::Get(String::New(kHazardKeys[variant])));
    pravik::NotNull(secondLine)->SetText(String::Empty());
    const float fill = hazard->maxHitPoints > 0.0f ? hazard->get_HitPoints() / hazard->maxHitPoints : 0.0f;
    SetLines(String::Empty(), String::Empty(),
             String::New(std::to_string(std::max(0, int32_t(hazard->get_HitPoints())))), fill);
}

// Fixed texts only; the empty cells and bar clear what an earlier selection left behind.
void SelectionInfoWindow::RefreshMarker(TavroEngine::GameObject* marker)
{
    if (!Live(marker))
        return;
    pravik::NotNull(titleText)->SetText(TextLocalizer::Get(String::New(kMarkerTitleKey)));
    pravik::NotNull(secondLine)->SetText(TextLocalizer::Get(String::New(kMarkerTextKey)));
    SetLines(String::Empty(), String::Empty(), String::Empty(), 0.0f);
}

namespace
{
pravik::FieldInfo kSelectionInfoWindowFields[] = {
    PRAVIK_FIELD(SelectionInfoWindow, titleText, pravik::kFieldPublic),
    PRAVIK_FIELD(SelectionInfoWindow, bar, pravik::kFieldPublic),
    PRAVIK_FIELD(SelectionInfoWindow, secondLine, pravik::kFieldPublic),
    PRAVIK_FIELD(SelectionInfoWindow, statLine1, pravik::kFieldPublic),
    PRAVIK_FIELD(SelectionInfoWindow, statLine2, pravik::kFieldPublic),
    PRAVIK_FIELD(SelectionInfoWindow, statLine3, pravik::kFieldPublic),
    PRAVIK_FIELD(SelectionInfoWindow, shownY, pravik::kFieldPublic),
    PRAVIK_FIELD(SelectionInfoWindow, hiddenY, pravik::kFieldPublic),
    PRAVIK_FIELD(SelectionInfoWindow, selectedTrap, pravik::kFieldPrivate),
    PRAVIK_FIELD(SelectionInfoWindow, selectedUnit, pravik::kFieldPrivate),
    PRAVIK_FIELD(SelectionInfoWindow, selectedMarker, pravik::kFieldPrivate),
    PRAVIK_FIELD(SelectionInfoWindow, selectedHazard, pravik::kFieldPrivate),
    PRAVIK_FIELD(SelectionInfoWindow, holdTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(SelectionInfoWindow, topOffset, pravik::kFieldPrivate),
};
// Open and Close start the two slides by a name string and not by a direct call, so renaming
// SlideIn or SlideOut also means changing kSlideInRoutine or kSlideOutRoutine. SetLines and
// ClearSelection are called directly and have no entry.
pravik::MethodInfo kSelectionInfoWindowMethods[] = {
    PRAVIK_CTOR(SelectionInfoWindow, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, SelectTrap, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, SelectUnit, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, SelectHazard, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, SelectMarker, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, ShowMessage, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, Open, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, Close, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, Update, kPrivateMethod),
    PRAVIK_METHOD(SelectionInfoWindow, RefreshTrap, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, RefreshUnit, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, RefreshHazard, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, RefreshMarker, kPublicMethod),
    PRAVIK_METHOD(SelectionInfoWindow, get_TopOffset, kAccessorMethod),
    PRAVIK_METHOD(SelectionInfoWindow, set_TopOffset, kAccessorMethod),
    PRAVIK_METHOD(SelectionInfoWindow, SlideIn, kPrivateMethod),
    PRAVIK_METHOD(SelectionInfoWindow, SlideOut, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SelectionInfoWindow, {.image = kGameImage,
                                          .name = "SelectionInfoWindow",
                                          .fields = kSelectionInfoWindowFields,
                                          .methods = kSelectionInfoWindowMethods});

} // namespace game
