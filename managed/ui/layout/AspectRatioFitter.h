#pragma once
// Keeps its rect at a width-to-height ratio: one side drives the other, or
// the rect fits inside its parent (letterboxed) or covers it (cropped),
// about its pivot. It acts when its settings or its rect change, outside
// the layout passes.
#include "managed/engine/core/RectTransform.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/layout/LayoutInterfaces.h"

namespace TavroEngine::UI
{

enum class AspectFitMode : int32_t
{
    None = 0,
    WidthDrivesHeight = 1,
    HeightDrivesWidth = 2,
    FitInsideParent = 3,
    CoverParent = 4,
};
PRAVIK_ENUM(AspectFitMode);

class AspectRatioFitter : public EventSystems::UIComponentBase, public ILayoutSelfDriver
{
    PRAVIK_OBJECT(AspectRatioFitter, EventSystems::UIComponentBase)
public:
    // The smallest ratio kept: a ratio of 0 would divide by zero.
    static constexpr float kMinimumAspectRatio = 0.001f;

    void Ctor();

    AspectFitMode get_aspectFitMode() { return m_AspectFitMode; }
    void set_aspectFitMode(AspectFitMode value);
    float get_aspectRatio() { return m_AspectRatio; }
    // Ratios below the smallest (NaN included) store the smallest.
    void set_aspectRatio(float value);

    void ApplyHorizontalLayout() override {}
    void ApplyVerticalLayout() override {}
    void UpdateAspectRect();
    RectTransform* get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    AspectFitMode m_AspectFitMode;
    float m_AspectRatio;   // width / height
    RectTransform* m_Rect; // found on first use and again once destroyed
    DrivenTransformTracker m_Tracker;

    void MarkDirty();

private:
    static float Guarded(float ratio) { return ratio >= kMinimumAspectRatio ? ratio : kMinimumAspectRatio; }
    float SizeDeltaForSize(float size, int32_t axis);
    Vector2 GetParentRectSize();
};

} // namespace TavroEngine::UI
