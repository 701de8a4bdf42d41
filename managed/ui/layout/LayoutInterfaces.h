#pragma once
// What layout asks of components: size sources report how large an element
// wants to be (a value below 0 offers none), drivers set rect transforms
// from those reports, self drivers their own and group drivers their
// children's.
#include <cstdint>

#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine::UI
{

// What layout components note as driven on a rect transform (the notes
// have no effect while the player runs).
namespace DrivenRectValues
{
inline constexpr int32_t kPlacement = 0x3F06; // anchors, anchored position and size delta
inline constexpr int32_t kSizeDeltaX = 0x1000;
inline constexpr int32_t kSizeDeltaY = 0x2000;
} // namespace DrivenRectValues

class ILayoutSizeSource
{
    PRAVIK_INTERFACE(ILayoutSizeSource)
public:
    // Computes the values before they are read.
    virtual void MeasureHorizontalInput() = 0;
    virtual void MeasureVerticalInput() = 0;
    virtual float MinimumWidth() = 0;
    virtual float PreferredWidth() = 0;
    virtual float FlexibleWidth() = 0;
    virtual float MinimumHeight() = 0;
    virtual float PreferredHeight() = 0;
    virtual float FlexibleHeight() = 0;
    virtual int32_t LayoutPriority() = 0;
};

class ILayoutDriver
{
    PRAVIK_INTERFACE(ILayoutDriver)
public:
    virtual void ApplyHorizontalLayout() = 0;
    virtual void ApplyVerticalLayout() = 0;
};

class ILayoutSelfDriver : public ILayoutDriver
{
    PRAVIK_INTERFACE(ILayoutSelfDriver)
};

class ILayoutGroupDriver : public ILayoutDriver
{
    PRAVIK_INTERFACE(ILayoutGroupDriver)
};

class ILayoutExclusion
{
    PRAVIK_INTERFACE(ILayoutExclusion)
public:
    virtual bool IgnoresLayout() = 0;
};

} // namespace TavroEngine::UI
