/*
 * Runs the ring menu that opens over a placed trap: it collects the options, lays their buttons
 * out in a circle, sets tooltips beside the upgrades and animates it all in and out. Open fills a
 * reused pool of buttons and starts coroutines by name, and Close starts the same ones toward zero
 * and leaves a delayed routine to hide the object. The closing flag and the stopping of routines
 * by name keep an opening and a closing from working against each other. UpdateScreenPosition ties
 * the panel, its tooltips and the ring material to the trap as the view moves. The animations
 * count unscaled time, so the game's speed does not change their length.
 */
#include "game/hud/TrapPanel.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>

#include "game/board/FieldCamera.h"
#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/hud/TrapActionButton.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/traps/Trap.h"
#include "game/windows/TooltipWindow.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Boxing.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Time;
using TavroEngine::Vector3;

namespace
{
// Degrees to radians, for the angles OptionAngle returns.
constexpr float kTrapPanelDegrees = 0.017453292f;

// The one ease of the menu's routines: from s toward e over d seconds.
float Ease(float s, float e, float t, float d)
{
    // Quick at first and slowing into the target: from 0 to 1 over 0.3 s, the value at 0.15 s is
    // already about 0.71. The duration d divides, so it has to be above zero; the shortest one
    // passed in this code is 0.1 s.
    return s - (s - e) * std::sin(t / d * kHalfPi);
}

// Where one tooltip goes: the index of its button in the ring, the anchors handed to ShowTrapTier,
// and the step from the option in the panel's local units. Index 0 is the sale, which gets no
// tooltip.
struct TooltipPlace
{
    int32_t button;
    int32_t hAnchor, vAnchor;
    float dx, dy;
};
// Three options: both upgrades described, up-right and up-left; two: the
// one upgrade, up-left.
constexpr TooltipPlace kThreeOptionTips[] = {{1, 2, 2, 0.19f, 0.22f}, {2, 0, 2, -0.19f, 0.22f}};
constexpr TooltipPlace kTwoOptionTips[] = {{1, 2, 0, -0.22f, 0.19f}};
} // namespace

void TrapPanel::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Starts empty; Open adds buttons when a menu needs more than there are and hides the surplus
    // when it needs fewer.
    buttons = pravik::New<System::Collections::Generic::List<TrapActionButton*>>();
}

void TrapPanel::Awake()
{
    // Without the child or its renderer no material is stored here, and UpdateScreenPosition then
    // leaves out the ring's properties.
    TavroEngine::Transform* ring = get_transform()->Find(String::New(kRingChild));
    if (Live(ring))
        if (auto* renderer = ring->GetComponent<TavroEngine::Renderer>(); Live(renderer))
            ringMaterial = renderer->get_material();
}

float TrapPanel::OptionAngle(int32_t index, int32_t count)
{
    // Index 0 sits at 180 degrees, which Open's sine and cosine turn into the bottom of the ring,
    // and the rest follow clockwise. Three options give 180, 300 and 60 degrees: bottom, upper
    // left, upper right. Two give 180 and 0: bottom and top.
    return std::fmod(180.0f + 360.0f / float(count) * float(index), 360.0f);
}

void TrapPanel::Start(const char* routine, pravik::Object* target, float value, float seconds)
{
    // A target that is not there is dropped quietly, so callers can pass optional parts such as
    // the label or the backdrop without a check of their own.
    if (!Live(static_cast<TavroEngine::Object*>(target)))
        return;
    // The slots are target, end value, seconds. The four animation routines unpack them in this
    // order and cast without a check, so the target must be of the type the named routine expects.
    auto* arguments = pravik::Array<pravik::Object*>::New(3);
    arguments->Data()[0] = target;
    arguments->Data()[1] = pravik::Box(value);
    arguments->Data()[2] = pravik::Box(seconds);
    StartCoroutine(String::New(routine), arguments);
}

void TrapPanel::Open(Trap* trap, int32_t gold)
{
    if (!Live(trap))
        return;
    // Left set, this flag would make Close return at once for the menu now opening.
    closing = false;
    selectedTrap = trap;
    TrapInfo* info = DataRepository::GetTrapInfo(trap->kind);
    if (info == nullptr)
        return;

    // The options: sell, the tiers bought from the trap's own, the position.
    auto* codes = pravik::New<System::Collections::Generic::List<int32_t>>();
    // Runs parallel to codes: each Add to one has its partner in the other, and the button at
    // index i takes both entries. A null tier sends Setup down its path for options that are not
    // upgrades.
    auto* tiers = pravik::New<System::Collections::Generic::List<TrapTierInfo*>>();
    codes->Add(kSell);
    tiers->Add(nullptr);
    if (info->tiers != nullptr)
        for (auto entry : *info->tiers)
            if (entry.get_Value() != nullptr && entry.get_Value()->parentTier == trap->get_Tier())
            {
                codes->Add(entry.get_Key());
                tiers->Add(entry.get_Value());
            }
    if (info->positionInput)
    {
        codes->Add(kPositionEntry);
        tiers->Add(nullptr);
    }
    // A trap with two onward tiers has 3 options, or 4 if it also takes a position.
    const int32_t n = codes->get_Count();
    optionCount = n;

    // The pool only grows here: after a menu of 4, one of 3 makes nothing new. Owner and card are
    // set once, when a button is made. Without a prefab there may be fewer buttons than options,
    // so the loops below go by the buttons there are.
    while (Live(optionPrefab) && buttons->get_Count() < n)
    {
        auto* made = static_cast<TavroEngine::GameObject*>(TavroEngine::Object::Instantiate(optionPrefab));
        TrapActionButton* button = made->GetComponent<TrapActionButton>();
        if (Live(ringRoot))
            made->get_transform()->set_parent(ringRoot);
        // Set after the parent, because the local scale is relative to it.
        made->get_transform()->set_localScale(Vector3(kButtonScale, kButtonScale, kButtonScale));
        button->set_Owner(hud);
        button->set_Card(this);
        buttons->Add(button);
    }

    if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
        flow->SetSpeedMode(3, 1.0f);
    if (Live(hud))
        hud->RefreshSpeedToggle();
    // A close still running from a moment ago must not hide this opening,
    // nor shrink and fade what this opening grows.
    for (const char* routine :
         {kCloseAfterDelayRoutine, kScaleToRoutine, kScaleYToRoutine, kFadeSpriteRoutine, kFadeTextRoutine})
        StopCoroutine(String::New(routine));
    get_gameObject()->SetActive(true);
    // Has to come before ShowTooltips, which works out each window's place from the panel's
    // position.
    UpdateScreenPosition();

    for (int32_t i = 0; i < buttons->get_Count(); ++i)
    {
        TrapActionButton* button = buttons->get_Item(i);
        // Surplus buttons are switched off, which also keeps RefreshPrices from touching what they
        // hold from an earlier menu.
        if (i >= n)
        {
            button->get_gameObject()->SetActive(false);
            continue;
        }
        // The angle is measured from the top, so sine gives x and cosine gives y.
        const float a = OptionAngle(i, n) * kTrapPanelDegrees;
        button->get_transform()->set_localPosition(
            Vector3(kRingRadius * std::sin(a), kRingRadius * std::cos(a), 0.0f));
        button->get_gameObject()->SetActive(true);
        button->Setup(int32_t(trap->kind), codes->get_Item(i), tiers->get_Item(i), trap);
        // A button that Close shrank grows back from there; a new one is already at this scale and
        // just grows with the ring root it hangs from.
        Start(kScaleToRoutine, button, kButtonScale, 0.3f);
    }
    // Needs the buttons active and set up, since the colours come from the price and usable flag
    // that Setup stored.
    RefreshPrices(gold);
    if (Live(hud) && Live(hud->cameraRig))
        hud->cameraRig->FocusOn(trap->get_X(), trap->get_Y());

    if (Live(ringRoot))
    {
        // Growth starts from zero at each opening, even if an interrupted close left the ring half
        // shrunk.
        ringRoot->set_localScale(Vector3(0.0f, 0.0f, 0.0f));
        Start(kScaleToRoutine, ringRoot, 1.0f, 0.2f);
    }
    Start(kFadeSpriteRoutine, ringSprite, 1.0f, 0.1f);
    Start(kFadeSpriteRoutine, backdrop, 0.6f, 0.6f);
    if (Live(label))
    {
        // The text fade starts from the alpha it finds, so this makes the label come in from
        // invisible each time.
        Color colour = label->GetColor();
        colour.a = 0.0f;
        label->SetColor(colour);
        Start(kFadeTextRoutine, label, 1.0f, 1.0f);
    }
    GameGlobals::PlaySfx(String::New(kMenuSound));
    ShowTooltips(n);
    PopTooltips();
}

void TrapPanel::ShowTooltips(int32_t count)
{
    if (tooltips == nullptr)
        return;
    // Hides every window first: going from three options to two uses one window fewer, and the
    // second would otherwise stay on the screen.
    for (TooltipWindow* tip : *tooltips)
        if (Live(tip))
            tip->Hide();
    // Stays empty for other counts, so a menu with only the sale, or with four options, shows no
    // tooltips.
    std::span<const TooltipPlace> places;
    if (count == 3)
        places = kThreeOptionTips;
    else if (count == 2)
        places = kTwoOptionTips;
    for (size_t i = 0; i < places.size() && i < tooltips->Length(); ++i)
    {
        TooltipWindow* tip = tooltips->Data()[i];
        const TooltipPlace& place = places[i];
        if (!Live(tip))
            continue;
        if (place.button >= buttons->get_Count())
            continue;
        TrapActionButton* button = buttons->get_Item(place.button);
        // Adds the local positions and leaves the ring root's scale out, because Open has just set
        // that to zero and the sum would otherwise miss where the option ends up.
        const Vector3 at =
            get_transform()->get_localPosition() + button->get_transform()->get_localPosition();
        // The step away from the option is taken before the window keeps
        // itself on the screen, so a trap by an edge leaves it whole.
        tip->ShowTrapTier(button->get_TierInfo(), button->get_ActionKey(), TrapType(button->get_TrapKind()),
                          at.x + place.dx, at.y + place.dy, at.z, place.hAnchor, place.vAnchor);
        // Pulled back over its option, the window goes above the option
        // instead, where the screen has the room.
        TavroEngine::Transform* window = tip->get_transform();
        Vector3 corner = window->get_localPosition();
        const Vector3 option = tip->ToLocalPoint(at.x, at.y, at.z);
        const TavroEngine::Vector2 size = tip->GetFrameSize();
        // The window's x is its centre and its y its top edge. With a width of 0.4 and, say, a
        // reach of 0.1, it covers the option across when their centres are less than 0.3 apart;
        // the next test does the same for the height.
        const bool across = std::fabs(corner.x - option.x) < size.x / 2.0f + kOptionReach;
        const bool level = corner.y > option.y - kOptionReach && corner.y - size.y < option.y + kOptionReach;
        if (!across || !level)
            continue;
        // Above the menu's label too, where the screen has the room for
        // both: a window standing on the option alone would hide the label.
        const float above = option.y + kOptionReach + size.y;
        // The height is added because y is the top edge, which puts the bottom edge on the label.
        // Say half the screen is 1, the option's upper edge 0.6, the label's top 0.8 and the
        // window 0.3 high: 1.1 does not fit, so the window goes to 0.9 and may cover the label. If
        // neither fits, it stays where it was.
        const float aboveLabel = std::max(above, LabelTop(corner.x, size.x) + size.y);
        if (aboveLabel <= TooltipWindow::kHalfHeight)
            corner.y = aboveLabel;
        else if (above <= TooltipWindow::kHalfHeight)
            corner.y = above;
        else
            continue;
        window->set_localPosition(corner);
    }
}

// The upper edge of the label where a window of this centre and width would meet it. With no label
// in the way it returns the bottom of the screen, a value low enough for the caller's max to fall
// back to the place above the option.
float TrapPanel::LabelTop(float centreX, float width)
{
    if (!Live(label))
        return -TooltipWindow::kHalfHeight;
    TavroEngine::Transform* place = label->get_transform();
    const Vector3 scale = place->get_localScale();
    const Vector3 at = get_transform()->get_localPosition() + place->get_localPosition();
    const TavroEngine::Bounds box = label->GetEstimatedMeshBoundsForString(label->GetText());
    const float x = at.x + box.get_center().x * scale.x;
    const float halfWidth = std::fabs(box.get_extents().x * scale.x);
    // A label without width, as with no text, counts as not in the way, and so does one that only
    // touches the window's side.
    if (halfWidth == 0.0f || std::fabs(centreX - x) >= width / 2.0f + halfWidth)
        return -TooltipWindow::kHalfHeight;
    return at.y + box.get_center().y * scale.y + std::fabs(box.get_extents().y * scale.y);
}

void TrapPanel::PopTooltips()
{
    if (tooltips == nullptr)
        return;
    for (int32_t i = int32_t(tooltips->Length()) - 1; i >= 0; --i)
    {
        TooltipWindow* tip = tooltips->Data()[i];
        if (!Live(tip))
            continue;
        // Flattened to no height and then unfolded, which is why this runs after ShowTooltips has
        // placed the windows.
        tip->get_transform()->set_localScale(Vector3(1.0f, 0.0f, 1.0f));
        Start(kScaleYToRoutine, tip, 1.0f, 0.3f);
    }
}

void TrapPanel::RefreshPrices(int32_t gold)
{
    if (!IsOpen())
        return;
    for (TrapActionButton* button : *buttons)
        if (button->get_gameObject()->get_activeSelf())
            button->RefreshAffordability(gold);
}

// Starts the shrinking and fading and returns at once; the object stays active until
// CloseAfterDelay ends. A second call during that time does nothing, so the sound and the
// animations do not start over.
void TrapPanel::Close(bool restoreSpeed)
{
    if (!IsOpen() || closing)
        return;
    closing = true;
    for (int32_t i = buttons->get_Count() - 1; i >= 0; --i)
        Start(kScaleToRoutine, buttons->get_Item(i), 0.0f, 0.15f);
    if (tooltips != nullptr)
        for (int32_t i = int32_t(tooltips->Length()) - 1; i >= 0; --i)
            Start(kScaleYToRoutine, tooltips->Data()[i], 0.0f, 0.15f);
    Start(kScaleToRoutine, ringRoot, 0.0f, 0.3f);
    Start(kFadeSpriteRoutine, ringSprite, 0.0f, 0.15f);
    Start(kFadeSpriteRoutine, backdrop, 0.0f, 0.15f);
    // Open's label fade lasts a full second. Closed after 0.4 s, the label would be gone at 0.55 s
    // and the older fade would then bring it back. The stop goes by name, so it must come before
    // the new fade starts or it would end that one too.
    StopCoroutine(String::New(kFadeTextRoutine));
    Start(kFadeTextRoutine, label, 0.0f, 0.15f);
    GameGlobals::PlaySfx(String::New(kMenuSound));
    if (Live(hud))
        hud->HideSelectionInfo();
    // Hiding the object here instead would take the menu away before its closing animation could
    // be seen.
    StartCoroutine(String::New(kCloseAfterDelayRoutine));
    // Open set mode 3; a caller that passes false leaves the speed mode as it is.
    if (restoreSpeed)
        if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
            flow->SetSpeedMode(4, 1.0f);
}

void TrapPanel::CloseIfTrapGone()
{
    // Covers a trap that goes away while its menu is open, for whatever reason.
    if (IsOpen() && !Live(selectedTrap))
        Close(true);
}

void TrapPanel::UpdateScreenPosition()
{
    if (Live(selectedTrap))
    {
        Vector3 eye(0.0f, 0.0f, 0.0f);
        float zoom = 1.0f;
        if (Live(hud) && Live(hud->cameraRig))
        {
            zoom = hud->cameraRig->get_Zoom();
            if (Live(hud->cameraRig->view))
                eye = hud->cameraRig->view->get_localPosition();
        }
        const Vector3 was = get_transform()->get_localPosition();
        // The trap's offset from the view, scaled by the zoom: at zoom 1.5, a trap at (2, 1) seen
        // from (0.5, 0) puts the panel at (2.25, 1.5). Without a rig the zoom is 1 and the view
        // sits at the origin.
        const Vector3 now(zoom * (selectedTrap->get_X() - eye.x), zoom * (selectedTrap->get_Y() - eye.y),
                          0.0f);
        get_transform()->set_localPosition(now);
        // The tooltips shown beside the options go along as the view glides.
        if (tooltips != nullptr)
            for (TooltipWindow* tip : *tooltips)
                if (Live(tip) && tip->get_gameObject()->get_activeSelf())
                {
                    TavroEngine::Transform* place = tip->get_transform();
                    const Vector3 at = place->get_localPosition();
                    // Moved by the panel's own step rather than placed anew, which keeps the spot
                    // ShowTooltips chose, a window lifted above its option included. The old
                    // position therefore has to be read before the new one is set.
                    place->set_localPosition(Vector3(at.x + now.x - was.x, at.y + now.y - was.y, at.z));
                }
    }
    if (Live(ringMaterial))
    {
        const Vector3 at = get_transform()->get_localPosition();
        ringMaterial->SetFloat(String::New(kCentreXProperty), at.x);
        ringMaterial->SetFloat(String::New(kCentreYProperty), at.y);
        // The radius follows the ring root as ScaleTo changes it: 0.3 at half scale, 0.6 when
        // fully open. It is written even when the trap is gone, so the ring still shrinks with a
        // closing menu.
        ringMaterial->SetFloat(String::New(kRadiusProperty),
                               (Live(ringRoot) ? ringRoot->get_localScale().x : 1.0f) * 0.6f);
    }
}

// Scales evenly on all axes, taking the current x as the start, so it carries on smoothly from a
// half-finished animation.
pravik::Routine TrapPanel::ScaleTo(pravik::Array<pravik::Object*>* arguments)
{
    TavroEngine::Transform* transform =
        static_cast<TavroEngine::Component*>(arguments->Data()[0])->get_transform();
    const float e = pravik::Unbox<float>(arguments->Data()[1]);
    const float d = pravik::Unbox<float>(arguments->Data()[2]);
    const float s = transform->get_localScale().x;
    // The time starts one frame in, so the first step already moves. With frames of 0.125 s and a
    // duration of 0.3 s, it eases at 0.125 and 0.25, and at 0.375 the loop ends and the exact end
    // value is set below.
    for (float t = Time::get_unscaledDeltaTime(); t <= d; t += Time::get_unscaledDeltaTime())
    {
        const float v = Ease(s, e, t, d);
        transform->set_localScale(Vector3(v, v, v));
        co_yield nullptr;
    }
    transform->set_localScale(Vector3(e, e, e));
}

// Unfolds or folds a tooltip in height alone.
pravik::Routine TrapPanel::ScaleYTo(pravik::Array<pravik::Object*>* arguments)
{
    TavroEngine::Transform* transform =
        static_cast<TavroEngine::Component*>(arguments->Data()[0])->get_transform();
    const float e = pravik::Unbox<float>(arguments->Data()[1]);
    const float d = pravik::Unbox<float>(arguments->Data()[2]);
    const float s = transform->get_localScale().y;
    auto set = [transform](float y)
    {
        // Read back at each step so that only y is replaced and a change to x or z made meanwhile
        // is kept.
        Vector3 scale = transform->get_localScale();
        scale.y = y;
        transform->set_localScale(scale);
    };
    for (float t = Time::get_unscaledDeltaTime(); t <= d; t += Time::get_unscaledDeltaTime())
    {
        set(Ease(s, e, t, d));
        co_yield nullptr;
    }
    set(e);
}

pravik::Routine TrapPanel::FadeSprite(pravik::Array<pravik::Object*>* arguments)
{
    auto* sprite = static_cast<px2dBaseSprite*>(arguments->Data()[0]);
    const float e = pravik::Unbox<float>(arguments->Data()[1]);
    const float d = pravik::Unbox<float>(arguments->Data()[2]);
    const float s = sprite->GetColor().a;
    auto set = [sprite](float a)
    {
        // Only the alpha is replaced; a tint set on the sprite during the fade survives.
        Color colour = sprite->GetColor();
        colour.a = a;
        sprite->SetColor(colour);
    };
    for (float t = Time::get_unscaledDeltaTime(); t <= d; t += Time::get_unscaledDeltaTime())
    {
        set(Ease(s, e, t, d));
        co_yield nullptr;
    }
    set(e);
}

// The text counterpart of FadeSprite. Having its own name lets Close stop the label's fade without
// ending those of the sprites.
pravik::Routine TrapPanel::FadeText(pravik::Array<pravik::Object*>* arguments)
{
    auto* text = static_cast<px2dTextMesh*>(arguments->Data()[0]);
    const float e = pravik::Unbox<float>(arguments->Data()[1]);
    const float d = pravik::Unbox<float>(arguments->Data()[2]);
    const float s = text->GetColor().a;
    auto set = [text](float a)
    {
        Color colour = text->GetColor();
        colour.a = a;
        text->SetColor(colour);
    };
    for (float t = Time::get_unscaledDeltaTime(); t <= d; t += Time::get_unscaledDeltaTime())
    {
        set(Ease(s, e, t, d));
        co_yield nullptr;
    }
    set(e);
}

// Hides the tooltips however the panel comes to be disabled, not just at the end of a normal
// close.
void TrapPanel::OnDisable()
{
    if (tooltips != nullptr)
        for (TooltipWindow* tip : *tooltips)
            if (Live(tip))
                tip->Hide();
}

// The last step of a close. Open stops this routine by name, or a menu reopened within the delay
// would vanish when it ran out.
pravik::Routine TrapPanel::CloseAfterDelay()
{
    for (float waited = 0.0f; waited < kCloseDelay; waited += Time::get_unscaledDeltaTime())
        co_yield nullptr;
    get_gameObject()->SetActive(false);
    // ScaleTo left the root at zero. Full scale is restored only after the object is hidden, so
    // the ring does not flash up, and Open sets it to zero again before growing it.
    if (Live(ringRoot))
        ringRoot->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
}

namespace
{
pravik::FieldInfo kTrapPanelFields[] = {
    PRAVIK_FIELD(TrapPanel, optionPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapPanel, backdrop, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapPanel, ringSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapPanel, ringRoot, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapPanel, label, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapPanel, selectedTrap, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapPanel, buttons, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapPanel, hud, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapPanel, tooltips, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapPanel, ringMaterial, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapPanel, closing, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapPanel, optionCount, pravik::kFieldPrivate),
};
// The coroutines are listed with the other methods; Start and Close hand the engine their names as
// strings, not pointers.
pravik::MethodInfo kTrapPanelMethods[] = {
    PRAVIK_CTOR(TrapPanel, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, IsOpen, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(TrapPanel, SetTrap, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, GetTrap, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, Open, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, Close, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, RefreshPrices, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, CloseIfTrapGone, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, OptionAngle, kStaticMethod),
    PRAVIK_METHOD(TrapPanel, Awake, kPrivateMethod),
    PRAVIK_METHOD(TrapPanel, Update, kPrivateMethod),
    PRAVIK_METHOD(TrapPanel, LateUpdate, kPrivateMethod),
    PRAVIK_METHOD(TrapPanel, UpdateScreenPosition, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, ScaleTo, kPrivateMethod),
    PRAVIK_METHOD(TrapPanel, ScaleYTo, kPrivateMethod),
    PRAVIK_METHOD(TrapPanel, FadeSprite, kPrivateMethod),
    PRAVIK_METHOD(TrapPanel, FadeText, kPrivateMethod),
    PRAVIK_METHOD(TrapPanel, CloseAfterDelay, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TrapPanel, {.image = kGameImage,
                                .name = "TrapPanel",
                                .fields = kTrapPanelFields,
                                .methods = kTrapPanelMethods});

} // namespace game
