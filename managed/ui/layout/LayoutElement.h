#pragma once
// Overrides the sizes the other components on its game object report (a
// value below 0 leaves the size to them), or takes the element out of its
// parent group's layout.
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/layout/LayoutInterfaces.h"
#include "managed/ui/utility/PropertySetter.h"

namespace TavroEngine::UI
{

class LayoutElement : public EventSystems::UIComponentBase, public ILayoutSizeSource, public ILayoutExclusion
{
    PRAVIK_OBJECT(LayoutElement, EventSystems::UIComponentBase)
public:
    void Ctor();

    bool get_excludeFromLayout() { return m_ExcludeFromLayout; }
    void set_excludeFromLayout(bool value) { SetAndMarkDirty(m_ExcludeFromLayout, value); }
    float get_minimumWidth() { return m_MinimumWidth; }
    void set_minimumWidth(float value) { SetAndMarkDirty(m_MinimumWidth, value); }
    float get_minimumHeight() { return m_MinimumHeight; }
    void set_minimumHeight(float value) { SetAndMarkDirty(m_MinimumHeight, value); }
    float get_preferredWidth() { return m_PreferredWidth; }
    void set_preferredWidth(float value) { SetAndMarkDirty(m_PreferredWidth, value); }
    float get_preferredHeight() { return m_PreferredHeight; }
    void set_preferredHeight(float value) { SetAndMarkDirty(m_PreferredHeight, value); }
    float get_flexibleWidth() { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { SetAndMarkDirty(m_FlexibleWidth, value); }
    float get_flexibleHeight() { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { SetAndMarkDirty(m_FlexibleHeight, value); }

    bool IgnoresLayout() override { return m_ExcludeFromLayout; }
    void MeasureHorizontalInput() override {}
    void MeasureVerticalInput() override {}
    float MinimumWidth() override { return m_MinimumWidth; }
    float PreferredWidth() override { return m_PreferredWidth; }
    float FlexibleWidth() override { return m_FlexibleWidth; }
    float MinimumHeight() override { return m_MinimumHeight; }
    float PreferredHeight() override { return m_PreferredHeight; }
    float FlexibleHeight() override { return m_FlexibleHeight; }
    // Above the groups, images and texts beside it.
    int32_t LayoutPriority() override { return 1; }

    // Before a reparenting the old layout root is queued, after it the new.
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnBeforeTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;

    bool m_ExcludeFromLayout;
    float m_MinimumWidth;
    float m_MinimumHeight;
    float m_PreferredWidth;
    float m_PreferredHeight;
    float m_FlexibleWidth;
    float m_FlexibleHeight;

    void MarkDirty();

protected:
    template <typename T> void SetAndMarkDirty(T& field, T value)
    {
        if (PropertySetter::SetValueIfChanged(field, value))
            MarkDirty();
    }
};

} // namespace TavroEngine::UI
