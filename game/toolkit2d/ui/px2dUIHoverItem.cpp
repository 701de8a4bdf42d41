#include "game/toolkit2d/ui/px2dUIHoverItem.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/Live.h"

namespace game
{

namespace
{
using TavroEngine::Object;

pravik::FieldInfo kHoverFields[] = {
    PRAVIK_FIELD(px2dUIHoverItem, outStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIHoverItem, overStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIHoverItem, isOver, kRunTime),
    PRAVIK_FIELD(px2dUIHoverItem, hoverMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIHoverItem, HoverToggled, kRunTime),
};
pravik::MethodInfo kHoverMethods[] = {
    PRAVIK_METHOD(px2dUIHoverItem, get_IsOver, kAccessorMethod),
    PRAVIK_METHOD(px2dUIHoverItem, set_IsOver, kAccessorMethod),
    PRAVIK_METHOD(px2dUIHoverItem, ShowHoverState, kPublicMethod),
    PRAVIK_METHOD(px2dUIHoverItem, add_HoverToggled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIHoverItem, remove_HoverToggled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIHoverItem, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIHoverItem, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIHoverItem, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIHoverItem, OnHoverEntered, kPrivateMethod),
    PRAVIK_METHOD(px2dUIHoverItem, OnHoverLeft, kPrivateMethod),
};
pravik::FieldInfo kUpDownFields[] = {
    PRAVIK_FIELD(px2dUIUpDownButton, upStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIUpDownButton, downStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIUpDownButton, releaseEndsPress, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIUpDownButton, isDown, kRunTime),
};
pravik::MethodInfo kUpDownMethods[] = {
    PRAVIK_METHOD(px2dUIUpDownButton, get_ReleaseEndsPress, kAccessorMethod),
    PRAVIK_METHOD(px2dUIUpDownButton, set_ReleaseEndsPress, kAccessorMethod),
    PRAVIK_METHOD(px2dUIUpDownButton, ShowPressState, kPublicMethod),
    PRAVIK_METHOD(px2dUIUpDownButton, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownButton, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownButton, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownButton, OnPressed, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownButton, OnLifted, kPrivateMethod),
};
pravik::FieldInfo kUpDownHoverFields[] = {
    PRAVIK_FIELD(px2dUIUpDownHoverButton, upStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIUpDownHoverButton, downStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIUpDownHoverButton, hoverStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIUpDownHoverButton, releaseEndsPress, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIUpDownHoverButton, isDown, kRunTime),
    PRAVIK_FIELD(px2dUIUpDownHoverButton, isHover, kRunTime),
    PRAVIK_FIELD(px2dUIUpDownHoverButton, overMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIUpDownHoverButton, OverToggled, kRunTime),
};
pravik::MethodInfo kUpDownHoverMethods[] = {
    PRAVIK_METHOD(px2dUIUpDownHoverButton, get_ReleaseEndsPress, kAccessorMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, set_ReleaseEndsPress, kAccessorMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, get_IsOver, kAccessorMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, set_IsOver, kAccessorMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, ShowOverState, kPublicMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, add_OverToggled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, remove_OverToggled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, OnPressed, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, OnLifted, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, OnHoverEntered, kPrivateMethod),
    PRAVIK_METHOD(px2dUIUpDownHoverButton, OnHoverLeft, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dUIHoverItem, {.image = kGameImage,
                                      .name = "px2dUIHoverItem",
                                      .fields = kHoverFields,
                                      .methods = kHoverMethods});
PRAVIK_DEFINE_CLASS(px2dUIUpDownButton, {.image = kGameImage,
                                         .name = "px2dUIUpDownButton",
                                         .fields = kUpDownFields,
                                         .methods = kUpDownMethods});
PRAVIK_DEFINE_CLASS(px2dUIUpDownHoverButton, {.image = kGameImage,
                                              .name = "px2dUIUpDownHoverButton",
                                              .fields = kUpDownHoverFields,
                                              .methods = kUpDownHoverMethods});

// ---- hover item

void px2dUIHoverItem::OnEnable()
{
    if (!Live(item))
        return;
    item->add_HoverEntered(PX2D_ITEM_HANDLER(px2dUIHoverItem, OnHoverEntered));
    item->add_HoverLeft(PX2D_ITEM_HANDLER(px2dUIHoverItem, OnHoverLeft));
}

void px2dUIHoverItem::OnDisable()
{
    if (!Live(item))
        return;
    item->remove_HoverEntered(PX2D_ITEM_HANDLER(px2dUIHoverItem, OnHoverEntered));
    item->remove_HoverLeft(PX2D_ITEM_HANDLER(px2dUIHoverItem, OnHoverLeft));
}

void px2dUIHoverItem::set_IsOver(bool value)
{
    if (value == isOver)
        return;
    isOver = value;
    ShowHoverState();
    if (HoverToggled != nullptr)
        HoverToggled->Invoke(this);
    SendControlMessage(hoverMessage, this);
}

void px2dUIHoverItem::ShowHoverState()
{
    SetObjectActiveIfPresent(overStateObject, isOver);
    SetObjectActiveIfPresent(outStateObject, !isOver);
}

// ---- up/down button

void px2dUIUpDownButton::OnEnable()
{
    if (!Live(item))
        return;
    item->add_Pressed(PX2D_ITEM_HANDLER(px2dUIUpDownButton, OnPressed));
    if (releaseEndsPress)
        item->add_Released(PX2D_ITEM_HANDLER(px2dUIUpDownButton, OnLifted));
    else
        item->add_Lifted(PX2D_ITEM_HANDLER(px2dUIUpDownButton, OnLifted));
}

void px2dUIUpDownButton::OnDisable()
{
    if (!Live(item))
        return;
    // Both: the switch may have changed since the button was enabled.
    item->remove_Pressed(PX2D_ITEM_HANDLER(px2dUIUpDownButton, OnPressed));
    item->remove_Released(PX2D_ITEM_HANDLER(px2dUIUpDownButton, OnLifted));
    item->remove_Lifted(PX2D_ITEM_HANDLER(px2dUIUpDownButton, OnLifted));
}

void px2dUIUpDownButton::OnPressed()
{
    isDown = true;
    ShowPressState();
}

void px2dUIUpDownButton::OnLifted()
{
    isDown = false;
    ShowPressState();
}

void px2dUIUpDownButton::ShowPressState()
{
    SetObjectActiveIfPresent(upStateObject, !isDown);
    SetObjectActiveIfPresent(downStateObject, isDown);
}

// ---- up/down hover button

void px2dUIUpDownHoverButton::OnEnable()
{
    if (!Live(item))
        return;
    item->add_Pressed(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnPressed));
    if (releaseEndsPress)
        item->add_Released(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnLifted));
    else
        item->add_Lifted(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnLifted));
    item->add_HoverEntered(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnHoverEntered));
    item->add_HoverLeft(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnHoverLeft));
}

void px2dUIUpDownHoverButton::OnDisable()
{
    if (!Live(item))
        return;
    item->remove_Pressed(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnPressed));
    item->remove_Released(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnLifted));
    item->remove_Lifted(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnLifted));
    item->remove_HoverEntered(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnHoverEntered));
    item->remove_HoverLeft(PX2D_ITEM_HANDLER(px2dUIUpDownHoverButton, OnHoverLeft));
}

void px2dUIUpDownHoverButton::FlagChanged(bool otherFlag)
{
    ShowOverState();
    if (!otherFlag && OverToggled != nullptr)
        OverToggled->Invoke(this);
}

void px2dUIUpDownHoverButton::OnPressed()
{
    if (isDown)
        return;
    isDown = true;
    FlagChanged(isHover);
}

void px2dUIUpDownHoverButton::OnLifted()
{
    if (!isDown)
        return;
    isDown = false;
    FlagChanged(isHover);
}

void px2dUIUpDownHoverButton::OnHoverEntered()
{
    if (isHover)
        return;
    isHover = true;
    FlagChanged(isDown);
}

void px2dUIUpDownHoverButton::OnHoverLeft()
{
    if (!isHover)
        return;
    isHover = false;
    FlagChanged(isDown);
}

void px2dUIUpDownHoverButton::ShowOverState()
{
    SetObjectActiveIfPresent(upStateObject, !isDown && !isHover);
    if (Object::op_Equality(downStateObject, hoverStateObject))
        SetObjectActiveIfPresent(downStateObject, isDown || isHover);
    else
    {
        SetObjectActiveIfPresent(downStateObject, isDown);
        SetObjectActiveIfPresent(hoverStateObject, isHover);
    }
}

void px2dUIUpDownHoverButton::set_IsOver(bool value)
{
    if (isDown == value && !isHover)
        return;
    if (value)
        isHover = true;
    else
    {
        isDown = false;
        isHover = false;
    }
    ShowOverState();
    if (OverToggled != nullptr)
        OverToggled->Invoke(this);
    SendControlMessage(overMessage, this);
}

} // namespace game
