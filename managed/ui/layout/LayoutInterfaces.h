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
