/*
 * Turns calls on the old sprite component into calls on a px2dSpriteAnimator. GetAnimator is the
 * way in: it caches the animator or makes one from the legacy settings. Notifications travel the
 * other way, from the animator's delegates, set in OnEnable, through two bridge methods that
 * reshape the arguments for the old handlers.
 */
#include "game/toolkit2d/sprites/px2dAnimatedSprite.h"

namespace game
{

namespace
{
using System::String;

// The cache and the two handlers are marked not serialized, so they have to be set up again after
// a load; the legacy settings are ordinary public fields and carry no such mark.
pravik::FieldInfo kAnimatedSpriteFields[] = {
    PRAVIK_FIELD(px2dAnimatedSprite, animatorCache, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dAnimatedSprite, legacyLibrary, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimatedSprite, legacyClipIndex, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimatedSprite, legacyAutoPlay, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimatedSprite, legacyExtraFlag, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dAnimatedSprite, clipFinishedHandler, pravik::kFieldPublic | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(px2dAnimatedSprite, frameEventHandler, pravik::kFieldPublic | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kAnimatedSpriteMethods[] = {
    PRAVIK_CTOR(px2dAnimatedSprite, kPublicMethod),
    PRAVIK_METHOD(px2dAnimatedSprite, GetAnimator, kPublicMethod),
    PRAVIK_METHOD(px2dAnimatedSprite, OnClipFinished, kPublicMethod),
    PRAVIK_METHOD(px2dAnimatedSprite, OnFrameEvent, kPublicMethod),
    PRAVIK_METHOD(px2dAnimatedSprite, Attach, kStaticMethod),
    PRAVIK_METHOD(px2dAnimatedSprite, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dAnimatedSprite, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dAnimatedSprite, OnDisable, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dAnimatedClipFinishedHandler,
                    {.image = kGameImage, .name = "px2dAnimatedClipFinishedHandler"});
PRAVIK_DEFINE_CLASS(px2dAnimatedFrameEventHandler,
                    {.image = kGameImage, .name = "px2dAnimatedFrameEventHandler"});
PRAVIK_DEFINE_CLASS(px2dAnimatedSprite, {.image = kGameImage,
                                         .name = "px2dAnimatedSprite",
                                         .fields = kAnimatedSpriteFields,
                                         .methods = kAnimatedSpriteMethods});

px2dSpriteAnimator* px2dAnimatedSprite::GetAnimator()
{
    if (animatorCache != nullptr)
        return animatorCache;
    // An animator already on the game object is used with its own settings; the legacy fields are
    // ignored in that case.
    animatorCache = GetComponent<px2dSpriteAnimator>();
    if (animatorCache == nullptr)
    {
        animatorCache = get_gameObject()->AddComponent<px2dSpriteAnimator>();
        // These are copied once, when the animator is made. A later write to a legacy field does
        // not reach it, so changes must go through SetLibrary or SetClipIndex.
        animatorCache->library = legacyLibrary;
        animatorCache->startClipIndex = legacyClipIndex;
        animatorCache->autoPlay = legacyAutoPlay;
    }
    return animatorCache;
}

void px2dAnimatedSprite::Play()
{
    px2dSpriteAnimator* animator = GetAnimator();
    // The index comes from the animator, not from legacyClipIndex, since the two can differ after
    // SetClipIndex. If it gives no clip, no play call is made and the animator is left as it was.
    if (px2dAnimClip* clip = animator->ClipByIndex(animator->startClipIndex))
        animator->PlayClip(clip);
}

void px2dAnimatedSprite::Play(float startTime)
{
    px2dSpriteAnimator* animator = GetAnimator();
    if (px2dAnimClip* clip = animator->ClipByIndex(animator->startClipIndex))
        animator->PlayClip(clip, startTime);
}

void px2dAnimatedSprite::PlayFromFrame(int32_t frame)
{
    px2dSpriteAnimator* animator = GetAnimator();
    if (px2dAnimClip* clip = animator->ClipByIndex(animator->startClipIndex))
        animator->PlayClipFromFrame(clip, frame);
}

void px2dAnimatedSprite::Play(String* name)
{
    px2dSpriteAnimator* animator = GetAnimator();
    // Unlike the forms that use the start index, this one does not test the clip: whatever
    // ResolveClip returns for the name goes straight to the animator.
    animator->PlayClip(animator->ResolveClip(name));
}

void px2dAnimatedSprite::PlayFromFrame(String* name, int32_t frame)
{
    px2dSpriteAnimator* animator = GetAnimator();
    animator->PlayClipFromFrame(animator->ResolveClip(name), frame);
}

void px2dAnimatedSprite::Play(String* name, float startTime)
{
    GetAnimator()->PlayByName(name, startTime);
}

void px2dAnimatedSprite::Play(px2dAnimClip* clip, float startTime)
{
    GetAnimator()->PlayClip(clip, startTime);
}

void px2dAnimatedSprite::Play(px2dAnimClip* clip, float startTime, float rate)
{
    GetAnimator()->PlayClip(clip, startTime, rate);
}

void px2dAnimatedSprite::OnClipFinished(px2dSpriteAnimator* animator, px2dAnimClip* clip)
{
    // Leaving early spares the library search when nobody listens.
    if (clipFinishedHandler == nullptr)
        return;
    px2dSpriteAnimation* library = animator->GetLibrary();
    // The old handler takes an index where the animator passes a clip. Without a live library
    // there is nothing to search, and the handler gets -1, so it must test the index before using
    // it on a table.
    int32_t index = TavroEngine::Object::op_Implicit(library) ? library->IndexOfClip(clip) : -1;
    clipFinishedHandler->Invoke(this, index);
}

void px2dAnimatedSprite::OnFrameEvent(px2dSpriteAnimator*, px2dAnimClip* clip, int32_t frameIndex)
{
    // The frame is looked up here because the animator passes only its index, while the old
    // handler expects both. With no handler set, the clip is not touched.
    if (frameEventHandler != nullptr)
        frameEventHandler->Invoke(this, clip, clip->FrameAt(frameIndex), frameIndex);
}

void px2dAnimatedSprite::OnEnable()
{
    px2dSpriteAnimator* animator = GetAnimator();
    // Assigned rather than combined: this sprite's bridges replace any handlers the animator had
    // for these two notifications.
    animator->onClipFinished =
        pravik::NewDelegate<px2dClipFinishedHandler, &px2dAnimatedSprite::OnClipFinished>(this);
    animator->onFrameEvent =
        pravik::NewDelegate<px2dFrameEventHandler, &px2dAnimatedSprite::OnFrameEvent>(this);
}

void px2dAnimatedSprite::OnDisable()
{
    px2dSpriteAnimator* animator = GetAnimator();
    // Dropping both delegates stops the animator from calling into a disabled sprite; OnEnable
    // makes new ones.
    animator->onClipFinished = nullptr;
    animator->onFrameEvent = nullptr;
}

px2dAnimatedSprite* px2dAnimatedSprite::Attach(TavroEngine::GameObject* gameObject,
                                               px2dSpriteAnimation* library, int32_t clipIndex)
{
    px2dAnimatedSprite* sprite = gameObject->AddComponent<px2dAnimatedSprite>();
    // The library must hold a clip at clipIndex with at least one frame, as nothing is tested on
    // the way. Frame 0 supplies the collection and sprite index that the new sprite shows first.
    px2dAnimFrame* first = (*library->clipTable)[clipIndex]->FrameAt(0);
    sprite->SetSpriteFrom(first->collection, first->spriteIndex);
    sprite->legacyLibrary = library;
    return sprite;
}

} // namespace game
