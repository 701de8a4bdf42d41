/*
 * Registers the touch record and its two enums with the managed runtime under the TavroEngine
 * namespace. The tables pair names with numbers or with members of the C++ declarations, and the
 * define macros at the end hand them over together with the layout flags. No code here reads a
 * touch; the getters in the header do that on the record itself.
 */
#include "managed/engine/imgui/Touch.h"

#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// Names and numbers repeat the TouchPhase enumerators by hand, so a value added to the enum needs
// its row here too.
const pravik::EnumValue kTouchPhaseNames[] = {
    {"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Cancelled", 4},
};
const pravik::EnumValue kTouchTypeNames[] = {
    {"Direct", 0},
    {"Indirect", 1},
    {"Stylus", 2},
};

// Every value of the record is a field, so that the marshaled copy carries
// all 68 bytes both ways.
pravik::FieldInfo kTouchFields[] = {
    PRAVIK_FIELD(Touch, m_FingerId, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_Position, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_ViewPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_PositionDelta, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_TimeDelta, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_TapCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_Phase, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_Type, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_Pressure, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_MaximumPressure, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_Radius, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_RadiusVariance, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_AltitudeAngle, pravik::kFieldPrivate),
    PRAVIK_FIELD(Touch, m_AzimuthAngle, pravik::kFieldPrivate),
};
// Six getters cover six of the fourteen fields; the other eight, such as m_TapCount and m_Radius,
// are registered as private fields without an accessor.
pravik::MethodInfo kTouchMethods[] = {
    PRAVIK_METHOD(Touch, get_fingerId, kAccessorMethod),
    PRAVIK_METHOD(Touch, get_position, kAccessorMethod),
    PRAVIK_METHOD(Touch, get_deltaPosition, kAccessorMethod),
    PRAVIK_METHOD(Touch, get_phase, kAccessorMethod),
    PRAVIK_METHOD(Touch, get_type, kAccessorMethod),
    PRAVIK_METHOD(Touch, get_pressure, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(TouchPhase, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "TouchPhase",
                                .enumBase = &pravik::ClassOf<int32_t>,
                                .enumValues = kTouchPhaseNames});
PRAVIK_DEFINE_ENUM(TouchType, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "TouchType",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kTouchTypeNames});
// Sequential layout keeps the managed fields in declared order, so that they line up with the
// offsets asserted in the header: m_Phase sits at 36 and the last float ends at byte 68.
PRAVIK_DEFINE_VALUE_TYPE(Touch, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "Touch",
                                 .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                 .fields = kTouchFields,
                                 .methods = kTouchMethods});

} // namespace TavroEngine
