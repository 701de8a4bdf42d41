/*
 * Describes the five layout interfaces to the runtime, with their methods and their inheritance,
 * so that components can be looked up by them. The self and group drivers add no methods and only
 * name ILayoutDriver as their base. They work as markers that tell the rebuild in which order to
 * run drivers and how far up to climb.
 */
#include "managed/ui/layout/LayoutInterfaces.h"

#include "managed/ui/UiMetadata.h"

namespace TavroEngine::UI
{

namespace
{
// The two measure calls are ordinary methods, while the sizes and the priority carry the special
// name flag that managed metadata uses for property accessors.
pravik::MethodInfo kSizeSourceMethods[] = {
    PRAVIK_METHOD(ILayoutSizeSource, MeasureHorizontalInput, kUiAbstractMethod),
    PRAVIK_METHOD(ILayoutSizeSource, MeasureVerticalInput, kUiAbstractMethod),
    PRAVIK_METHOD(ILayoutSizeSource, MinimumWidth, kUiAbstractMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ILayoutSizeSource, PreferredWidth, kUiAbstractMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ILayoutSizeSource, FlexibleWidth, kUiAbstractMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ILayoutSizeSource, MinimumHeight, kUiAbstractMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ILayoutSizeSource, PreferredHeight, kUiAbstractMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ILayoutSizeSource, FlexibleHeight, kUiAbstractMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ILayoutSizeSource, LayoutPriority, kUiAbstractMethod | pravik::kMethodSpecialName),
};
pravik::MethodInfo kDriverMethods[] = {
    PRAVIK_METHOD(ILayoutDriver, ApplyHorizontalLayout, kUiAbstractMethod),
    PRAVIK_METHOD(ILayoutDriver, ApplyVerticalLayout, kUiAbstractMethod),
};
pravik::MethodInfo kExclusionMethods[] = {
    PRAVIK_METHOD(ILayoutExclusion, IgnoresLayout, kUiAbstractMethod | pravik::kMethodSpecialName),
};
// Links both driver kinds to the base interface. DrivePass searches for ILayoutDriver, so a group
// that registers only ILayoutGroupDriver is found through this link.
const pravik::ClassGetter kDriverBase[] = {&pravik::ClassOf<ILayoutDriver>};
} // namespace

PRAVIK_DEFINE_CLASS(ILayoutSizeSource, {.image = kUiImage,
                                        .nameSpace = "TavroEngine.UI",
                                        .name = "ILayoutSizeSource",
                                        .methods = kSizeSourceMethods});
PRAVIK_DEFINE_CLASS(ILayoutDriver, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.UI",
                                    .name = "ILayoutDriver",
                                    .methods = kDriverMethods});
// DrivePass tests for this type to run such drivers ahead of the others on the same object.
PRAVIK_DEFINE_CLASS(ILayoutSelfDriver, {.image = kUiImage,
                                        .nameSpace = "TavroEngine.UI",
                                        .name = "ILayoutSelfDriver",
                                        .interfaces = kDriverBase});
// A rebuild request climbs from parent to parent for as long as it finds an active component of
// this type.
PRAVIK_DEFINE_CLASS(ILayoutGroupDriver, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.UI",
                                         .name = "ILayoutGroupDriver",
                                         .interfaces = kDriverBase});
PRAVIK_DEFINE_CLASS(ILayoutExclusion, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.UI",
                                       .name = "ILayoutExclusion",
                                       .methods = kExclusionMethods});

} // namespace TavroEngine::UI
