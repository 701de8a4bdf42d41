/*
 * Derives each rectangle and its local position from anchors, size and pivot, and keeps them in
 * step with the parent. A setter, a load or a parent change ends in UpdateAndNotify, which calls
 * Recalculate and, if the rectangle itself changed, works down through the rect-transform children
 * before telling the components. In the other direction, a local position set from outside arrives
 * as a message and is turned back into an anchored position. The bit kChangedByLayoutOrLoad keeps
 * the two directions from feeding each other.
 */
#include "runtime/scene/RectTransform.h"

#include <cmath>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SpriteSizes.h"
#include "runtime/scene/TransferInstantiation.h"

namespace
{
IDrivenPropertiesReapply g_NoReapply;
// Never null, so SendReapplyDrivenProperties can call through it unchecked.
IDrivenPropertiesReapply* g_Reapply = &g_NoReapply;

void RectTransformOnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(uint32_t(data.intValue));
}

void RectTransformClassInitialize()
{
    RegisterRenamedField("RectTransform", "m_Position", "m_AnchoredPosition");
    AddMessageHandler(RectTransform::kClassID, kOnTransformChanged, &RectTransformOnTransformChanged,
                      MessageIdentifier::kIntParameter);
}

void SendDimensionsChanged(Transform* t)
{
    if (t->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    t->GetGameObjectPtr()->SendMessageToComponents(kOnRectTransformDimensionsChange, data);
}

// Recalculates the rect-transform children of t; a child whose rectangle
// changed first does the same for its own children, then is told.
void UpdateChildren(Transform* t)
{
    for (int i = 0; i < t->GetChildCount(); ++i)
    {
        RectTransform* child = dynamic_object_cast<RectTransform>(t->GetChild(i));
        if (child == nullptr)
            continue;
        // Grandchildren lay out against the child's rectangle in its own space, so a child that
        // only moved (bit 1) needs no descent.
        if (child->Recalculate() & 2)
        {
            UpdateChildren(child);
            SendDimensionsChanged(child);
        }
    }
}
} // namespace

IMPLEMENT_OBJECT_CLASS(RectTransform, &RectTransformClassInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(RectTransform)

bool RectValuesApproximatelyEqual(float a, float b)
{
    // The tolerance is relative with a floor: near 1000, values closer than 0.001 are equal, while
    // below 80 the floor of 0.00008 applies. The floor also makes two zeros equal, which the
    // strict comparison would otherwise deny.
    float largest = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    float tolerance = largest * 1e-6f;
    if (tolerance < 8e-5f)
        tolerance = 8e-5f;
    return std::fabs(b - a) < tolerance;
}

void SetDrivenPropertiesReapply(IDrivenPropertiesReapply* reapply)
{
    g_Reapply = reapply != nullptr ? reapply : &g_NoReapply;
}

RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_SizeDelta(100.0f, 100.0f),
      m_Pivot(0.5f, 0.5f)
{
    m_SendChangedMessages = 1;
}

RectTransform::~RectTransform() = default;

template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    // The rectangle is not transferred, since it follows from these five fields and the parent;
    // OnLoaded computes it again.
    Super::Transfer(transfer);
    TRANSFER(m_AnchorMin);
    TRANSFER(m_AnchorMax);
    TRANSFER(m_AnchoredPosition);
    TRANSFER(m_SizeDelta);
    TRANSFER(m_Pivot);
}
INSTANTIATE_OBJECT_TRANSFER(RectTransform)

void RectTransform::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    UpdateAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

// Fits the rectangle to a sprite renderer on the same object; without one the size and pivot stay
// as they are. A sprite 256 pixels wide at 100 pixels per unit gives a width of 2.56, and a left
// bound of -1.28 then gives a pivot x of 0.5.
void RectTransform::ResetAfterAddComponent()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Component* renderer = gameObject->FindComponentDerived(ClassID::kSpriteRenderer);
    if (renderer == nullptr)
        return;
    SpriteSize sprite;
    if (!GetSpriteSizes().GetSpriteSize(*renderer, sprite))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    float width = sprite.rectWidth / sprite.pixelsToUnits;
    float height = sprite.rectHeight / sprite.pixelsToUnits;
    SetSizeDelta(Vector2f(width, height));
    if (width != 0.0f && height != 0.0f)
        SetPivot(Vector2f(-sprite.boundsMin.x / width, -sprite.boundsMin.y / height));
}

void RectTransform::OnMessageInterestChanged(uint32_t)
{
    m_SendChangedMessages = 1;
}

void RectTransform::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (mode == kWillDestroySingleComponentDeactivate)
    {
        MessageData data;
        BroadcastMessageToHierarchy(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

const Rectf& RectTransform::GetRect()
{
    // All zeros stand for not yet computed, so a rectangle that truly is all zero is recalculated
    // at each call.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        Recalculate();
    return m_Rect;
}

// One component beyond the tolerance is enough to store both and lay out again. Smaller changes
// are dropped and the field keeps its value.
bool RectTransform::SetIfDifferent(Vector2f& field, const Vector2f& value)
{
    if (RectValuesApproximatelyEqual(field.x, value.x) && RectValuesApproximatelyEqual(field.y, value.y))
        return false;
    field = value;
    UpdateAndNotify();
    return true;
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetIfDifferent(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetIfDifferent(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetIfDifferent(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetIfDifferent(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetIfDifferent(m_Pivot, value);
}

Rectf RectTransform::GetParentRect()
{
    if (RectTransform* father = dynamic_object_cast<RectTransform>(GetParent()))
        return father->GetRect();
    return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// The size is added to the span between the anchors, so equal anchors give a fixed size and spread
// anchors stretch with the parent. With a parent at x -100 and 200 wide, anchors 0 and 1, size -20
// and pivot 0.5, the width is 200 - 20 = 180 and x is -100 + 10 = -90, an inset of 10 on both
// sides.
Rectf RectTransform::CalculateRectInParentSpace()
{
    Rectf p = GetParentRect();
    Vector2f a0(p.x + p.width * m_AnchorMin.x, p.y + p.height * m_AnchorMin.y);
    Vector2f a1(p.x + p.width * m_AnchorMax.x, p.y + p.height * m_AnchorMax.y);
    float width = a1.x - a0.x + m_SizeDelta.x;
    float height = a1.y - a0.y + m_SizeDelta.y;
    float x0 = a0.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    float y0 = a0.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    return Rectf(x0, y0, width, height);
}

Vector3f RectTransform::CalculatePivotPosition(const Rectf& r) const
{
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
}

int RectTransform::Recalculate()
{
    int result = 0;
    Rectf inParent = CalculateRectInParentSpace();
    Vector3f pivot = CalculatePivotPosition(inParent);
    if (GetLocalPosition() != pivot)
    {
        // The position is stored silently and then announced with the layout bit, so
        // OnTransformChanged does not take it for an outside move and shift the anchored position.
        SetLocalPositionNoNotify(pivot);
        AddPendingChanges(kPositionChanged);
        NotifyChanged(kPositionChanged | kChangedByLayoutOrLoad);
        result |= 1;
    }
    Rectf rect(inParent.x - pivot.x, inParent.y - pivot.y, inParent.width, inParent.height);
    if (rect != m_Rect)
    {
        m_Rect = rect;
        result |= 2;
    }
    return result;
}

void RectTransform::UpdateAndNotify()
{
    if ((Recalculate() & 2) == 0)
        return;
    // Children settle before this object's components are told, so a handler finds the layout
    // below it finished.
    UpdateChildren(this);
    SendDimensionsChanged(this);
}

void RectTransform::OnTransformChanged(uint32_t bits)
{
    if (bits & kParentChanged)
    {
        UpdateAndNotify();
        return;
    }
    // A position set from outside moves the anchors along; the layout's own
    // moves and sibling reorders do not.
    if ((bits & (kPositionChanged | kChangedByLayoutOrLoad | kSiblingOrderChanged)) == kPositionChanged)
    {
        // The layout fields still give the pivot point from before the move, so the difference is
        // the move itself: a pivot at x 0 and a position set to 30 add 30 to the anchored x.
        Rectf inParent = CalculateRectInParentSpace();
        Vector3f pivot = CalculatePivotPosition(inParent);
        Vector2f moved(GetLocalPosition().x - pivot.x, GetLocalPosition().y - pivot.y);
        SetAnchoredPosition(m_AnchoredPosition + moved);
    }
}

void RectTransform::SaveWorldRect()
{
    m_SavedRect = GetRect();
    m_SavedWorldPosition = GetPosition();
}

void RectTransform::RestoreWorldRect()
{
    // The first pass measures the rectangle under the present parent, so the size can make up the
    // difference to the saved one. The second moves the pivot for the new size before the world
    // offset is taken.
    Recalculate();
    m_SizeDelta += Vector2f(m_SavedRect.width - m_Rect.width, m_SavedRect.height - m_Rect.height);
    Recalculate();
    Vector3f d = m_SavedWorldPosition - GetPosition();
    Matrix4x4f m = GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // Only the 3x3 part of the matrix is used: d is an offset, not a point, and must not pick up
    // the translation.
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateAndNotify();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (GetManagerFromTable(kManagerPravikManager) != nullptr)
        g_Reapply->ReapplyDrivenProperties(*this);
}
