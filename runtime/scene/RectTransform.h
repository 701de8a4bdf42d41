#pragma once

#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/scene/Transform.h"

// A transform that also places a rectangle relative to its father's: two
// anchors as fractions of the father's rectangle, the pivot's position
// relative to the anchors, a size added to the anchored span and a pivot as a
// fraction of the own rectangle. The rectangle is derived, and the local x and
// y position follow the pivot point; moving the local position moves the
// anchored position so that both stay consistent.
class RectTransform : public Transform
{
    DECLARE_OBJECT_CLASS(RectTransform, Transform, 224)
    DECLARE_OBJECT_SERIALIZE()
public:
    RectTransform(MemLabelId label, ObjectCreationMode mode);
    ~RectTransform() override;

    void OnLoaded(int awakeMode) override;
    void Reset() override;
    void ResetAfterAddComponent() override;
    void OnMessageInterestChanged(uint32_t bits) override;
    void Deactivate(int mode) override;

    // The rectangle in local space relative to the pivot; computed first when all zero.
    const Rectf& GetRect();
    const Rectf& GetRectNoRecalculate() const { return m_Rect; }
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Bits: 1 the local position changed, 2 the rectangle changed.
    int Recalculate();
    void UpdateAndNotify();
    void OnTransformChanged(uint32_t bits);
    void SaveWorldRect();
    void RestoreWorldRect();
    void SendReapplyDrivenProperties();

    // The father's rectangle, or all zeros without a rect-transform father.
    Rectf GetParentRect();
    Rectf CalculateRectInParentSpace();
    Vector3f CalculatePivotPosition(const Rectf& rectInParentSpace) const;

    // The driving object and driven properties are not kept.
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenByObject(Object*) {}

    // Bit 0: animation changed one of its float or bool properties through a
    // binding, which a plain property write never reports.
    uint8_t GetAnimatedChangeFlags() const { return m_AnimatedChangeFlags; }
    void MarkAnimatedPropertyChange() { m_AnimatedChangeFlags |= 1; }

private:
    bool SetIfDifferent(Vector2f& field, const Vector2f& value);

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    Rectf m_SavedRect;
    Vector3f m_SavedWorldPosition;
    uint8_t m_AnimatedChangeFlags = 0;
};

// Whether two values count as equal for the rectangle setters (per component).
bool RectValuesApproximatelyEqual(float a, float b);

// The managed side's reapply call, which the rectangles ask of the scripting
// bridge above them; the bridge installs its implementation at start-up. The
// interface's own answer reapplies nothing.
class IDrivenPropertiesReapply
{
public:
    virtual ~IDrivenPropertiesReapply() = default;

    virtual void ReapplyDrivenProperties(RectTransform&) {}
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetDrivenPropertiesReapply(IDrivenPropertiesReapply* reapply);
