/*
 * Moves a cart along a list of tiles at constant speed and destroys its game object at the end.
 * Begin must supply the course first; until then Update does nothing.
 */
#include "game/flow/RailCart.h"

#include "game/battle/board/Tile.h"
#include "managed/engine/core/Time.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;

void RailCart::Ctor()
{
    GameBehaviour::Ctor();
    nextIndex = 0;
}

void RailCart::Begin(System::Collections::Generic::List<Tile*>* tiles, int32_t kind)
{
    course = tiles;
    // Limits the kind to 0..2: -1 becomes 0 and 5 becomes 2.
    cartKind = kind < 0 ? 0 : kind > 2 ? 2 : kind;
    // The cart is placed on tile 0 below, so tile 1 is its first target.
    nextIndex = 1;
    if (course == nullptr || course->get_Count() == 0 || !Object::op_Implicit(course->get_Item(0)))
    {
        // Clearing the course keeps Update idle should it still run before the object is gone.
        course = nullptr;
        Object::Destroy(get_gameObject());
        return;
    }
    const Vector2 start = course->get_Item(0)->get_Position();
    set_Position(start.x, start.y);
}

void RailCart::Update()
{
    if (course == nullptr)
        return;
    float travel = get_Speed() * TavroEngine::Time::get_deltaTime();
    Vector2 at = get_Position();
    // A frame may carry the cart past several tile centres.
    while (nextIndex < course->get_Count())
    {
        Tile* next = course->get_Item(nextIndex);
        // A missing tile ends the ride at the last centre reached.
        if (!Object::op_Implicit(next))
            break;
        const Vector2 target = next->get_Position();
        const Vector2 gap(target.x - at.x, target.y - at.y);
        const float length = gap.get_magnitude();
        // With gaps of 0.24 and a travel of 0.5, two centres are passed and 0.02 is left, a share
        // of about 0.08 of the third gap. A non-negative travel also means length is above zero in
        // the division.
        if (length > travel)
        {
            const float share = travel / length;
            set_Position(at.x + gap.x * share, at.y + gap.y * share);
            return;
        }
        travel -= length;
        at = target;
        ++nextIndex;
    }
    set_Position(at.x, at.y);
    course = nullptr;
    Object::Destroy(get_gameObject());
}

namespace
{
pravik::FieldInfo kRailCartFields[] = {
    PRAVIK_FIELD(RailCart, course, pravik::kFieldPrivate),
    PRAVIK_FIELD(RailCart, cartKind, pravik::kFieldPublic),
    PRAVIK_FIELD(RailCart, nextIndex, pravik::kFieldPrivate),
};
pravik::MethodInfo kRailCartMethods[] = {
    PRAVIK_CTOR(RailCart, kPublicMethod),
    PRAVIK_METHOD(RailCart, Begin, kPublicMethod),
    PRAVIK_METHOD(RailCart, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RailCart, {.image = kGameImage,
                               .name = "RailCart",
                               .fields = kRailCartFields,
                               .methods = kRailCartMethods});

} // namespace game
