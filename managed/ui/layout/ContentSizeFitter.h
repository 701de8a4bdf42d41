#pragma once
// Sizes its own rect to the minimum or preferred size that the size sources
// on its game object report: a panel that grows with its text or its
// children. Each axis is fitted in its layout pass, widths first.
#include "managed/engine/core/RectTransform.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/layout/LayoutInterfaces.h"

namespace TavroEngine::UI
{

enum class SizeFitMode : int32_t
{
    None = 0, // the axis keeps whatever size it has
    Minimum = 1,
    Preferred = 2,
};
PRAVIK_ENUM(SizeFitMode);

class ContentSizeFitter : public EventSystems::UIComponentBase, public ILayoutSelfDriver
{
    PRAVIK_OBJECT(ContentSizeFitter, EventSystems::UIComponentBase)
public:
    void Ctor();

    SizeFitMode get_widthFit() { return m_WidthFit; }
    void set_widthFit(SizeFitMode value);
    SizeFitMode get_heightFit() { return m_HeightFit; }
    void set_heightFit(SizeFitMode value);

    void ApplyHorizontalLayout() override;
    void ApplyVerticalLayout() override { FitAlongAxis(1); }
    void FitAlongAxis(int32_t axis);
    RectTransform* get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    SizeFitMode m_WidthFit;
    SizeFitMode m_HeightFit;
    RectTransform* m_Rect; // found on first use and again once destroyed
    DrivenTransformTracker m_Tracker;
    void MarkDirty();
};

} // namespace TavroEngine::UI
