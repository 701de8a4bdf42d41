/*
 * Asks the active size sources on an element for its minimum, preferred and flexible sizes and
 * settles on one answer for each. The single-property calls hand a cached selector to
 * MeasureProperty, while AxisSizesOf settles all three sizes of an axis in one walk through
 * Winner. Both paths have to follow the same rules, or a group and a direct caller would see
 * different sizes for one element. The measure methods of the sources are not called here, so
 * sources that compute their values there must have been measured first.
 */
#include "managed/ui/layout/LayoutMeasure.h"

#include <algorithm>
#include <climits>

#include "managed/engine/core/Component.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"
#include "managed/ui/utility/SharedListPool.h"

namespace TavroEngine::UI
{

namespace
{
using Selector = LayoutMeasure::Selector;

// The two MeasureProperty overloads share one name in the metadata, and the casts tell them apart.
pravik::MethodInfo kLayoutMeasureMethods[] = {
    PRAVIK_METHOD(LayoutMeasure, MinimumWidthOf, kUiStaticMethod),
    PRAVIK_METHOD(LayoutMeasure, PreferredWidthOf, kUiStaticMethod),
    PRAVIK_METHOD(LayoutMeasure, FlexibleWidthOf, kUiStaticMethod),
    PRAVIK_METHOD(LayoutMeasure, MinimumHeightOf, kUiStaticMethod),
    PRAVIK_METHOD(LayoutMeasure, PreferredHeightOf, kUiStaticMethod),
    PRAVIK_METHOD(LayoutMeasure, FlexibleHeightOf, kUiStaticMethod),
    PRAVIK_METHOD(LayoutMeasure, MinimumSizeOf, kUiStaticMethod),
    PRAVIK_METHOD(LayoutMeasure, PreferredSizeOf, kUiStaticMethod),
    PRAVIK_METHOD(LayoutMeasure, FlexibleSizeOf, kUiStaticMethod),
    PRAVIK_METHOD_AS(
        "MeasureProperty",
        static_cast<float (*)(RectTransform*, Selector*, float)>(&LayoutMeasure::MeasureProperty),
        kUiStaticMethod),
    PRAVIK_METHOD_AS("MeasureProperty",
                     static_cast<float (*)(RectTransform*, Selector*, float, ILayoutSizeSource*&)>(
                         &LayoutMeasure::MeasureProperty),
                     kUiStaticMethod),
};

// Static data, which the collector scans.
Selector* s_Selectors[6] = {};

// Slot and getter are template arguments, so the lambda captures nothing and each pair has its own
// function. A slot must be below 6 and belong to one getter: if two shared a slot, both would get
// whichever delegate was made first.
template <int kSlot, float (ILayoutSizeSource::*kProperty)()> Selector* Cached()
{
    if (s_Selectors[kSlot] == nullptr)
        s_Selectors[kSlot] =
            pravik::NewDelegate<Selector>([](ILayoutSizeSource* s) { return (s->*kProperty)(); });
    return s_Selectors[kSlot];
}
} // namespace

PRAVIK_DEFINE_CLASS(LayoutMeasure,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.UI",
                     .name = "LayoutMeasure",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .methods = kLayoutMeasureMethods});

// Slots 0 to 2 hold the width selectors and 3 to 5 the height selectors, each in the order
// minimum, preferred, flexible.
Selector* LayoutMeasure::MinimumWidthSelector()
{
    return Cached<0, &ILayoutSizeSource::MinimumWidth>();
}
Selector* LayoutMeasure::PreferredWidthSelector()
{
    return Cached<1, &ILayoutSizeSource::PreferredWidth>();
}
Selector* LayoutMeasure::FlexibleWidthSelector()
{
    return Cached<2, &ILayoutSizeSource::FlexibleWidth>();
}
Selector* LayoutMeasure::MinimumHeightSelector()
{
    return Cached<3, &ILayoutSizeSource::MinimumHeight>();
}
Selector* LayoutMeasure::PreferredHeightSelector()
{
    return Cached<4, &ILayoutSizeSource::PreferredHeight>();
}
Selector* LayoutMeasure::FlexibleHeightSelector()
{
    return Cached<5, &ILayoutSizeSource::FlexibleHeight>();
}

float LayoutMeasure::MinimumWidthOf(RectTransform* rect)
{
    return MeasureProperty(rect, MinimumWidthSelector(), 0.0f);
}

float LayoutMeasure::PreferredWidthOf(RectTransform* rect)
{
    // The two sizes are settled separately and may come from different sources. A minimum of 80
    // beside a preferred width of 50 gives 80.
    return std::max(MeasureProperty(rect, MinimumWidthSelector(), 0.0f),
                    MeasureProperty(rect, PreferredWidthSelector(), 0.0f));
}

float LayoutMeasure::FlexibleWidthOf(RectTransform* rect)
{
    return MeasureProperty(rect, FlexibleWidthSelector(), 0.0f);
}

float LayoutMeasure::MinimumHeightOf(RectTransform* rect)
{
    return MeasureProperty(rect, MinimumHeightSelector(), 0.0f);
}

float LayoutMeasure::PreferredHeightOf(RectTransform* rect)
{
    // When no source offers a preferred height, the default of 0 loses to the minimum, so a
    // minimum of 30 is also the preferred height.
    return std::max(MeasureProperty(rect, MinimumHeightSelector(), 0.0f),
                    MeasureProperty(rect, PreferredHeightSelector(), 0.0f));
}

float LayoutMeasure::FlexibleHeightOf(RectTransform* rect)
{
    return MeasureProperty(rect, FlexibleHeightSelector(), 0.0f);
}

float LayoutMeasure::MinimumSizeOf(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? MinimumWidthOf(rect) : MinimumHeightOf(rect);
}

float LayoutMeasure::PreferredSizeOf(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? PreferredWidthOf(rect) : PreferredHeightOf(rect);
}

float LayoutMeasure::FlexibleSizeOf(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? FlexibleWidthOf(rect) : FlexibleHeightOf(rect);
}

float LayoutMeasure::MeasureProperty(RectTransform* rect, Selector* selector, float defaultValue)
{
    ILayoutSizeSource* source = nullptr;
    return MeasureProperty(rect, selector, defaultValue, source);
}

float LayoutMeasure::MeasureProperty(RectTransform* rect, Selector* selector, float defaultValue,
                                     ILayoutSizeSource*& source)
{
    // Cleared first, so the caller gets null from the early return as well.
    source = nullptr;
    if (!TavroEngine::Object::op_Implicit(rect))
        return 0.0f;
    // Declared before the list of sources, so it is open when the list is built and closes only
    // after the list is gone.
    const ComponentSnapshot::Scope snapshot;
    const ActiveParts<ILayoutSizeSource> sources(rect);
    // Starting from the lowest priority lets the first offer of any higher priority replace the
    // default, even with a smaller value.
    int32_t bestPriority = INT32_MIN;
    float result = defaultValue;
    for (int32_t i = 0; i < sources.Count(); ++i)
    {
        ILayoutSizeSource* candidate = sources[i];
        const int32_t priority = candidate->LayoutPriority();
        if (priority < bestPriority)
            continue;
        const float value = selector->Invoke(candidate);
        // A negative value is no offer and leaves bestPriority alone, so lower priorities keep
        // their chance. If priority 1 answers -1 and priority 0 answers 40, the result is 40.
        if (value < 0.0f)
            continue;
        // Priorities 0, 1 and 1 with values 100, 40 and 60 move the result from 100 to 40 to 60.
        // On equal priority and value the earlier source stays, as the comparison is strict.
        if (priority > bestPriority)
        {
            bestPriority = priority;
            result = value;
            source = candidate;
        }
        else if (value > result)
        {
            result = value;
            source = candidate;
        }
    }
    return result;
}

namespace
{
// One property's winner so far: the highest priority offering a value, and
// among its sources the largest value.
struct Winner
{
    int32_t priority = INT32_MIN;
    // Stands when nothing is offered, matching the default that the single-property calls pass.
    float value = 0.0f;

    // A source below the winning priority is not asked: a text's answer
    // costs a layout.
    template <typename Ask> void Offer(int32_t sourcePriority, Ask ask)
    {
        if (sourcePriority < priority)
            return;
        const float offered = ask();
        if (offered < 0.0f)
            return;
        // A higher priority replaces the value even with a smaller one, while an equal priority
        // can only raise it. Lower priorities have already returned, so taking over the priority
        // below never lowers it.
        if (sourcePriority > priority || offered > value)
            value = offered;
        priority = sourcePriority;
    }
};
} // namespace

LayoutAxisSizes LayoutMeasure::AxisSizesOf(RectTransform* rect, int32_t axis)
{
    if (!TavroEngine::Object::op_Implicit(rect))
        return {0.0f, 0.0f, 0.0f};
    const ComponentSnapshot::Scope snapshot;
    const ActiveParts<ILayoutSizeSource> sources(rect);
    // Each size has its own winner. If priority 1 offers a minimum of 20 but no preferred size,
    // and priority 0 offers 50 and 90, the result is a minimum of 20 and a preferred size of 90.
    Winner minimum, preferred, flexible;
    for (int32_t i = 0; i < sources.Count(); ++i)
    {
        ILayoutSizeSource* source = sources[i];
        const int32_t priority = source->LayoutPriority();
        if (axis == 0)
        {
            // The getters are wrapped so that they run only once Offer has passed the priority.
            minimum.Offer(priority, [source] { return source->MinimumWidth(); });
            preferred.Offer(priority, [source] { return source->PreferredWidth(); });
            flexible.Offer(priority, [source] { return source->FlexibleWidth(); });
        }
        else
        {
            minimum.Offer(priority, [source] { return source->MinimumHeight(); });
            preferred.Offer(priority, [source] { return source->PreferredHeight(); });
            flexible.Offer(priority, [source] { return source->FlexibleHeight(); });
        }
    }
    // The minimum is applied after the walk, since a later source could still change either value.
    return {minimum.value, std::max(minimum.value, preferred.value), flexible.value};
}

} // namespace TavroEngine::UI
