#pragma once
// TavroEngine.Touch: one finger on the screen as the engine records it, 68
// bytes filled byte for byte by the engine. Only the members below read the
// record; the other values are the engine's and stay where they are.
#include <cstddef>
#include <cstdint>

#include "managed/engine/math/Vector2.h"

namespace TavroEngine
{

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Cancelled = 4,
};
PRAVIK_ENUM(TouchPhase);

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1,
    Stylus = 2,
};
PRAVIK_ENUM(TouchType);

struct Touch
{
    int32_t m_FingerId; // the same for as long as the finger touches
    Vector2 m_Position; // screen pixels
    Vector2 m_ViewPosition;
    Vector2 m_PositionDelta; // since the last frame
    float m_TimeDelta;
    int32_t m_TapCount;
    int32_t m_Phase; // TouchPhase
    int32_t m_Type;  // TouchType
    float m_Pressure;
    float m_MaximumPressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    TouchPhase get_phase() const { return static_cast<TouchPhase>(m_Phase); }
    TouchType get_type() const { return static_cast<TouchType>(m_Type); }
    float get_pressure() const { return m_Pressure; }
};
PRAVIK_VALUE_TYPE(Touch);

static_assert(sizeof(Touch) == 68 && offsetof(Touch, m_Position) == 4 &&
              offsetof(Touch, m_PositionDelta) == 20 && offsetof(Touch, m_Phase) == 36 &&
              offsetof(Touch, m_Type) == 40 && offsetof(Touch, m_Pressure) == 44);

} // namespace TavroEngine
