#include "game/toolkit2d/ui/px2dUIFeedbackItems.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUIClock.h"
#include "game/toolkit2d/ui/px2dUIManager.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Camera.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Vector3;

pravik::FieldInfo kTweenFields[] = {
    PRAVIK_FIELD(px2dUITweenItem, restScale, kRunTime),
    PRAVIK_FIELD(px2dUITweenItem, pressedScale, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITweenItem, tweenDuration, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITweenItem, holdWhilePressed, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITweenItem, releaseEndsPress, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUITweenItem, tweenRunning, kRunTime),
    PRAVIK_FIELD(px2dUITweenItem, tweenTarget, kRunTime),
    PRAVIK_FIELD(px2dUITweenItem, tweenStart, kRunTime),
    PRAVIK_FIELD(px2dUITweenItem, tweenElapsed, kRunTime),
};
pravik::MethodInfo kTweenMethods[] = {
    PRAVIK_CTOR(px2dUITweenItem, kPublicMethod),
    PRAVIK_METHOD(px2dUITweenItem, get_ReleaseEndsPress, kAccessorMethod),
    PRAVIK_METHOD(px2dUITweenItem, set_ReleaseEndsPress, kAccessorMethod),
    PRAVIK_METHOD(px2dUITweenItem, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dUITweenItem, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUITweenItem, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUITweenItem, ScaleTween, kPrivateMethod),
};
pravik::FieldInfo kDragFields[] = {
    PRAVIK_FIELD(px2dUIDragItem, grabOffset, kRunTime),
    PRAVIK_FIELD(px2dUIDragItem, dragging, kRunTime),
};
pravik::MethodInfo kDragMethods[] = {
    PRAVIK_METHOD(px2dUIDragItem, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIDragItem, OnDisable, kPrivateMethod),
};
pravik::FieldInfo kSoundFields[] = {
    PRAVIK_FIELD(px2dUISoundItem, pressSound, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUISoundItem, liftSound, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUISoundItem, clickSound, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUISoundItem, releaseSound, pravik::kFieldPublic),
};
pravik::MethodInfo kSoundMethods[] = {
    PRAVIK_METHOD(px2dUISoundItem, PlayClip, kStaticMethod),
    PRAVIK_METHOD(px2dUISoundItem, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUISoundItem, OnDisable, kPrivateMethod),
};
pravik::MethodInfo kAnimatorMethods[] = {
    PRAVIK_METHOD(px2dUISpriteAnimator, Update, kPrivateMethod),
};
pravik::FieldInfo kAudioFields[] = {
    PRAVIK_FIELD(px2dUIAudioManager, audioSource, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(px2dUIAudioManager, instance, pravik::kFieldPrivate),
};
pravik::MethodInfo kAudioMethods[] = {
    PRAVIK_METHOD(px2dUIAudioManager, get_Instance, kStaticAccessor),
    PRAVIK_METHOD(px2dUIAudioManager, Play, kPublicMethod),
    PRAVIK_METHOD(px2dUIAudioManager, Awake, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dUITweenItem, {.image = kGameImage,
                                      .name = "px2dUITweenItem",
                                      .fields = kTweenFields,
                                      .methods = kTweenMethods});
PRAVIK_DEFINE_CLASS(px2dUIDragItem, {.image = kGameImage,
                                     .name = "px2dUIDragItem",
                                     .fields = kDragFields,
                                     .methods = kDragMethods});
PRAVIK_DEFINE_CLASS(px2dUISoundItem, {.image = kGameImage,
                                      .name = "px2dUISoundItem",
                                      .fields = kSoundFields,
                                      .methods = kSoundMethods});
PRAVIK_DEFINE_CLASS(px2dUISpriteAnimator,
                    {.image = kGameImage, .name = "px2dUISpriteAnimator", .methods = kAnimatorMethods});
PRAVIK_DEFINE_CLASS(px2dUIAudioManager, {.image = kGameImage,
                                         .name = "px2dUIAudioManager",
                                         .fields = kAudioFields,
                                         .methods = kAudioMethods});

px2dUIAudioManager* px2dUIAudioManager::instance = nullptr;

// ---- tween item

void px2dUITweenItem::Ctor()
{
    px2dUIBaseItemControl::Ctor();
    pressedScale = Vector3(0.9f, 0.9f, 1.0f);
    tweenDuration = 0.1f;
    holdWhilePressed = true;
    tweenTarget = Vector3(1, 1, 1);
    tweenStart = Vector3(1, 1, 1);
}

void px2dUITweenItem::Awake()
{
    restScale = get_transform()->get_localScale();
}

void px2dUITweenItem::OnEnable()
{
    if (Live(item))
    {
        item->add_Pressed(PX2D_ITEM_HANDLER(px2dUITweenItem, OnPressed));
        if (holdWhilePressed)
        {
            if (releaseEndsPress)
                item->add_Released(PX2D_ITEM_HANDLER(px2dUITweenItem, OnLifted));
            else
                item->add_Lifted(PX2D_ITEM_HANDLER(px2dUITweenItem, OnLifted));
        }
    }
    tweenRunning = false;
    tweenElapsed = 0.0f;
    get_transform()->set_localScale(restScale);
}

void px2dUITweenItem::OnDisable()
{
    if (!Live(item))
        return;
    item->remove_Pressed(PX2D_ITEM_HANDLER(px2dUITweenItem, OnPressed));
    item->remove_Released(PX2D_ITEM_HANDLER(px2dUITweenItem, OnLifted));
    item->remove_Lifted(PX2D_ITEM_HANDLER(px2dUITweenItem, OnLifted));
}

void px2dUITweenItem::TweenTo(Vector3 target, Vector3 from)
{
    tweenTarget = target;
    tweenStart = from;
    if (!tweenRunning)
    {
        StartCoroutine(ScaleTween());
        tweenRunning = true;
    }
}

void px2dUITweenItem::OnPressed()
{
    if (tweenDuration <= 0.0f)
    {
        get_transform()->set_localScale(pressedScale);
        return;
    }
    get_transform()->set_localScale(restScale);
    TweenTo(pressedScale, restScale);
}

void px2dUITweenItem::OnLifted()
{
    if (tweenDuration <= 0.0f)
    {
        get_transform()->set_localScale(restScale);
        return;
    }
    TweenTo(restScale, get_transform()->get_localScale());
}

pravik::Routine px2dUITweenItem::ScaleTween()
{
    tweenElapsed = 0.0f;
    for (;;)
    {
        if (!(tweenElapsed < tweenDuration))
            break;
        get_transform()->set_localScale(Vector3::Lerp(tweenStart, tweenTarget, tweenElapsed / tweenDuration));
        co_yield nullptr;
        tweenElapsed += px2dUIClock::DeltaTime();
    }
    get_transform()->set_localScale(tweenTarget);
    tweenRunning = false;
    // Not held: a finished shrink grows back by itself (a finished growth
    // would otherwise start another tween to where it already is, forever).
    if (!holdWhilePressed && tweenTarget != restScale)
        OnLifted();
}

// ---- drag item

void px2dUIDragItem::OnEnable()
{
    if (!Live(item))
        return;
    item->add_Pressed(PX2D_ITEM_HANDLER(px2dUIDragItem, OnDragPressed));
    item->add_Released(PX2D_ITEM_HANDLER(px2dUIDragItem, OnDragReleased));
}

void px2dUIDragItem::OnDisable()
{
    if (Live(item))
    {
        item->remove_Pressed(PX2D_ITEM_HANDLER(px2dUIDragItem, OnDragPressed));
        item->remove_Released(PX2D_ITEM_HANDLER(px2dUIDragItem, OnDragReleased));
    }
    if (dragging)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_InputProcessed(PX2D_ITEM_HANDLER(px2dUIDragItem, FollowPointer));
    dragging = false;
}

bool px2dUIDragItem::DragPosition(Vector3& position)
{
    TavroEngine::Camera* camera = px2dUIManager::get_Instance()->CameraForObject(get_gameObject());
    if (!Live(camera))
        return false;
    const TavroEngine::Vector2 screen = item->Pointer().position;
    const float z = get_transform()->get_position().z;
    const Vector3 w = camera->ScreenToWorldPoint(
        Vector3(screen.x, screen.y, z - camera->get_transform()->get_position().z));
    position = Vector3(w.x, w.y, z) + grabOffset;
    return true;
}

void px2dUIDragItem::OnDragPressed()
{
    if (!dragging)
        px2dUIManager::get_Instance()->add_InputProcessed(PX2D_ITEM_HANDLER(px2dUIDragItem, FollowPointer));
    dragging = true;
    grabOffset = Vector3(0, 0, 0);
    Vector3 at;
    if (DragPosition(at))
        grabOffset = get_transform()->get_position() - at;
}

void px2dUIDragItem::FollowPointer()
{
    Vector3 at;
    if (DragPosition(at))
        get_transform()->set_position(at);
}

void px2dUIDragItem::OnDragReleased()
{
    if (dragging)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_InputProcessed(PX2D_ITEM_HANDLER(px2dUIDragItem, FollowPointer));
    dragging = false;
}

// ---- sound item

void px2dUISoundItem::PlayClip(TavroEngine::AudioClip* clip)
{
    px2dUIAudioManager::get_Instance()->Play(clip);
}

void px2dUISoundItem::OnEnable()
{
    if (!Live(item))
        return;
    if (Live(pressSound))
        item->add_Pressed(PX2D_ITEM_HANDLER(px2dUISoundItem, OnPressSound));
    if (Live(liftSound))
        item->add_Lifted(PX2D_ITEM_HANDLER(px2dUISoundItem, OnLiftSound));
    if (Live(clickSound))
        item->add_Clicked(PX2D_ITEM_HANDLER(px2dUISoundItem, OnClickSound));
    if (Live(releaseSound))
        item->add_Released(PX2D_ITEM_HANDLER(px2dUISoundItem, OnReleaseSound));
}

void px2dUISoundItem::OnDisable()
{
    if (!Live(item))
        return;
    item->remove_Pressed(PX2D_ITEM_HANDLER(px2dUISoundItem, OnPressSound));
    item->remove_Lifted(PX2D_ITEM_HANDLER(px2dUISoundItem, OnLiftSound));
    item->remove_Clicked(PX2D_ITEM_HANDLER(px2dUISoundItem, OnClickSound));
    item->remove_Released(PX2D_ITEM_HANDLER(px2dUISoundItem, OnReleaseSound));
}

// ---- UI sprite animator

void px2dUISpriteAnimator::Update()
{
    Advance(px2dUIClock::DeltaTime());
}

// ---- UI audio manager

px2dUIAudioManager* px2dUIAudioManager::get_Instance()
{
    if (Live(instance))
        return instance;
    instance = Object::FindObjectOfType<px2dUIAudioManager>();
    if (Live(instance))
        return instance;
    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New(kObjectName));
    instance = holder->AddComponent<px2dUIAudioManager>();
    return instance;
}

void px2dUIAudioManager::Awake()
{
    if (!Live(instance))
        instance = this;
    else if (instance != this)
    {
        Object::Destroy(this);
        return;
    }
    SetupAudioSource();
}

void px2dUIAudioManager::SetupAudioSource()
{
    if (Live(audioSource))
        return;
    audioSource = GetComponent<TavroEngine::AudioSource>();
    if (Live(audioSource))
        return;
    audioSource = get_gameObject()->AddComponent<TavroEngine::AudioSource>();
    audioSource->set_playOnAwake(false);
}

void px2dUIAudioManager::Play(TavroEngine::AudioClip* clip)
{
    if (!Live(audioSource))
        SetupAudioSource();
    audioSource->PlayOneShot(clip, TavroEngine::AudioListener::get_volume());
}

} // namespace game
