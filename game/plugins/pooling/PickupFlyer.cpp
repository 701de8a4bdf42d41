#include "game/plugins/pooling/PickupFlyer.h"
#include "platform/pravik/Joined.h"

#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

namespace
{
pravik::FieldInfo kFlyerFields[] = {
    PRAVIK_FIELD(PickupFlyer, elapsed, pravik::kFieldPrivate),
    PRAVIK_FIELD(PickupFlyer, duration, pravik::kFieldPrivate),
    PRAVIK_FIELD(PickupFlyer, startPoint, pravik::kFieldPrivate),
    PRAVIK_FIELD(PickupFlyer, controlPoint, pravik::kFieldPrivate),
    PRAVIK_FIELD(PickupFlyer, endPoint, pravik::kFieldPrivate),
    PRAVIK_FIELD(PickupFlyer, m_Transform, pravik::kFieldPrivate),
};
pravik::MethodInfo kFlyerMethods[] = {
    PRAVIK_CTOR(PickupFlyer, kPublicMethod),
    PRAVIK_METHOD(PickupFlyer, Awake, kPrivateMethod),
    PRAVIK_METHOD(PickupFlyer, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(IPickupTarget, {.image = kGameImage, .name = "IPickupTarget"});
PRAVIK_DEFINE_CLASS(PickupFlyer, {.image = kGameImage,
                                  .name = "PickupFlyer",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .fields = kFlyerFields,
                                  .methods = kFlyerMethods});

void PickupFlyer::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
}

void PickupFlyer::Awake()
{
    m_Transform = get_transform();
}

void PickupFlyer::Launch(IPickupTarget* pickupTarget, float x, float y)
{
    pravik::NotNull(pickupTarget);
    if (m_Transform == nullptr)
        m_Transform = get_transform();
    duration = TavroEngine::Random::Range(0.8f, 1.2f);
    startPoint = TavroEngine::Vector2(x, y);
    elapsed = 0.0f;
    target = pickupTarget;
    float dx = TavroEngine::Random::Range(-0.5f, 0.5f);
    float dy = TavroEngine::Random::Range(-0.5f, 0.5f);
    controlPoint = TavroEngine::Vector2(x + dx, y + dy);
    endPoint = pickupTarget->GetPickupPosition();
    m_Transform->set_position(TavroEngine::Vector3(x, y, 0.0f));
}

void PickupFlyer::Arrive()
{
    // The target is let go first: whatever happens below, this flight
    // credits it once.
    IPickupTarget* arrived = target;
    target = nullptr;
    if (arrived != nullptr && arrived->IsPickupTargetAlive())
        arrived->ReceivePickup();
    SpawnReserve* pool = nullptr;
    if (PoolRegistry::get_Pools()->TryGetValue(System::String::New(kEffectsPoolName), &pool) &&
        TavroEngine::Object::op_Implicit(pool))
        pool->Despawn(m_Transform, pool->get_transform());
    else
        TavroEngine::Debug::LogError(System::String::New(
            pravik::Joined({"A pickup arrived with no pool \"", kEffectsPoolName, "\" to go back to."})));
    // Not taken back (no pool, or not one of its instances): it stops here.
    if (get_gameObject()->get_activeSelf())
        get_gameObject()->SetActive(false);
}

void PickupFlyer::Update()
{
    // Never launched: nothing to fly.
    if (duration <= 0.0f)
        return;
    elapsed += TavroEngine::Time::get_deltaTime();
    // A quadratic curve at the squared progress: slow at first, then faster;
    // on the arrival frame slightly past the end point.
    float t = elapsed / duration;
    t *= t;
    float u = 1.0f - t;
    TavroEngine::Vector2 position(u * u * startPoint.x + 2.0f * u * t * controlPoint.x + t * t * endPoint.x,
                                  u * u * startPoint.y + 2.0f * u * t * controlPoint.y + t * t * endPoint.y);
    m_Transform->set_position(TavroEngine::Vector3(position.x, position.y, 0.0f));
    if (elapsed > duration && target != nullptr)
        Arrive();
}

} // namespace game
