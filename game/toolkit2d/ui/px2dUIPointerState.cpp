/*
 * Registers the pointer sample with the runtime's type tables and defines its two out-of-line
 * members: one reduces an engine touch to a sample, the other prints a sample as text.
 */
#include "game/toolkit2d/ui/px2dUIPointerState.h"

#include <cstdio>
#include <string>

namespace game
{

namespace
{
pravik::FieldInfo kPointerFields[] = {
    PRAVIK_FIELD(px2dUIPointerState, phase, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIPointerState, fingerId, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIPointerState, position, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIPointerState, deltaPosition, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIPointerState, deltaTime, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(px2dUIPointerState,
                         {.image = kGameImage, .name = "px2dUIPointerState", .fields = kPointerFields});

px2dUIPointerState px2dUIPointerState::FromTouch(const TavroEngine::Touch& touch)
{
    return px2dUIPointerState(int32_t(touch.get_phase()), touch.get_fingerId(), touch.get_position(),
                              TavroEngine::Vector2(0, 0), 0.0f);
}

System::String* px2dUIPointerState::ToString() const
{
    char text[160];
    // snprintf cuts the text at 159 characters if huge coordinates need more, and still terminates
    // it. A mouse press at (10, 20) with zero delta prints "0 | 9999 | (10.0, 20.0) | (0.0, 0.0) |
    // 0.016".
    std::snprintf(text, sizeof(text), "%d%s%d%s(%.1f, %.1f)%s(%.1f, %.1f)%s%g", phase, kSeparator, fingerId,
                  kSeparator, double(position.x), double(position.y), kSeparator, double(deltaPosition.x),
                  double(deltaPosition.y), kSeparator, double(deltaTime));
    return System::String::New(text);
}

} // namespace game
