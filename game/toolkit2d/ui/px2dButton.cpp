/*
 * Turns touches and left mouse presses on a collider into button events, sprite changes, sounds
 * and a message. Start finds or adds the parts a press depends on; Update then looks for a new
 * press and starts PressSequence, a coroutine that follows that one finger or the mouse until it
 * is released. The busy flag spans the whole sequence, so a button runs one press at a time.
 * Sprites, sounds and events go through small helpers that do nothing when their index, clip or
 * handler is absent.
 */
#include "game/toolkit2d/ui/px2dButton.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/camera/px2dCamera.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/physics/RaycastHit.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Input;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

pravik::FieldInfo kButtonFields[] = {
    PRAVIK_FIELD(px2dButton, viewCamera, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, downSpriteName, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, upSpriteName, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, pressedSpriteName, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, downSpriteIndex, kRunTime),
    PRAVIK_FIELD(px2dButton, upSpriteIndex, kRunTime),
    PRAVIK_FIELD(px2dButton, pressedSpriteIndex, kRunTime),
    PRAVIK_FIELD(px2dButton, downSound, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, upSound, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, pressedSound, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, messageTarget, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, messageName, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, buttonSprite, kRunTime),
    PRAVIK_FIELD(px2dButton, busy, kRunTime),
    PRAVIK_FIELD(px2dButton, heldScale, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, scaleDuration, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, pressedHold, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dButton, onPressed, kRunTime),
    PRAVIK_FIELD(px2dButton, onHeld, kRunTime),
    PRAVIK_FIELD(px2dButton, onDown, kRunTime),
    PRAVIK_FIELD(px2dButton, onUp, kRunTime),
};
// Helpers such as ShowSprite, HitsFirst and TrackedPoint are not listed here, so a lookup by name
// through this table does not find them.
pravik::MethodInfo kButtonMethods[] = {
    PRAVIK_CTOR(px2dButton, kPublicMethod),
    PRAVIK_METHOD(px2dButton, ResolveSpriteIndices, kPublicMethod),
    PRAVIK_METHOD(px2dButton, PlaySound, kPublicMethod),
    PRAVIK_METHOD(px2dButton, ReleaseBusy, kPublicMethod),
    PRAVIK_METHOD(px2dButton, add_onPressed, kAccessorMethod),
    PRAVIK_METHOD(px2dButton, remove_onPressed, kAccessorMethod),
    PRAVIK_METHOD(px2dButton, add_onHeld, kAccessorMethod),
    PRAVIK_METHOD(px2dButton, remove_onHeld, kAccessorMethod),
    PRAVIK_METHOD(px2dButton, add_onDown, kAccessorMethod),
    PRAVIK_METHOD(px2dButton, remove_onDown, kAccessorMethod),
    PRAVIK_METHOD(px2dButton, add_onUp, kAccessorMethod),
    PRAVIK_METHOD(px2dButton, remove_onUp, kAccessorMethod),
    PRAVIK_METHOD(px2dButton, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dButton, Update, kPrivateMethod),
    PRAVIK_METHOD(px2dButton, PressSequence, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dButtonHandler, {.image = kGameImage, .name = "px2dButtonHandler"});
PRAVIK_DEFINE_CLASS(px2dButton, {.image = kGameImage,
                                 .name = "px2dButton",
                                 .fields = kButtonFields,
                                 .methods = kButtonMethods});

void px2dButton::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    downSpriteName = String::New(kDefaultDownSprite);
    upSpriteName = String::New(kDefaultUpSprite);
    pressedSpriteName = String::New(kDefaultUpSprite);
    // -1 means no sprite; ShowSprite skips it, so a button without a sprite component still works.
    downSpriteIndex = upSpriteIndex = pressedSpriteIndex = -1;
    heldScale = 1.1f;
    scaleDuration = 0.05f;
    pressedHold = 0.3f;
}

void px2dButton::Start()
{
    if (!Live(viewCamera))
    {
        // Climbs from this object through its parents and stops at the nearest one that carries a
        // camera. The primary toolkit camera and then the engine's main camera are tried only when
        // that finds none.
        for (TavroEngine::Transform* at = get_transform(); Live(at) && !Live(viewCamera);
             at = at->get_parent())
            viewCamera = at->GetComponent<TavroEngine::Camera>();
        if (!Live(viewCamera) && Live(px2dCamera::s_PrimaryCamera))
            viewCamera = px2dCamera::s_PrimaryCamera->GetEngineCamera();
        if (!Live(viewCamera))
            viewCamera = TavroEngine::Camera::get_main();
    }
    buttonSprite = GetComponent<px2dBaseSprite>();
    if (Live(buttonSprite))
        ResolveSpriteIndices();
    // Both hit tests return false without a collider, so one is added here. The box keeps its own
    // width and height and gets a depth of 0.2 for the ray to meet.
    if (!Live(GetComponent<TavroEngine::Collider>()))
    {
        auto* box = get_gameObject()->AddComponent<TavroEngine::BoxCollider>();
        Vector3 size = box->get_size();
        box->set_size(Vector3(size.x, size.y, 0.2f));
    }
    // An audio source is added only when at least one clip is set; PlaySound looks it up again at
    // each call and stays silent without one.
    const bool sounds = Live(downSound) || Live(upSound) || Live(pressedSound);
    if (sounds && !Live(GetComponent<TavroEngine::AudioSource>()))
        get_gameObject()->AddComponent<TavroEngine::AudioSource>()->set_playOnAwake(false);
}

// Turns the three names into indices once, so presses need no name lookup. Call it again after
// changing a name. buttonSprite must be set if a name is not empty, which Start checks before
// calling.
void px2dButton::ResolveSpriteIndices()
{
    auto resolve = [this](String* name)
    { return String::IsNullOrEmpty(name) ? -1 : buttonSprite->IndexOfSpriteName(name); };
    downSpriteIndex = resolve(downSpriteName);
    upSpriteIndex = resolve(upSpriteName);
    pressedSpriteIndex = resolve(pressedSpriteName);
}

void px2dButton::PlaySound(TavroEngine::AudioClip* clip)
{
    auto* source = GetComponent<TavroEngine::AudioSource>();
    if (Live(source) && Live(clip))
        source->PlayOneShot(clip, 1.0f);
}

void px2dButton::ShowSprite(int32_t index)
{
    if (index != -1 && Live(buttonSprite))
        buttonSprite->SetSpriteIndex(index);
}

void px2dButton::Raise(px2dButtonHandler* handlers)
{
    if (handlers != nullptr)
        handlers->Invoke(this);
}

// Tests this collider alone and ignores anything in front of it. PressSequence uses it to follow a
// press that has already begun.
bool px2dButton::HitsOwnCollider(Vector2 screen)
{
    auto* collider = GetComponent<TavroEngine::Collider>();
    if (!Live(collider) || !Live(viewCamera))
        return false;
    TavroEngine::RaycastHit hit{};
    return collider->Raycast(viewCamera->ScreenPointToRay(Vector3(screen.x, screen.y, 0)), hit, kHitReach);
}

// Stricter than HitsOwnCollider: a press may begin only where nothing covers the button.
bool px2dButton::HitsFirst(Vector2 screen)
{
    auto* collider = GetComponent<TavroEngine::Collider>();
    if (!Live(collider) || !Live(viewCamera))
        return false;
    const TavroEngine::Ray ray = viewCamera->ScreenPointToRay(Vector3(screen.x, screen.y, 0));
    TavroEngine::RaycastHit hit{};
    if (!collider->Raycast(ray, hit, kHitReach))
        return false;
    // The second cast stops just short of this collider's own hit point, so the button does not
    // block itself; whatever it meets lies nearer to the camera.
    return !TavroEngine::Physics::Raycast(ray, hit.get_distance() - kBlockerMargin);
}

void px2dButton::Update()
{
    if (busy)
        return;
    if (Input::get_multiTouchEnabled())
        for (int32_t i = 0; i < Input::get_touchCount(); ++i)
        {
            // The press is handed on by finger id, since a touch's index can change from frame to
            // frame. Returning after the first hit keeps the mouse test below from starting a
            // second sequence.
            const TavroEngine::Touch touch = Input::GetTouch(i);
            if (touch.get_phase() == TavroEngine::TouchPhase::Began && HitsFirst(touch.get_position()))
            {
                StartCoroutine(PressSequence(touch.get_fingerId()));
                return;
            }
        }
    if (Input::GetMouseButtonDown(0))
    {
        const Vector3 mouse = Input::get_mousePosition();
        if (HitsFirst(Vector2(mouse.x, mouse.y)))
            StartCoroutine(PressSequence(kMouseFinger));
    }
}

// Gives the current screen position of the finger or mouse. False means the press is over: button
// up, touch ended or cancelled, or finger no longer listed; point is then left as it was.
bool px2dButton::TrackedPoint(int32_t fingerId, Vector2& point)
{
    if (fingerId == kMouseFinger)
    {
        if (!Input::GetMouseButton(0))
            return false;
        const Vector3 mouse = Input::get_mousePosition();
        point = Vector2(mouse.x, mouse.y);
        return true;
    }
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const TavroEngine::Touch touch = Input::GetTouch(i);
        if (touch.get_fingerId() != fingerId)
            continue;
        const TavroEngine::TouchPhase phase = touch.get_phase();
        if (phase == TavroEngine::TouchPhase::Ended || phase == TavroEngine::TouchPhase::Cancelled)
            return false;
        point = touch.get_position();
        return true;
    }
    return false;
}

// Sets the scale for the time passed since start and returns true once the end is reached. With a
// 1, b 1.1 and a duration of 0.05, 0.025 seconds in gives 1.05 times baseScale. A duration of zero
// goes straight to b without dividing by it.
bool px2dButton::ScaleStep(float a, float b, float start)
{
    const float t = TavroEngine::Time::get_realtimeSinceStartup() - start;
    if (t < scaleDuration)
    {
        get_transform()->set_localScale(
            baseScale * TavroEngine::Mathf::Lerp(a, b, TavroEngine::Mathf::Clamp01(t / scaleDuration)));
        return false;
    }
    get_transform()->set_localScale(baseScale * b);
    return true;
}

void px2dButton::EnterDown()
{
    PlaySound(downSound);
    ShowSprite(downSpriteIndex);
    Raise(onDown);
}

pravik::Routine px2dButton::PressSequence(int32_t fingerId)
{
    busy = true;
    // Starts true because Update has already found the press on the button.
    bool inside = true;
    // Read anew for each press, so a scale set between presses is kept; ScaleStep multiplies this
    // value and not the current scale, so steps do not add up.
    baseScale = get_transform()->get_localScale();
    if (heldScale != 1.0f)
        for (float start = TavroEngine::Time::get_realtimeSinceStartup(); !ScaleStep(1.0f, heldScale, start);)
            co_yield nullptr;
    EnterDown();

    Vector2 point;
    // Only a change between hit and inside causes a transition. Two frames inside, one outside,
    // one back inside and then release raise down, held, held, up, down, held, up, pressed. The
    // finger is not sampled while a scale animation runs.
    while (TrackedPoint(fingerId, point))
    {
        const bool hit = HitsOwnCollider(point);
        if (hit == inside)
        {
            if (inside)
                Raise(onHeld);
        }
        else if (hit)
        {
            if (heldScale != 1.0f)
                for (float start = TavroEngine::Time::get_realtimeSinceStartup();
                     !ScaleStep(1.0f, heldScale, start);)
                    co_yield nullptr;
            EnterDown();
            inside = true;
            Raise(onHeld);
        }
        else
        {
            if (heldScale != 1.0f)
                for (float start = TavroEngine::Time::get_realtimeSinceStartup();
                     !ScaleStep(heldScale, 1.0f, start);)
                    co_yield nullptr;
            PlaySound(upSound);
            ShowSprite(upSpriteIndex);
            Raise(onUp);
            inside = false;
        }
        // Waits for the next frame; without it an unchanged pointer would keep this loop spinning
        // within one frame.
        co_yield nullptr;
    }

    // A release outside skips all of this: leaving the button has already restored the scale and
    // raised onUp, and no press is reported.
    if (inside)
    {
        if (heldScale != 1.0f)
            for (float start = TavroEngine::Time::get_realtimeSinceStartup();
                 !ScaleStep(heldScale, 1.0f, start);)
                co_yield nullptr;
        PlaySound(pressedSound);
        ShowSprite(pressedSpriteIndex);
        if (Live(messageTarget) && !String::IsNullOrEmpty(messageName))
            messageTarget->SendMessage(messageName, this, TavroEngine::SendMessageOptions::RequireReceiver);
        Raise(onUp);
        Raise(onPressed);
        // The message or a handler may have deactivated the object. The hold is then skipped, so
        // the sequence reaches its end without having to be resumed.
        if (get_gameObject()->get_activeInHierarchy())
            for (float start = TavroEngine::Time::get_realtimeSinceStartup();
                 TavroEngine::Time::get_realtimeSinceStartup() - start < pressedHold;)
                co_yield nullptr;
        ShowSprite(upSpriteIndex);
    }
    // Cleared only after the hold, so new presses are ignored while the pressed sprite shows, 0.3
    // seconds by default.
    busy = false;
}

} // namespace game
