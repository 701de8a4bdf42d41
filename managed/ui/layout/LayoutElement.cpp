/*
 * Turns changes to an element's layout settings into rebuild requests; the sizes themselves are
 * read through the small overrides in the header. Setters, enabling, disabling, a change of parent
 * and animation all end in MarkDirty, which queues a rebuild for the element's own RectTransform
 * if the component is active and enabled. No size is computed or applied here.
 */
#include "managed/ui/layout/LayoutElement.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::AttributeDecl kElementSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kElementAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Layout/Layout Element"), 140),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
// Names the same two interfaces as the C++ class declaration, one for reporting sizes and one for
// opting out of layout; the lists have to stay in step.
const pravik::ClassGetter kElementInterfaces[] = {&pravik::ClassOf<ILayoutSizeSource>,
                                                  &pravik::ClassOf<ILayoutExclusion>};
// The metadata calls these fields private although they are public in C++; the SerializeField
// attribute is what marks them to be saved all the same. A new setting needs a row here as well as
// its accessors in the method table.
pravik::FieldInfo kElementFields[] = {
    PRAVIK_FIELD_ATTR(LayoutElement, m_ExcludeFromLayout, pravik::kFieldPrivate, kElementSerialized),
    PRAVIK_FIELD_ATTR(LayoutElement, m_MinimumWidth, pravik::kFieldPrivate, kElementSerialized),
    PRAVIK_FIELD_ATTR(LayoutElement, m_MinimumHeight, pravik::kFieldPrivate, kElementSerialized),
    PRAVIK_FIELD_ATTR(LayoutElement, m_PreferredWidth, pravik::kFieldPrivate, kElementSerialized),
    PRAVIK_FIELD_ATTR(LayoutElement, m_PreferredHeight, pravik::kFieldPrivate, kElementSerialized),
    PRAVIK_FIELD_ATTR(LayoutElement, m_FlexibleWidth, pravik::kFieldPrivate, kElementSerialized),
    PRAVIK_FIELD_ATTR(LayoutElement, m_FlexibleHeight, pravik::kFieldPrivate, kElementSerialized),
};
pravik::MethodInfo kElementMethods[] = {
    PRAVIK_CTOR(LayoutElement, pravik::kMethodFamily),
    PRAVIK_METHOD(LayoutElement, get_excludeFromLayout, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, set_excludeFromLayout, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, get_minimumWidth, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, set_minimumWidth, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, get_minimumHeight, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, set_minimumHeight, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, get_preferredWidth, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, set_preferredWidth, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, get_preferredHeight, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, set_preferredHeight, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, get_flexibleWidth, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, set_flexibleWidth, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, get_flexibleHeight, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, set_flexibleHeight, kUiAccessor),
    PRAVIK_METHOD(LayoutElement, IgnoresLayout, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, MeasureHorizontalInput, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, MeasureVerticalInput, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, MinimumWidth, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, PreferredWidth, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, FlexibleWidth, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, MinimumHeight, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, PreferredHeight, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, FlexibleHeight, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, LayoutPriority, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutElement, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(LayoutElement, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(LayoutElement, OnTransformParentChanged, kUiHookMethod),
    PRAVIK_METHOD(LayoutElement, OnBeforeTransformParentChanged, kUiHookMethod),
    PRAVIK_METHOD(LayoutElement, OnDidApplyAnimationProperties, kUiHookMethod),
    PRAVIK_METHOD(LayoutElement, MarkDirty, pravik::kMethodFamily),
};
} // namespace

PRAVIK_DEFINE_CLASS(LayoutElement, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.UI",
                                    .name = "LayoutElement",
                                    .interfaces = kElementInterfaces,
                                    .fields = kElementFields,
                                    .methods = kElementMethods,
                                    .attributes = kElementAttributes});

void LayoutElement::Ctor()
{
    m_ExcludeFromLayout = false;
    // A negative value means no override. Zero would not do as a default, because it counts as a
    // real size: a freshly added element would then report 0 in place of what the components
    // beside it ask for.
    m_MinimumWidth = -1.0f;
    m_MinimumHeight = -1.0f;
    m_PreferredWidth = -1.0f;
    m_PreferredHeight = -1.0f;
    m_FlexibleWidth = -1.0f;
    m_FlexibleHeight = -1.0f;
    EventSystems::UIComponentBase::Ctor();
}

void LayoutElement::MarkDirty()
{
    // Values set while the component is inactive are kept but queue nothing; OnEnable asks for the
    // rebuild that brings them in.
    if (!IsActiveAndEnabled())
        return;
    // The class attributes require a RectTransform on the game object, which is what the cast from
    // the general transform relies on.
    LayoutRebuildRequest::RequestLayoutRebuild(pravik::As<RectTransform>(get_transform()));
}

void LayoutElement::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    // Asks without checking for a change, since merely becoming active can alter the layout: the
    // overrides now count, or the element now drops out of its group.
    MarkDirty();
}

void LayoutElement::OnDisable()
{
    // The request comes before the base class shuts down, the reverse of the order in OnEnable.
    MarkDirty();
    EventSystems::UIComponentBase::OnDisable();
}

void LayoutElement::OnTransformParentChanged()
{
    // By now the transform hangs under its new parent, so the request reaches the group that has
    // to make room for it.
    MarkDirty();
}

void LayoutElement::OnBeforeTransformParentChanged()
{
    // Runs while the old parent is still in place. Without this request the old group would not
    // hear of the loss from this element, and the space it took there could stay open.
    MarkDirty();
}

void LayoutElement::OnDidApplyAnimationProperties()
{
    // Animation writes the fields directly and bypasses the setters, so there is no old value left
    // to compare with and a rebuild is requested each time.
    MarkDirty();
}

} // namespace TavroEngine::UI
