/*
 * Keeps UI rectangles and what hangs on them in step when a corner moves. A plain layout turns two
 * corner deltas into a move of its own object plus a resize or move of the members with a live
 * target, and nested layouts repeat this downwards. A container settles its own rectangle and then
 * has ArrangeMembers place the members; the sizer computes all lengths first and then hands out
 * new world corners. SetWorldBounds, Relayout and FitToCollider all go through the virtual
 * Reshape, so a container placed by another one arranges its own members in turn.
 */
#include "game/toolkit2d/ui/px2dUILayout.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/physics/PhysicsComponents.h"

namespace game
{

namespace
{
using System::Collections::Generic::List;
using TavroEngine::Matrix4x4;
using TavroEngine::Object;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

pravik::FieldInfo kMemberFields[] = {
    PRAVIK_FIELD(px2dUILayoutMember, sprite, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, mask, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, layout, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, target, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, pinLeft, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, pinRight, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, pinTop, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, pinBottom, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, sizeIsFixed, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, sharePercent, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, shareWeight, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutMember, priorWorldPosition, kRunTime),
};
pravik::MethodInfo kMemberMethods[] = {
    PRAVIK_CTOR(px2dUILayoutMember, kPublicMethod),
    PRAVIK_METHOD(px2dUILayoutMember, FixedSizeMember, kStaticMethod),
};
pravik::FieldInfo kUILayoutLayoutFields[] = {
    PRAVIK_FIELD(px2dUILayout, localMin, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayout, localMax, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayout, members, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayout, fitColliderToBounds, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayout, Reshaped, kRunTime),
};
pravik::MethodInfo kUILayoutLayoutMethods[] = {
    PRAVIK_CTOR(px2dUILayout, kPublicMethod),
    PRAVIK_METHOD(px2dUILayout, MemberCount, kPublicMethod),
    PRAVIK_METHOD(px2dUILayout, Reshape, kVirtualMethod),
    PRAVIK_METHOD(px2dUILayout, ArrangeMembers, kVirtualMethod),
    PRAVIK_METHOD(px2dUILayout, SetWorldBounds, kPublicMethod),
    PRAVIK_METHOD(px2dUILayout, WorldMin, kPublicMethod),
    PRAVIK_METHOD(px2dUILayout, WorldMax, kPublicMethod),
    PRAVIK_METHOD(px2dUILayout, Relayout, kPublicMethod),
    PRAVIK_METHOD(px2dUILayout, FitToCollider, kPublicMethod),
    PRAVIK_METHOD(px2dUILayout, add_Reshaped, kAccessorMethod),
    PRAVIK_METHOD(px2dUILayout, remove_Reshaped, kAccessorMethod),
};
pravik::FieldInfo kContainerFields[] = {
    PRAVIK_FIELD(px2dUILayoutContainer, contentSize, kRunTime),
    PRAVIK_FIELD(px2dUILayoutContainer, ContentChanged, kRunTime),
};
pravik::MethodInfo kContainerMethods[] = {
    PRAVIK_METHOD(px2dUILayoutContainer, ContentSize, kPublicMethod),
    PRAVIK_METHOD(px2dUILayoutContainer, AddMember, kPublicMethod),
    PRAVIK_METHOD(px2dUILayoutContainer, InsertMember, kPublicMethod),
    PRAVIK_METHOD(px2dUILayoutContainer, RemoveMember, kPublicMethod),
    PRAVIK_METHOD(px2dUILayoutContainer, Reshape, kVirtualMethod),
    PRAVIK_METHOD(px2dUILayoutContainer, add_ContentChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUILayoutContainer, remove_ContentChanged, kAccessorMethod),
};
pravik::FieldInfo kSizerFields[] = {
    PRAVIK_FIELD(px2dUILayoutContainerSizer, horizontalFlow, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutContainerSizer, stretchAcross, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutContainerSizer, edgeSpace, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUILayoutContainerSizer, gap, pravik::kFieldPublic),
};
pravik::MethodInfo kSizerMethods[] = {
    PRAVIK_CTOR(px2dUILayoutContainerSizer, kPublicMethod),
    PRAVIK_METHOD(px2dUILayoutContainerSizer, ArrangeMembers, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dUILayoutMember, {.image = kGameImage,
                                         .name = "px2dUILayoutMember",
                                         .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                         .fields = kMemberFields,
                                         .methods = kMemberMethods});
PRAVIK_DEFINE_CLASS(px2dUILayout, {.image = kGameImage,
                                   .name = "px2dUILayout",
                                   .fields = kUILayoutLayoutFields,
                                   .methods = kUILayoutLayoutMethods});
PRAVIK_DEFINE_CLASS(px2dUILayoutContainer, {.image = kGameImage,
                                            .name = "px2dUILayoutContainer",
                                            .fields = kContainerFields,
                                            .methods = kContainerMethods});
PRAVIK_DEFINE_CLASS(px2dUILayoutContainerSizer, {.image = kGameImage,
                                                 .name = "px2dUILayoutContainerSizer",
                                                 .fields = kSizerFields,
                                                 .methods = kSizerMethods});

// ---- member

void px2dUILayoutMember::Ctor()
{
    pravik::Object::Ctor();
    // Minus one leaves the percentage unused, and equal weights split the leftover length evenly:
    // two untouched members with 6 left get 3 each.
    sharePercent = -1.0f;
    shareWeight = 1.0f;
}

px2dUILayoutMember* px2dUILayoutMember::FixedSizeMember()
{
    auto* member = pravik::New<px2dUILayoutMember>();
    // A fixed member keeps the length its own layout has along the flow, so its percentage and
    // weight are ignored.
    member->sizeIsFixed = true;
    return member;
}

// ---- layout

void px2dUILayout::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // A unit square with its top-left corner at the origin (min.x and max.y are 0), the rule
    // Reshape restores after each change.
    localMin = Vector3(0, -1, 0);
    localMax = Vector3(1, 0, 0);
    members = pravik::New<List<px2dUILayoutMember*>>();
}

Vector3 px2dUILayout::WorldMin()
{
    return get_transform()->get_localToWorldMatrix().TransformPoint(localMin);
}

Vector3 px2dUILayout::WorldMax()
{
    return get_transform()->get_localToWorldMatrix().TransformPoint(localMax);
}

void px2dUILayout::SetWorldBounds(Vector3 worldMin, Vector3 worldMax)
{
    const Matrix4x4 w = get_transform()->get_worldToLocalMatrix();
    // Reshape takes changes, not targets, so the current corners are subtracted: a local min.x
    // going from 0 to -1 becomes a delta of -1.
    Reshape(w.TransformPoint(worldMin) - localMin, w.TransformPoint(worldMax) - localMax, true);
}

void px2dUILayout::Reshape(Vector3 minDelta, Vector3 maxDelta, bool updateMembers)
{
    Transform* transform = get_transform();
    // World positions have to be noted before the object moves: a member parented under it is
    // carried along, and the difference measured afterwards tells how far.
    for (int32_t i = 0; i < members->get_Count(); ++i)
    {
        px2dUILayoutMember* member = members->get_Item(i);
        if (Live(member->target))
            member->priorWorldPosition = member->target->get_transform()->get_position();
    }
    localMin = localMin + minDelta;
    localMax = localMax + maxDelta;
    // Any offset of the top-left corner goes into the object's position and comes out of the
    // corners again. From (0,-1)..(1,0), a minDelta of (-1,0,0) gives (-1,-1)..(1,0) and a shift
    // of (-1,0); the object moves one unit left and the rectangle ends as (0,-1)..(2,0).
    const Vector3 shift(localMin.x, localMax.y, 0);
    transform->set_position(transform->get_position() +
                            transform->get_localToWorldMatrix().TransformVector(shift));
    localMin = localMin - shift;
    localMax = localMax - shift;

    if (fitColliderToBounds)
        if (auto* box = GetComponent<TavroEngine::BoxCollider>(); Live(box))
        {
            // The centre moves by the mean of the deltas, less the shift the object itself has
            // made. In the same example a centre of (0.5,-0.5) becomes (1,-0.5) and the width
            // grows from 1 to 2.
            box->set_center(box->get_center() + (minDelta + maxDelta) * 0.5f - shift);
            box->set_size(box->get_size() + maxDelta - minDelta);
        }

    for (int32_t i = 0; i < members->get_Count(); ++i)
    {
        px2dUILayoutMember* member = members->get_Item(i);
        if (!Live(member->target))
            continue;
        Transform* target = member->target->get_transform();
        // d undoes the ride with the parent: a child carried one unit left gets +1, while a target
        // that is not under this object stood still and gets zero.
        const Vector3 d = -transform->get_worldToLocalMatrix().TransformVector(target->get_position() -
                                                                               member->priorWorldPosition);
        Vector3 mMin = d, mMax = d;
        if (updateMembers)
        {
            // One pin on an axis puts the same delta on both sides, so the member moves; two
            // opposite pins give each side its own delta, so it stretches; no pin adds nothing to
            // d. With minDelta.x at -1 and both sides pinned, a carried child gets 1 - 1 = 0 on
            // the left and 1 + 0 = 1 on the right: it widens while its right edge holds still.
            mMin.x += member->pinLeft ? minDelta.x : (member->pinRight ? maxDelta.x : 0.0f);
            mMin.y += member->pinBottom ? minDelta.y : (member->pinTop ? maxDelta.y : 0.0f);
            mMax.x += member->pinRight ? maxDelta.x : (member->pinLeft ? minDelta.x : 0.0f);
            mMax.y += member->pinTop ? maxDelta.y : (member->pinBottom ? minDelta.y : 0.0f);
        }
        const bool sized = Live(member->sprite) || Live(member->mask) || Live(member->layout);
        if (sized)
        {
            const Matrix4x4 m = transform->get_localToWorldMatrix() * target->get_worldToLocalMatrix();
            mMin = m.TransformVector(mMin);
            mMax = m.TransformVector(mMax);
        }
        // The first live one of sprite, mask and layout wins, and only that one is resized.
        if (Live(member->sprite))
            member->sprite->ResizeBy(mMin, mMax);
        else if (Live(member->mask))
            member->mask->ResizeBy(mMin, mMax);
        else if (Live(member->layout))
            member->layout->Reshape(mMin, mMax, true);
        else
        {
            // A plain object has no size to stretch, so between two opposite pins it takes the
            // mean of both sides: with d at zero, deltas of -1 and 3 move it by 1. With one pin or
            // none on an axis both sides are equal and mMin serves.
            Vector3 v = mMin;
            if (member->pinLeft && member->pinRight)
                v.x = (mMin.x + mMax.x) * 0.5f;
            if (member->pinTop && member->pinBottom)
                v.y = (mMin.y + mMax.y) * 0.5f;
            target->set_position(target->get_position() + v);
        }
    }
    // Listeners get the deltas as passed in, not reduced by the shift, and only once the members
    // are in place.
    if (Reshaped != nullptr)
        Reshaped->Invoke(minDelta, maxDelta);
}

void px2dUILayout::FitToCollider()
{
    auto* box = pravik::As<TavroEngine::BoxCollider>(GetComponent<TavroEngine::Collider>());
    // Without a live box nothing changes, the fitting flag included.
    if (!Live(box))
        return;
    Transform* transform = get_transform();
    const TavroEngine::Bounds bounds = box->get_bounds();
    const Matrix4x4 w = transform->get_worldToLocalMatrix();
    const Vector3 origin = transform->get_position();
    // The box's world bounds become the new corners. With the object at the origin and a 2 by 2
    // box centred on (2,-1), the default rectangle turns into (1,-2)..(3,0); the object then moves
    // 1 to the right and the rectangle reads (0,-2)..(2,0).
    Reshape(w.TransformPoint(bounds.get_min()) - localMin, w.TransformPoint(bounds.get_max()) - localMax,
            true);
    // w was read before the move, but transforming a vector ignores translation, so it still
    // converts the difference.
    const Vector3 moved = w.TransformVector(transform->get_position() - origin);
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        // A child that is not a member rode along with the object; taking the move off its local
        // position puts it back where it stood.
        child->set_localPosition(child->get_localPosition() - moved);
    }
    box->set_center(box->get_center() - moved);
    // Set last, so that on a first fit, with the flag still false, the Reshape above leaves the
    // box alone; later reshapes resize it with the rectangle.
    fitColliderToBounds = true;
}

// ---- container

void px2dUILayoutContainer::Adopt(px2dUILayout* layout, px2dUILayoutMember* member)
{
    // Sets the two links ArrangeMembers needs to place the member; the fixed, percentage and
    // weight settings stay as the caller made them. Neither argument may be null.
    member->layout = layout;
    member->target = layout->get_gameObject();
    layout->get_transform()->set_parent(get_transform());
}

void px2dUILayoutContainer::AddMember(px2dUILayout* layout, px2dUILayoutMember* member)
{
    Adopt(layout, member);
    members->Add(member);
    // Zero deltas serve to run ArrangeMembers again with the new member counted.
    Relayout();
}

void px2dUILayoutContainer::InsertMember(px2dUILayout* layout, px2dUILayoutMember* member, int32_t index)
{
    Adopt(layout, member);
    // List order is flow order, so in a sizer index 0 is the leftmost or topmost place; an index
    // equal to the count appends.
    members->Insert(index, member);
    Relayout();
}

void px2dUILayoutContainer::RemoveMember(px2dUILayout* layout)
{
    for (int32_t i = 0; i < members->get_Count(); ++i)
        if (members->get_Item(i)->layout == layout)
        {
            layout->get_transform()->set_parent(nullptr);
            members->RemoveAt(i);
            // Leaving at once keeps the loop off a list whose later items have just moved down one
            // index.
            break;
        }
    Relayout();
}

void px2dUILayoutContainer::Reshape(Vector3 minDelta, Vector3 maxDelta, bool)
{
    // No prior positions are noted and the last parameter is ignored, because arranging gives
    // members whole new corners rather than deltas.
    localMin = localMin + minDelta;
    localMax = localMax + maxDelta;
    const Vector3 shift(localMin.x, localMax.y, 0);
    Transform* transform = get_transform();
    transform->set_position(transform->get_position() + shift);
    localMin = localMin - shift;
    localMax = localMax - shift;
    // The corners have to be final by now, since arranging reads them. ContentChanged follows on
    // each reshape, whether or not the content size differs.
    ArrangeMembers();
    if (ContentChanged != nullptr)
        ContentChanged->Invoke();
}

// ---- sizer

void px2dUILayoutContainerSizer::Ctor()
{
    px2dUILayoutContainer::Ctor();
    stretchAcross = true;
}

void px2dUILayoutContainerSizer::ArrangeMembers()
{
    const int32_t n = members->get_Count();
    // Returning here also keeps gaps from becoming -1; contentSize is left untouched.
    if (n == 0)
        return;
    const int32_t gaps = n - 1;
    // Edge space at both ends and the gaps come off before anything is shared. A width of 10 with
    // edge space 1, gap 1 and three members leaves 10 - 2 - 2 = 6.
    const float avail = (horizontalFlow ? localMax.x - localMin.x - 2.0f * edgeSpace.x
                                        : localMax.y - localMin.y - 2.0f * edgeSpace.y) -
                        float(gaps) * gap;
    // Each slot is written once, by the first pass for fixed and percentage members and by the
    // second for weighted ones.
    auto* sizes = pravik::Array<float>::New(uint32_t(n));
    float remaining = avail;
    float share = 1.0f;
    float weightSum = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        px2dUILayoutMember* member = members->get_Item(i);
        if (member->sizeIsFixed)
        {
            px2dUILayout* own = member->layout;
            // A fixed member without a live layout has length 0, yet still counts towards the
            // gaps.
            const float length = !Live(own)       ? 0.0f
                                 : horizontalFlow ? own->localMax.x - own->localMin.x
                                                  : own->localMax.y - own->localMin.y;
            sizes->Data()[i] = length;
            remaining -= length;
        }
        else if (member->sharePercent > 0.0f)
        {
            // A percentage applies to the share that earlier percentage members left, and is
            // measured against avail, not against what fixed members leave. Order matters: with
            // avail at 6, two members at 50 percent get 3 and then 1.5.
            const float f = share * member->sharePercent / 100.0f;
            sizes->Data()[i] = avail * f;
            remaining -= sizes->Data()[i];
            share -= f;
        }
        else
            weightSum += member->shareWeight;
    }
    // Weighted members need a second pass, because remaining and weightSum are complete only after
    // the first. With 1.5 left, weights 1 and 2 receive 0.5 and 1. A percentage of 0 or less
    // counts as weighted.
    for (int32_t i = 0; i < n; ++i)
    {
        px2dUILayoutMember* member = members->get_Item(i);
        if (member->sizeIsFixed || member->sharePercent > 0.0f)
            continue;
        // Weights that sum to nothing share nothing (rather than dividing by 0).
        sizes->Data()[i] = weightSum != 0.0f ? remaining * member->shareWeight / weightSum : 0.0f;
    }

    // Along the flow this starts with just the edges and gaps, and the loop below adds each
    // length; across it is the rectangle's own extent. Lengths 2, 3 and 1 with edge space 1 and
    // gap 1 come to 4 + 6 = 10.
    contentSize = horizontalFlow ? Vector2(2.0f * edgeSpace.x + float(gaps) * gap, localMax.y - localMin.y)
                                 : Vector2(localMax.x - localMin.x, 2.0f * edgeSpace.y + float(gaps) * gap);
    float offset = 0.0f;
    Transform* transform = get_transform();
    // Read once for the whole loop, as placing members moves their objects and not this one.
    const Matrix4x4 l = transform->get_localToWorldMatrix();
    for (int32_t i = 0; i < n; ++i)
    {
        px2dUILayoutMember* member = members->get_Item(i);
        px2dUILayout* layout = member->layout;
        const float size = sizes->Data()[i];
        if (Live(layout) && Live(member->target))
        {
            const Matrix4x4 mm = member->target->get_transform()->get_localToWorldMatrix() *
                                 transform->get_worldToLocalMatrix();
            float left, right, bottom, top;
            if (horizontalFlow)
            {
                // With localMin.x at 0, those lengths land on 1..3, 4..7 and 8..9, which leaves
                // the edge space of 1 before 10.
                left = localMin.x + edgeSpace.x + offset;
                right = left + size;
                if (stretchAcross)
                {
                    top = localMax.y - edgeSpace.y;
                    bottom = localMin.y + edgeSpace.y;
                }
                else
                {
                    // Without stretching only the length along the flow is imposed; the extent
                    // across comes from the member's own corners.
                    bottom = mm.TransformPoint(layout->localMin).y;
                    top = mm.TransformPoint(layout->localMax).y;
                }
            }
            else
            {
                // y grows upward, so a column starts at localMax.y and the offset is subtracted.
                top = localMax.y - edgeSpace.y - offset;
                bottom = top - size;
                if (stretchAcross)
                {
                    left = localMin.x + edgeSpace.x;
                    right = localMax.x - edgeSpace.x;
                }
                else
                {
                    left = mm.TransformPoint(layout->localMin).x;
                    right = mm.TransformPoint(layout->localMax).x;
                }
            }
            // The corners go out in world space, since the member works out its own deltas from
            // them.
            layout->SetWorldBounds(l.TransformPoint(Vector3(left, bottom, 0)),
                                   l.TransformPoint(Vector3(right, top, 0)));
        }
        // This stands outside the test above, so a member without a live layout or target still
        // takes up its length and a gap, as blank space.
        if (horizontalFlow)
            contentSize.x += size;
        else
            contentSize.y += size;
        offset += size + gap;
    }
}

} // namespace game
