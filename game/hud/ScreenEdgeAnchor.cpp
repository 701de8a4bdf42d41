/*
 * Works out how many layout units the screen has beyond the design aspect and moves or scales an
 * element to suit. ExtraUnits does the arithmetic for both users: Start applies it to its own
 * transform, and GetOffset returns the shift to a caller. Offsets are kept in layout units, and
 * Start divides them by 100 when it changes the local position.
 */
#include "game/hud/ScreenEdgeAnchor.h"

#include <cmath>

#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Screen.h"

namespace game
{

namespace
{
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Whole units, made even so that half of them is whole too.
float EvenCeiling(float value)
{
    // Rounding up means the extra is never understated: 135 becomes 136, so each side gets 68.
    float units = std::ceil(value);
    if (std::fmod(units, 2.0f) != 0.0f)
        units += 1.0f;
    return units;
}
} // namespace

void ScreenEdgeAnchor::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Middle has to be set explicitly, as the zero value of VerticalAnchor is Top.
    horizontal = HorizontalAnchor::Centre;
    vertical = VerticalAnchor::Middle;
}

Vector2 ScreenEdgeAnchor::ExtraUnits(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return Vector2(0.0f, 0.0f);
    float rx = float(width) / kDesignWidth;
    float ry = float(height) / kDesignHeight;
    // Dividing by the smaller ratio makes that one 1, so the other one's excess over 1 is the
    // share of extra space. At 2160 x 1080 the ratios 4.5 and 4 become 1.125 and 1, which gives 60
    // extra units across. At 960 x 810 they are 1 and 1.5, and 135 is rounded to 136 extra units
    // down.
    const float m = std::min(rx, ry);
    rx = rx / m;
    ry = ry / m;
    Vector2 extra(0.0f, 0.0f);
    if (rx > ry)
        extra.x = EvenCeiling((rx - ry) * kDesignWidth);
    if (rx < ry)
        extra.y = EvenCeiling((ry - rx) * kDesignHeight);
    return extra;
}

// Reads the screen size on each call, so the result follows a change of resolution. It is not
// divided by 100 as in Start; a caller that moves a transform has to convert it.
Vector2 ScreenEdgeAnchor::GetOffset(int32_t horizontal, int32_t vertical)
{
    const Vector2 extra = ExtraUnits(TavroEngine::Screen::get_width(), TavroEngine::Screen::get_height());
    Vector2 offset(0.0f, 0.0f);
    if (HorizontalAnchor(horizontal) == HorizontalAnchor::Right)
        offset.x = extra.x / 2.0f;
    else if (HorizontalAnchor(horizontal) == HorizontalAnchor::Left)
        offset.x = -(extra.x / 2.0f);
    if (VerticalAnchor(vertical) == VerticalAnchor::Top)
        offset.y = extra.y / 2.0f;
    else if (VerticalAnchor(vertical) == VerticalAnchor::Bottom)
        offset.y = -(extra.y / 2.0f);
    return offset;
}

// The offset is added to the present position and the scale multiplies the present one, so a
// second run would anchor the element twice. Centre and Stretch leave offsetX or offsetY as it
// was, and that value is still added at the end.
void ScreenEdgeAnchor::Start()
{
    const Vector2 extra = ExtraUnits(TavroEngine::Screen::get_width(), TavroEngine::Screen::get_height());
    TavroEngine::Transform* placed = get_transform();
    switch (horizontal)
    {
    case HorizontalAnchor::Left:
        offsetX = -(extra.x / 2.0f);
        break;
    case HorizontalAnchor::Right:
        offsetX = extra.x / 2.0f;
        break;
    case HorizontalAnchor::Stretch:
        if (extra.x > 0.0f)
        {
            // 60 extra units on a width of 480 give a factor of 1.125. The other axis grows by the
            // same factor to keep the proportions, unless it is set to Stretch itself and so has
            // its own case.
            const float f = extra.x / kDesignWidth + 1.0f;
            const Vector3 scale = placed->get_localScale();
            const float fy = vertical == VerticalAnchor::Stretch ? 1.0f : f;
            placed->set_localScale(Vector3(scale.x * f, scale.y * fy, scale.z));
        }
        break;
    default:
        break;
    }
    switch (vertical)
    {
    case VerticalAnchor::Top:
        offsetY = extra.y / 2.0f;
        break;
    case VerticalAnchor::Bottom:
        offsetY = -(extra.y / 2.0f);
        break;
    case VerticalAnchor::Stretch:
        // Since at most one extra is above 0, an element stretched both ways is scaled by only one
        // of the two cases.
        if (extra.y > 0.0f)
        {
            const float f = extra.y / kDesignHeight + 1.0f;
            const Vector3 scale = placed->get_localScale();
            const float fx = horizontal == HorizontalAnchor::Stretch ? 1.0f : f;
            placed->set_localScale(Vector3(scale.x * fx, scale.y * f, scale.z));
        }
        break;
    default:
        break;
    }
    const Vector3 at = placed->get_localPosition();
    // 100 layout units make one unit of local position, so a shift of 30 moves the element by 0.3.
    placed->set_localPosition(Vector3(at.x + offsetX / 100.0f, at.y + offsetY / 100.0f, at.z));
}

namespace
{
// The names and numbers repeat the enums in the header and have to change with them.
const pravik::EnumValue kHorizontalNames[] = {{"Centre", 0}, {"Left", 1}, {"Right", 2}, {"Stretch", 3}};
const pravik::EnumValue kVerticalNames[] = {{"Top", 0}, {"Middle", 1}, {"Bottom", 2}, {"Stretch", 3}};
pravik::FieldInfo kAnchorFields[] = {
    PRAVIK_FIELD(ScreenEdgeAnchor, horizontal, pravik::kFieldPublic),
    PRAVIK_FIELD(ScreenEdgeAnchor, vertical, pravik::kFieldPublic),
    PRAVIK_FIELD(ScreenEdgeAnchor, offsetX, pravik::kFieldPublic),
    PRAVIK_FIELD(ScreenEdgeAnchor, offsetY, pravik::kFieldPublic),
};
pravik::MethodInfo kAnchorMethods[] = {
    PRAVIK_CTOR(ScreenEdgeAnchor, kPublicMethod),
    PRAVIK_METHOD(ScreenEdgeAnchor, Start, kPrivateMethod),
    PRAVIK_METHOD(ScreenEdgeAnchor, GetOffset, kStaticMethod),
    PRAVIK_METHOD(ScreenEdgeAnchor, ExtraUnits, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(HorizontalAnchor, {.image = kGameImage,
                                      .name = "HorizontalAnchor",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kHorizontalNames});
PRAVIK_DEFINE_ENUM(VerticalAnchor, {.image = kGameImage,
                                    .name = "VerticalAnchor",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kVerticalNames});
PRAVIK_DEFINE_CLASS(ScreenEdgeAnchor, {.image = kGameImage,
                                       .name = "ScreenEdgeAnchor",
                                       .fields = kAnchorFields,
                                       .methods = kAnchorMethods});

} // namespace game
