/*
 * Keeps a stretched, flickering sprite link between two ends and settles its damage once. Attach
 * or AttachBetween stores the ends and the damage, then Begin places the link and starts two
 * coroutines, one for the lifetime and one for the flicker. Update keeps calling UpdateLink, which
 * computes the length that Flicker later reads and ends the link early if a unit end is dead. The
 * timer and the early end both go through Finish, where the finished flag lets the first caller
 * through.
 */
#include "game/units/ShockLink.h"

#include <cmath>

#include "game/effects/DungeonDecorator.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
const TavroEngine::Color kCyan(0.0f, 1.0f, 1.0f, 1.0f);

// The integer Range leaves out its upper bound, hence highest + 1: a highest of 5 draws 1 to 5.
void ShockLinkFrame(px2dBaseSprite* sprite, const char* base, int32_t highest)
{
    if (Object::op_Implicit(sprite))
        sprite->SetSpriteByName(DungeonDecorator::Numbered(base, Random::Range(1, highest + 1)));
}

// The length drives both axes and the random part is added to the height alone. With length 2 and
// a range of 0.2 to 1.0, the width scale is 2 and the height scale lies between 2.2 and 3.0.
void Stretch(px2dBaseSprite* sprite, float length, float from, float to)
{
    if (Object::op_Implicit(sprite))
        sprite->SetScale(Vector3(length, length + Random::Range(from, to), 1.0f));
}

void Alpha(px2dBaseSprite* sprite, float alpha)
{
    if (Object::op_Implicit(sprite))
        sprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, alpha));
}
} // namespace

void ShockLink::Attach(GameBehaviour* from, Unit* to, float amount)
{
    // The fields must be filled before Begin, which places the link from them at once.
    damage = amount;
    source = from;
    target = to;
    pravik::NotNull(target)->Stun(kStunSeconds);
    Begin();
}

// Source stays unset here, so UpdateLink takes firstUnit as the near end. Both units are stunned,
// but Finish damages the target alone.
void ShockLink::AttachBetween(Unit* from, Unit* to, float amount)
{
    damage = amount;
    firstUnit = from;
    target = to;
    pravik::NotNull(firstUnit)->Stun(kStunSeconds);
    pravik::NotNull(target)->Stun(kStunSeconds);
    Begin();
}

void ShockLink::Begin()
{
    // Placing the link first gives Flicker a computed length for its first stretch.
    UpdateLink();
    StartCoroutine(System::String::New("FinishLater"));
    StartCoroutine(System::String::New("Flicker"));
}

void ShockLink::UpdateLink()
{
    // A destroyed target compares equal to null; the link then stays where it was until the timer
    // ends it.
    if (finished || Object::op_Equality(target, nullptr))
        return;
    if ((Object::op_Implicit(firstUnit) && firstUnit->get_IsDead()) || target->get_IsDead())
    {
        Finish();
        return;
    }
    // The near end falls back from source to firstUnit to the target itself. In the last case both
    // ends coincide and the length becomes 0.
    const Vector2 a = Object::op_Implicit(source)      ? source->get_Position()
                      : Object::op_Implicit(firstUnit) ? firstUnit->get_Position()
                                                       : target->get_Position();
    const Vector2 b = target->get_Position();
    const Vector2 mid = (a + b) * 0.5f;
    set_Position(mid.x, mid.y);
    const Vector2 d = a - b;
    // Length is counted in sprite lengths, the scale Stretch needs. Ends at (0, 0.96) and (0, 0)
    // give the middle (0, 0.48), length 0.96 / 0.48 = 2 and an angle of 90 degrees.
    length = d.get_magnitude() / kUnitLength;
    if (Object::op_Implicit(body))
        body->set_localEulerAngles(Vector3(0.0f, 0.0f, std::atan2(d.y, d.x) * 57.29578f));
}

void ShockLink::Finish()
{
    // An end that dies in the same frame as the timer must not hit twice.
    if (finished)
        return;
    // The flag is set before the damage, so a call that comes back into Finish while TakeDamage
    // runs returns at once.
    finished = true;
    // The target may be gone by now; the link still destroys itself, without dealing damage.
    if (Object::op_Implicit(target))
    {
        DungeonDecorator::SpawnSparks(target->get_Position(), kCyan);
        target->TakeDamage(1, 0, kDamageKind, damage);
    }
    TavroEngine::Object::Destroy(get_gameObject());
}

pravik::Routine ShockLink::FinishLater()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kLifeSeconds);
    Finish();
}

pravik::Routine ShockLink::Flicker()
{
    // The loop has no exit of its own and relies on Finish destroying the object.
    while (true)
    {
        ShockLinkFrame(sprite1, kFirstBase, 5);
        ShockLinkFrame(sprite2, kSecondBase, 3);
        ShockLinkFrame(sprite3, kThirdBase, 3);
        Stretch(sprite1, length, 0.2f, 1.0f);
        Stretch(sprite2, length, 0.1f, 1.0f);
        Stretch(sprite3, length, 0.1f, 1.0f);
        Stretch(sprite4, length, 0.2f, 0.5f);
        Alpha(sprite1, Random::Range(0.85f, 1.0f));
        // Range(1, 10) draws 1 to 9, so the second sprite shows in 3 of 9 steps and the third in 1
        // of 9, while the first stays at 0.85 or brighter. The fourth is only stretched.
        Alpha(sprite2, Random::Range(1, 10) < 4 ? Random::Range(0.5f, 1.0f) : 0.0f);
        Alpha(sprite3, Random::Range(1, 10) < 2 ? Random::Range(0.6f, 1.0f) : 0.0f);
        // About one step in 30 throws sparks and a flash, and, drawn separately, one in 10
        // attaches a flash to the target.
        if (Random::Range(0, 30) == 0 && Object::op_Implicit(target))
        {
            DungeonDecorator::SpawnSparks(target->get_Position(), kCyan);
            DungeonDecorator::SpawnHitFlash(target->get_Position(), Random::Range(1.0f, 2.0f));
        }
        if (Random::Range(0, 10) == 0 && Object::op_Implicit(target))
            DungeonDecorator::SpawnAttachedFlash(target, 1.2f);
        co_yield pravik::New<TavroEngine::WaitForSeconds>(kFlickerSeconds);
    }
}

namespace
{
pravik::FieldInfo kShockLinkFields[] = {
    PRAVIK_FIELD(ShockLink, body, pravik::kFieldPublic),
    PRAVIK_FIELD(ShockLink, sprite1, pravik::kFieldPublic),
    PRAVIK_FIELD(ShockLink, sprite2, pravik::kFieldPublic),
    PRAVIK_FIELD(ShockLink, sprite3, pravik::kFieldPublic),
    PRAVIK_FIELD(ShockLink, sprite4, pravik::kFieldPublic),
    PRAVIK_FIELD(ShockLink, source, pravik::kFieldPrivate),
    PRAVIK_FIELD(ShockLink, firstUnit, pravik::kFieldPrivate),
    PRAVIK_FIELD(ShockLink, target, pravik::kFieldPrivate),
    PRAVIK_FIELD(ShockLink, length, pravik::kFieldPrivate),
    PRAVIK_FIELD(ShockLink, damage, pravik::kFieldPrivate),
    PRAVIK_FIELD(ShockLink, finished, pravik::kFieldPrivate),
};
// FinishLater and Flicker are started by name from Begin, so their rows must keep these names.
pravik::MethodInfo kShockLinkMethods[] = {
    PRAVIK_CTOR(ShockLink, kPublicMethod),
    PRAVIK_METHOD(ShockLink, Attach, kPublicMethod),
    PRAVIK_METHOD(ShockLink, AttachBetween, kPublicMethod),
    PRAVIK_METHOD(ShockLink, Update, kPrivateMethod),
    PRAVIK_METHOD(ShockLink, UpdateLink, kPublicMethod),
    PRAVIK_METHOD(ShockLink, Finish, kPublicMethod),
    PRAVIK_METHOD(ShockLink, FinishLater, kPrivateMethod),
    PRAVIK_METHOD(ShockLink, Flicker, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ShockLink, {.image = kGameImage,
                                .name = "ShockLink",
                                .fields = kShockLinkFields,
                                .methods = kShockLinkMethods});

} // namespace game
