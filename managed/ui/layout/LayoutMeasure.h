#pragma once
// How large an element wants to be, from all the size sources on its game
// object: the highest priority that offers any value wins, and among
// sources of that priority the largest value.
#include <cstdint>

#include "managed/ui/layout/LayoutInterfaces.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{
class RectTransform;
}

namespace TavroEngine::UI
{

// The three sizes of one axis of an element.
struct LayoutAxisSizes
{
    float minimum;
    float preferred; // never below the minimum
    float flexible;
};

class LayoutMeasure final : public pravik::Object
{
    PRAVIK_OBJECT(LayoutMeasure, pravik::Object)
public:
    using Selector = System::FuncOf<float, ILayoutSizeSource*>;

    static float MinimumWidthOf(RectTransform* rect);
    // Never below the minimum.
    static float PreferredWidthOf(RectTransform* rect);
    static float FlexibleWidthOf(RectTransform* rect);
    static float MinimumHeightOf(RectTransform* rect);
    static float PreferredHeightOf(RectTransform* rect);
    static float FlexibleHeightOf(RectTransform* rect);
    // Axis 0 is horizontal, anything else vertical.
    static float MinimumSizeOf(RectTransform* rect, int32_t axis);
    static float PreferredSizeOf(RectTransform* rect, int32_t axis);
    static float FlexibleSizeOf(RectTransform* rect, int32_t axis);

    // All three at once, each as its own measurement gives it, from one
    // walk over the sources: what a group asks of every child.
    static LayoutAxisSizes AxisSizesOf(RectTransform* rect, int32_t axis);

    // 0 (not the default) for a null or destroyed rect.
    static float MeasureProperty(RectTransform* rect, Selector* selector, float defaultValue);
    // source: the size source whose value won, null when none did.
    static float MeasureProperty(RectTransform* rect, Selector* selector, float defaultValue,
                                 ILayoutSizeSource*& source);

    // The cached selectors, one per size property.
    static Selector* MinimumWidthSelector();
    static Selector* PreferredWidthSelector();
    static Selector* FlexibleWidthSelector();
    static Selector* MinimumHeightSelector();
    static Selector* PreferredHeightSelector();
    static Selector* FlexibleHeightSelector();
};

} // namespace TavroEngine::UI
