/*
 * Turns a change on one rect into a rebuild of the topmost layout group it affects.
 * RequestLayoutRebuild climbs to that root and queues a pooled request with the canvas registry,
 * while RebuildLayoutNow runs the same work at once on the rect it is given. The rebuild walks the
 * tree four times: it measures and drives the horizontal axis, then the vertical one. A request
 * holds its target from Bind to Unbind, and whoever finishes with it must recycle it exactly once.
 */
#include "managed/ui/layout/LayoutRebuildRequest.h"

#include "managed/engine/core/Component.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/layout/LayoutInterfaces.h"
#include "managed/ui/utility/SharedListPool.h"

namespace TavroEngine::UI
{

namespace
{
using Request = LayoutRebuildRequest;
pravik::FieldInfo kRequestFields[] = {
    PRAVIK_FIELD(Request, m_Target, pravik::kFieldPrivate),
    PRAVIK_FIELD(Request, m_CachedHash, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Request, s_Pool, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Request, s_UnbindHook, pravik::kFieldPrivate),
};
pravik::MethodInfo kRequestMethods[] = {
    PRAVIK_CTOR(Request, kUiPublicMethod),
    PRAVIK_METHOD(Request, RequestLayoutRebuild, kUiStaticMethod),
    PRAVIK_METHOD(Request, RebuildLayoutNow, kUiStaticMethod),
    PRAVIK_METHOD(Request, QueueLayoutRoot, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Request, HasActiveLayoutGroup, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Request, HasActiveLayoutDriver, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Request, RemoveInactiveBehaviours, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Request, OnReapplyDrivenProperties, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Request, Bind, pravik::kMethodPrivate),
    PRAVIK_METHOD(Request, Unbind, pravik::kMethodPrivate),
    PRAVIK_METHOD(Request, RebuildForStage, kUiVirtualMethod),
    PRAVIK_METHOD(Request, ElementTransform, kUiVirtualMethod),
    PRAVIK_METHOD(Request, LayoutRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(Request, GraphicRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(Request, IsElementDestroyed, kUiVirtualMethod),
};
const pravik::ClassGetter kRequestInterfaces[] = {&pravik::ClassOf<ICanvasRebuildable>};

// The pool's hook takes the request as an argument, so the member call is wrapped in a plain
// function.
void UnbindRequest(Request* request)
{
    request->Unbind();
}

// Children before parents: a group measures itself from its children.
// The rebuild holds a component snapshot open.
template <void (ILayoutSizeSource::*kAction)()> void MeasurePass(RectTransform* rect)
{
    if (!TavroEngine::Object::op_Implicit(rect))
        return;
    const ActiveParts<ILayoutSizeSource> sources(rect);
    // An object without an active size source ends the descent, so nothing below it is measured in
    // this pass.
    if (sources.Count() == 0)
        return;
    const ComponentSnapshot::Range children = ComponentSnapshot::ChildrenOf(rect);
    // A child without a rect transform comes through as null and returns at the top of the call.
    for (int32_t i = 0; i < children.count; ++i)
        MeasurePass<kAction>(ComponentSnapshot::PartAt<RectTransform>(children.start + i));
    for (int32_t i = 0; i < sources.Count(); ++i)
        (sources[i]->*kAction)();
}

// Parents before children, and on each object its self drivers before the
// group drivers that place the children inside it.
template <void (ILayoutDriver::*kAction)()> void DrivePass(RectTransform* rect)
{
    // Leaves before the active drivers are gathered when the object has no driver at all. Its
    // children are not visited either.
    if (!TavroEngine::Object::op_Implicit(rect) ||
        !ComponentSnapshot::AnyPartIn<ILayoutDriver>(ComponentSnapshot::Of(rect)))
        return;
    const ActiveParts<ILayoutDriver> drivers(rect);
    if (drivers.Count() == 0)
        return;
    // Self drivers may change the size of this very rect, which the group drivers then share out
    // among the children; the other way round, children would be placed in the old size.
    for (int32_t i = 0; i < drivers.Count(); ++i)
        if (ComponentSnapshot::PartAt<ILayoutSelfDriver>(drivers.IndexAt(i)) != nullptr)
            (drivers[i]->*kAction)();
    for (int32_t i = 0; i < drivers.Count(); ++i)
        if (ComponentSnapshot::PartAt<ILayoutSelfDriver>(drivers.IndexAt(i)) == nullptr)
            (drivers[i]->*kAction)();
    // The children go last because their own drivers work from the sizes just given to them.
    const ComponentSnapshot::Range children = ComponentSnapshot::ChildrenOf(rect);
    for (int32_t i = 0; i < children.count; ++i)
        DrivePass<kAction>(ComponentSnapshot::PartAt<RectTransform>(children.start + i));
}
} // namespace

PRAVIK_DEFINE_CLASS(LayoutRebuildRequest, {.image = kUiImage,
                                           .nameSpace = "TavroEngine.UI",
                                           .name = "LayoutRebuildRequest",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                           .interfaces = kRequestInterfaces,
                                           .fields = kRequestFields,
                                           .methods = kRequestMethods});

ReusablePool<LayoutRebuildRequest>* LayoutRebuildRequest::Pool()
{
    // The subscription sits in the same branch as the pool's creation, so it happens once however
    // often the pool is asked for.
    if (s_Pool == nullptr)
    {
        s_UnbindHook = pravik::NewDelegate<ReusablePool<Request>::Hook, &UnbindRequest>();
        s_Pool = pravik::New<ReusablePool<Request>>(nullptr, s_UnbindHook);
        RectTransform::add_reapplyDrivenProperties(
            pravik::NewDelegate<RectTransform::ReapplyDrivenProperties, &OnReapplyDrivenProperties>());
    }
    return s_Pool;
}

void LayoutRebuildRequest::RequestLayoutRebuild(RectTransform* rect)
{
    Pool(); // the first use subscribes to the engine's reapply event
    if (!TavroEngine::Object::op_Implicit(rect))
        return;
    // One pooled list serves all the lookups of the climb.
    PooledList<Component*> scratch;
    RectTransform* root = rect;
    // Climbs while the direct parent has an active group and stops at the first that has none,
    // even if another group sits further up. For a label in a row in a column under a plain panel,
    // the root is the column.
    for (;;)
    {
        // A missing parent, or one that is not a rect transform, becomes null here, which the
        // check below answers with false and so ends the climb.
        RectTransform* parent = pravik::As<RectTransform>(root->get_parent());
        if (!HasActiveLayoutGroup(parent, scratch.get()))
            break;
        root = parent;
    }
    // Without a group above, a rebuild is worth queuing only if the rect has an active driver of
    // its own. A root found by climbing has already been shown to carry an active group.
    if (TavroEngine::Object::op_Equality(root, rect))
    {
        if (HasActiveLayoutDriver(rect, scratch.get()))
            QueueLayoutRoot(rect);
    }
    else
    {
        QueueLayoutRoot(root);
    }
}

// Runs before returning and does not climb, so the caller has to pass the root it wants laid out.
// The request never reaches the registry, so it is recycled here.
void LayoutRebuildRequest::RebuildLayoutNow(RectTransform* layoutRoot)
{
    Request* request = Pool()->Acquire();
    request->Bind(layoutRoot);
    request->RebuildForStage(CanvasRebuildStage::Layout);
    Pool()->Recycle(request);
}

void LayoutRebuildRequest::QueueLayoutRoot(RectTransform* root)
{
    if (!TavroEngine::Object::op_Implicit(root))
        return;
    Request* request = Pool()->Acquire();
    request->Bind(root);
    // A request the registry turns down goes straight back to the pool. One it accepts must stay
    // bound until LayoutRebuildDone, or the pool could hand it out again while it is queued.
    if (!CanvasRebuildRegistry::TryQueueForLayoutRebuild(request))
        Pool()->Recycle(request);
}

bool LayoutRebuildRequest::HasActiveLayoutGroup(RectTransform* rect, ComponentList* scratch)
{
    if (!TavroEngine::Object::op_Implicit(rect))
        return false;
    GetComponentsImplementing<ILayoutGroupDriver>(rect, scratch);
    // A disabled group places nothing, so it must not carry the climb any further.
    RemoveInactiveBehaviours(scratch);
    return scratch->get_Count() > 0;
}

bool LayoutRebuildRequest::HasActiveLayoutDriver(RectTransform* rect, ComponentList* scratch)
{
    if (!TavroEngine::Object::op_Implicit(rect))
        return false;
    // Searches by the base interface, so self drivers count here as well as group drivers.
    GetComponentsImplementing<ILayoutDriver>(rect, scratch);
    RemoveInactiveBehaviours(scratch);
    return scratch->get_Count() > 0;
}

// Packs the kept components to the front in place; kept is at most i, so no unread entry is
// overwritten. With A active, B disabled and C active the list becomes A, C, C, and cutting the
// tail leaves A, C.
void LayoutRebuildRequest::RemoveInactiveBehaviours(ComponentList* components)
{
    int32_t kept = 0;
    const int32_t count = components->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Component* component = components->get_Item(i);
        auto* behaviour = InterfaceOf<Behaviour>(component);
        // Components that are not behaviours have no enabled state and are kept.
        if (behaviour == nullptr || behaviour->get_isActiveAndEnabled())
            components->set_Item(kept++, component);
    }
    // Removing from the end shifts no other entries.
    while (components->get_Count() > kept)
        components->RemoveAt(components->get_Count() - 1);
}

void LayoutRebuildRequest::OnReapplyDrivenProperties(RectTransform* rect)
{
    RequestLayoutRebuild(rect);
}

void LayoutRebuildRequest::Bind(RectTransform* rect)
{
    m_Target = pravik::NotNull(rect);
    m_CachedHash = rect->GetHashCode();
}

void LayoutRebuildRequest::Unbind()
{
    // Dropping the target keeps an idle request in the pool from holding on to a transform.
    m_Target = nullptr;
    m_CachedHash = 0;
}

// All widths are final before any height is measured: a text's height may
// depend on its width.
void LayoutRebuildRequest::RebuildForStage(CanvasRebuildStage stage)
{
    // The registry may call for other stages too; layout has work in this one alone.
    if (stage != CanvasRebuildStage::Layout)
        return;
    ComponentSnapshot::Scope snapshot;
    // Each measure comes right before its drive, because groups place their children from the list
    // and totals that the measure has just stored.
    MeasurePass<&ILayoutSizeSource::MeasureHorizontalInput>(m_Target);
    DrivePass<&ILayoutDriver::ApplyHorizontalLayout>(m_Target);
    MeasurePass<&ILayoutSizeSource::MeasureVerticalInput>(m_Target);
    DrivePass<&ILayoutDriver::ApplyVerticalLayout>(m_Target);
}

Transform* LayoutRebuildRequest::ElementTransform()
{
    return m_Target;
}

// Ends the life of a queued request; RebuildLayoutNow recycles its own and does not come through
// here.
void LayoutRebuildRequest::LayoutRebuildDone()
{
    Pool()->Recycle(this);
}

bool LayoutRebuildRequest::IsElementDestroyed()
{
    // True for a target destroyed while the request was waiting, which a plain null test would
    // miss.
    return !TavroEngine::Object::op_Implicit(m_Target);
}

System::String* LayoutRebuildRequest::ToString()
{
    return System::String::Format("Layout rebuild of {0}", static_cast<TavroEngine::Object*>(m_Target));
}

} // namespace TavroEngine::UI
