#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUIManager.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"

namespace game
{

namespace
{
using TavroEngine::Object;

pravik::FieldInfo kItemFields[] = {
    PRAVIK_FIELD(px2dUIItem, messageTarget, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, pressMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, liftMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, clickMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, releaseMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, nestedInItem, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, acceptChildPresses, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, hoverAware, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, authoringBounds, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, authoringExclusions, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIItem, held, kRunTime),
    PRAVIK_FIELD(px2dUIItem, hovered, kRunTime),
    PRAVIK_FIELD(px2dUIItem, pointer, kRunTime),
    PRAVIK_FIELD(px2dUIItem, enclosingItem, kRunTime),
    PRAVIK_FIELD(px2dUIItem, Pressed, kRunTime),
    PRAVIK_FIELD(px2dUIItem, PressedItem, kRunTime),
    PRAVIK_FIELD(px2dUIItem, Lifted, kRunTime),
    PRAVIK_FIELD(px2dUIItem, LiftedItem, kRunTime),
    PRAVIK_FIELD(px2dUIItem, Clicked, kRunTime),
    PRAVIK_FIELD(px2dUIItem, ClickedItem, kRunTime),
    PRAVIK_FIELD(px2dUIItem, Released, kRunTime),
    PRAVIK_FIELD(px2dUIItem, ReleasedItem, kRunTime),
    PRAVIK_FIELD(px2dUIItem, HoverEntered, kRunTime),
    PRAVIK_FIELD(px2dUIItem, HoverEnteredItem, kRunTime),
    PRAVIK_FIELD(px2dUIItem, HoverLeft, kRunTime),
    PRAVIK_FIELD(px2dUIItem, HoverLeftItem, kRunTime),
};
#define EVENT_ROWS(Name)                                                                                     \
    PRAVIK_METHOD(px2dUIItem, add_##Name, kAccessorMethod),                                                  \
        PRAVIK_METHOD(px2dUIItem, remove_##Name, kAccessorMethod),                                           \
        PRAVIK_METHOD(px2dUIItem, add_##Name##Item, kAccessorMethod),                                        \
        PRAVIK_METHOD(px2dUIItem, remove_##Name##Item, kAccessorMethod)
pravik::MethodInfo kItemMethods[] = {
    PRAVIK_METHOD(px2dUIItem, BeginPress, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, TrackPointer, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, EndPress, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, PointerMovedTo, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, EnterHover, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, LeaveHover, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, IsAncestorOf, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, FireClickSequence, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, Pointer, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, IsHeld, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, EnclosingItem, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, SetEnclosingItem, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, ClearEnclosingItem, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, RefreshEnclosingItem, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, IsNested, kPublicMethod),
    PRAVIK_METHOD(px2dUIItem, SetNested, kPublicMethod),
    EVENT_ROWS(Pressed),
    EVENT_ROWS(Lifted),
    EVENT_ROWS(Clicked),
    EVENT_ROWS(Released),
    EVENT_ROWS(HoverEntered),
    EVENT_ROWS(HoverLeft),
    PRAVIK_METHOD(px2dUIItem, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dUIItem, Start, kPrivateMethod),
};
#undef EVENT_ROWS
} // namespace

PRAVIK_DEFINE_CLASS(
    px2dUIItem, {.image = kGameImage, .name = "px2dUIItem", .fields = kItemFields, .methods = kItemMethods});

void px2dUIItem::Awake()
{
    if (nestedInItem)
        enclosingItem = FindEnclosingItem();
}

void px2dUIItem::Start()
{
    if (!Live(px2dUIManager::get_Instance()))
        TavroEngine::Debug::LogError(System::String::New(kNoManagerText));
    if (nestedInItem && !Live(enclosingItem))
        enclosingItem = FindEnclosingItem();
}

px2dUIItem* px2dUIItem::FindEnclosingItem()
{
    for (TavroEngine::Transform* at = get_transform()->get_parent(); Live(at); at = at->get_parent())
    {
        px2dUIItem* found = at->GetComponent<px2dUIItem>();
        if (Live(found))
            return found;
    }
    return nullptr;
}

void px2dUIItem::SendItemMessage(System::String* name)
{
    if (Live(messageTarget) && !System::String::IsNullOrEmpty(name))
        messageTarget->SendMessage(name, this, TavroEngine::SendMessageOptions::RequireReceiver);
}

void px2dUIItem::Announce(System::Action* plain, px2dUIItemHandler* withItem, System::String* message)
{
    if (plain != nullptr)
        plain->Invoke();
    if (withItem != nullptr)
        withItem->Invoke(this);
    SendItemMessage(message);
}

bool px2dUIItem::BeginPress(px2dUIPointerState sample, px2dUIItem* fromChild)
{
    if (held)
        return false;
    pointer = sample;
    if ((acceptChildPresses || fromChild == nullptr) && get_enabled())
    {
        held = true;
        Announce(Pressed, PressedItem, pressMessage);
    }
    if (Live(enclosingItem))
        enclosingItem->BeginPress(sample, this);
    return true;
}

void px2dUIItem::TrackPointer(px2dUIPointerState sample)
{
    for (px2dUIItem* at = this; Live(at); at = at->enclosingItem)
        at->pointer = sample;
}

void px2dUIItem::EndPress()
{
    for (px2dUIItem* at = this; Live(at); at = at->enclosingItem)
    {
        if (at->held)
        {
            at->held = false;
            at->Announce(at->Lifted, at->LiftedItem, at->liftMessage);
            at->Announce(at->Clicked, at->ClickedItem, at->clickMessage);
        }
        at->Announce(at->Released, at->ReleasedItem, at->releaseMessage);
    }
}

void px2dUIItem::CancelPress()
{
    if (!held)
        return;
    held = false;
    Announce(Lifted, LiftedItem, liftMessage);
}

void px2dUIItem::PointerMovedTo(px2dUIItem* over)
{
    if (over == this)
        return;
    for (px2dUIItem* at = this; Live(at) && at != over; at = at->enclosingItem)
    {
        if (!at->held)
            continue;
        if (at->IsAncestorOf(over))
            return;
        at->CancelPress();
    }
}

bool px2dUIItem::IsAncestorOf(px2dUIItem* other)
{
    if (!Live(other))
        return false;
    for (px2dUIItem* at = other->enclosingItem; Live(at); at = at->enclosingItem)
        if (at == this)
            return true;
    return false;
}

bool px2dUIItem::EnterHover(px2dUIItem* previous)
{
    if (!hovered)
    {
        if (HoverEntered != nullptr)
            HoverEntered->Invoke();
        if (HoverEnteredItem != nullptr)
            HoverEnteredItem->Invoke(this);
        hovered = true;
    }
    const bool result = previous == this;
    if (Live(enclosingItem) && enclosingItem->hoverAware)
        return enclosingItem->EnterHover(previous) || result;
    return result;
}

void px2dUIItem::LeaveHover(px2dUIItem* current)
{
    for (px2dUIItem* at = this;;)
    {
        if (at->hovered)
        {
            if (at->HoverLeft != nullptr)
                at->HoverLeft->Invoke();
            if (at->HoverLeftItem != nullptr)
                at->HoverLeftItem->Invoke(at);
            at->hovered = false;
        }
        px2dUIItem* up = at->enclosingItem;
        if (!Live(up) || !up->hoverAware)
            return;
        if (Live(current) && (up->IsAncestorOf(current) || up == current))
            return;
        at = up;
    }
}

void px2dUIItem::FireClickSequence()
{
    Announce(Pressed, PressedItem, pressMessage);
    Announce(Lifted, LiftedItem, liftMessage);
    Announce(Clicked, ClickedItem, clickMessage);
    Announce(Released, ReleasedItem, releaseMessage);
}

} // namespace game
