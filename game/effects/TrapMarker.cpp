/*
 * Runs the sparks as one endless coroutine each, while Update watches the trap and destroys the
 * marker's object. Attach has to come before the first Update, which would otherwise find no trap
 * and end the marker. The coroutines share sparkAngles: each writes its own slot and PickAngle
 * reads them all.
 */
#include "game/effects/TrapMarker.h"

#include <cmath>

#include "game/effects/DungeonDecorator.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector3;

// The position is copied once, so the marker does not follow a trap that moves later.
void TrapMarker::Attach(Trap* target)
{
    trap = target;
    const TavroEngine::Vector2 at = pravik::NotNull(target)->get_Position();
    get_transform()->set_localPosition(Vector3(at.x, at.y, 0.0f));
}

void TrapMarker::Start()
{
    const int32_t count = sparks != nullptr ? sparks->get_Length() : 0;
    // The array has to exist before the first coroutine starts, since RunSpark writes to it and
    // PickAngle walks through it.
    sparkAngles = pravik::Array<float>::New(count);
    for (int32_t i = 0; i < count; ++i)
        StartCoroutine(System::String::New(kSparkRoutine), pravik::Box(i));
}

// The trap is tested first, so the timer is not read from one that is gone.
void TrapMarker::Update()
{
    if (!Object::op_Implicit(trap) || !(trap->get_DisableTimer() > 0.0f))
        TavroEngine::Object::Destroy(get_gameObject());
}

float TrapMarker::PickAngle()
{
    float r = Random::Range(0.0f, kTwoPi);
    for (int32_t attempt = 0; attempt < kAngleTries; ++attempt)
    {
        bool crowded = false;
        // The spark's own last angle is still in its slot while it picks, so it is compared as
        // well.
        for (float a : *sparkAngles)
            if (std::fabs(std::fmod(a - r + kPi, kTwoPi) - kPi) < kPi / 3.0f)
            {
                crowded = true;
                break;
            }
        if (!crowded)
            break;
        // The last redraw is kept unchecked.
        r = Random::Range(0.0f, kTwoPi);
    }
    return r;
}

// The first wait differs per spark, up to 0.6 seconds, so that they do not flash in step.
pravik::Routine TrapMarker::RunSpark(int32_t index)
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(Random::Range(0.0f, 0.6f));
    px2dBaseSprite* spark = sparks->Data()[index];
    while (true)
    {
        spark->get_gameObject()->SetActive(true);
        const float angle = PickAngle();
        // Stored before the next yield, so the other sparks already see this angle when they pick.
        sparkAngles->Data()[index] = angle;
        TavroEngine::Transform* t = spark->get_transform();
        const float radius = Random::Range(0.05f, 0.07f);
        t->set_localPosition(Vector3(std::cos(angle) * radius, std::sin(angle) * radius, 0.0f));
        t->set_localEulerAngles(Vector3(0.0f, 0.0f, Random::Range(0.0f, 360.0f)));
        // Drawn in a statement of its own because C++ leaves the order of argument evaluation
        // open: this way x is drawn before y.
        const float sx = Random::Range(0.75f, 1.1f);
        t->set_localScale(Vector3(sx, Random::Range(0.75f, 1.1f), 1.0f));
        // The number of sprite changes in one flash: 5 frames of 0.06 seconds last about 0.3
        // seconds.
        const int32_t frames = Random::Range(5, 8);
        for (int32_t f = 0; f < frames; ++f)
        {
            spark->SetSpriteByName(DungeonDecorator::Numbered(kSparkFramePrefix, Random::Range(0, 8)));
            const float fx = Random::Range(0.75f, 1.1f);
            t->set_localScale(Vector3(fx, Random::Range(0.75f, 1.1f), 1.0f));
            co_yield pravik::New<TavroEngine::WaitForSeconds>(kFrameSeconds);
        }
        spark->get_gameObject()->SetActive(false);
        co_yield pravik::New<TavroEngine::WaitForSeconds>(Random::Range(0.5f, 0.8f));
    }
}

namespace
{
pravik::FieldInfo kTrapMarkerFields[] = {
    PRAVIK_FIELD(TrapMarker, sparks, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapMarker, sparkAngles, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapMarker, trap, pravik::kFieldPrivate),
};
pravik::MethodInfo kTrapMarkerMethods[] = {
    PRAVIK_CTOR(TrapMarker, kPublicMethod),
    PRAVIK_METHOD(TrapMarker, Attach, kPublicMethod),
    PRAVIK_METHOD(TrapMarker, Start, kPrivateMethod),
    PRAVIK_METHOD(TrapMarker, Update, kPrivateMethod),
    PRAVIK_METHOD(TrapMarker, PickAngle, kPublicMethod),
    PRAVIK_METHOD(TrapMarker, RunSpark, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TrapMarker, {.image = kGameImage,
                                 .name = "TrapMarker",
                                 .fields = kTrapMarkerFields,
                                 .methods = kTrapMarkerMethods});

} // namespace game
