// Natives of the managed TavroEngine.RectOffset, a handle whose first field
// holds a record of four edge offsets: its own, or one inside a GUI style.
#include <cstdint>

#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/RectOffsetRecord.h"

namespace
{
// Returns a reference into the record itself, not a copy, so a setter writes straight through.
// When the handle points at a record inside a GUI style, the style's own offsets change.
RectOffsetRecord& Record(ScriptingObjectPtr self)
{
    return GetHandleReceiver<RectOffsetRecord>(self);
}

// Managed int addition wraps in two's complement; C++ signed overflow would not.
int32_t WrappingSum(int32_t a, int32_t b)
{
    // Unsigned addition is modulo 2^32, and the cast back gives the wrapped value: 2147483647 + 1
    // becomes 0x80000000, which reads as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t RectOffset_get_left(ScriptingObjectPtr self)
{
    return Record(self).left;
}
void RectOffset_set_left(ScriptingObjectPtr self, int32_t value)
{
    Record(self).left = value;
}
int32_t RectOffset_get_right(ScriptingObjectPtr self)
{
    return Record(self).right;
}
void RectOffset_set_right(ScriptingObjectPtr self, int32_t value)
{
    Record(self).right = value;
}
int32_t RectOffset_get_top(ScriptingObjectPtr self)
{
    return Record(self).top;
}
void RectOffset_set_top(ScriptingObjectPtr self, int32_t value)
{
    Record(self).top = value;
}
int32_t RectOffset_get_bottom(ScriptingObjectPtr self)
{
    return Record(self).bottom;
}
void RectOffset_set_bottom(ScriptingObjectPtr self, int32_t value)
{
    Record(self).bottom = value;
}
// Computed from left and right on each call, so there is no stored total to keep in step with the
// setters.
int32_t RectOffset_get_horizontal(ScriptingObjectPtr self)
{
    const RectOffsetRecord& r = Record(self);
    return WrappingSum(r.left, r.right);
}
int32_t RectOffset_get_vertical(ScriptingObjectPtr self)
{
    const RectOffsetRecord& r = Record(self);
    return WrappingSum(r.top, r.bottom);
}

// In float, in the order written: width + left + right is (width + left) + right.
void RectOffset_INTERNAL_CALL_Add(ScriptingObjectPtr self, const Rectf& rect, Rectf& result)
{
    // The new rectangle is built in full before it is assigned, so rect and result may be the same
    // object. With left 4, right 6, top 3 and bottom 5, the rectangle (10, 20, 100, 50) grows to
    // (6, 17, 110, 58).
    const RectOffsetRecord& r = Record(self);
    result = Rectf(rect.x - float(r.left), rect.y - float(r.top), rect.width + float(r.left) + float(r.right),
                   rect.height + float(r.top) + float(r.bottom));
}

// The mirror of Add, with the edges moved inwards. The size is not clamped: a width of 8 with left
// and right of 6 each comes out as -4.
void RectOffset_INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf& rect, Rectf& result)
{
    const RectOffsetRecord& r = Record(self);
    result = Rectf(rect.x + float(r.left), rect.y + float(r.top), rect.width - float(r.left) - float(r.right),
                   rect.height - float(r.top) - float(r.bottom));
}

// Init and Cleanup have no function of their own here. They are shared templates instantiated for
// this record, so their rows spell out the managed name and cast the address by hand.
const ScriptingBindingEntry kRectOffsetBindings[] = {
    {"TavroEngine.RectOffset::Init", reinterpret_cast<const void*>(&CreateHandleRecord<RectOffsetRecord>)},
    {"TavroEngine.RectOffset::Cleanup",
     reinterpret_cast<const void*>(&DestroyHandleRecord<RectOffsetRecord>)},
    TAVRO_BINDING(RectOffset, get_left),
    TAVRO_BINDING(RectOffset, set_left),
    TAVRO_BINDING(RectOffset, get_right),
    TAVRO_BINDING(RectOffset, set_right),
    TAVRO_BINDING(RectOffset, get_top),
    TAVRO_BINDING(RectOffset, set_top),
    TAVRO_BINDING(RectOffset, get_bottom),
    TAVRO_BINDING(RectOffset, set_bottom),
    TAVRO_BINDING(RectOffset, get_horizontal),
    TAVRO_BINDING(RectOffset, get_vertical),
    TAVRO_BINDING(RectOffset, INTERNAL_CALL_Add),
    TAVRO_BINDING(RectOffset, INTERNAL_CALL_Remove),
};
} // namespace

// The count is taken from the array, so a new row needs no second edit.
ScriptingBindingTable GetRectOffsetBindings()
{
    return {kRectOffsetBindings, int(sizeof(kRectOffsetBindings) / sizeof(kRectOffsetBindings[0]))};
}
