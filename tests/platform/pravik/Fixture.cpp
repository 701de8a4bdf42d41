#include "Fixture.h"

namespace TavroEngine
{

namespace
{
pravik::FieldInfo kObjectFields[] = {
    PRAVIK_FIELD(Object, m_InstanceID, pravik::kFieldPrivate),
    PRAVIK_FIELD(Object, m_CachedPtr, pravik::kFieldPrivate),
};
pravik::MethodInfo kBehaviourMethods[] = {
    PRAVIK_CTOR(PravikBehaviour, pravik::kMethodPublic),
    PRAVIK_METHOD(PravikBehaviour, Describe, pravik::kMethodPublic | pravik::kMethodVirtual),
};
} // namespace

PRAVIK_DEFINE_CLASS(Object, {.image = "TavroEngine.dll",
                             .nameSpace = "TavroEngine",
                             .name = "Object",
                             .fields = kObjectFields});
PRAVIK_DEFINE_CLASS(TavroException,
                    {.image = "TavroEngine.dll", .nameSpace = "TavroEngine", .name = "TavroException"});
PRAVIK_DEFINE_CLASS(PravikBehaviour, {.image = "TavroEngine.dll",
                                      .nameSpace = "TavroEngine",
                                      .name = "PravikBehaviour",
                                      .methods = kBehaviourMethods});
PRAVIK_DEFINE_CLASS(SerializeField,
                    {.image = "TavroEngine.dll", .nameSpace = "TavroEngine", .name = "SerializeField"});

System::String* PravikBehaviour::Describe()
{
    return pravik::Str("behaviour");
}

} // namespace TavroEngine

namespace game
{

namespace
{
constexpr const char* kGame = "Assembly - Game.dll";

const pravik::EnumValue kEnemyKindNames[] = {{"Walker", 0}, {"Flyer", 1}, {"Boss", 5}};
const pravik::EnumValue kTierNames[] = {{"Bronze", 1}, {"Silver", 2}};

pravik::FieldInfo kStatsFields[] = {
    PRAVIK_FIELD(Stats, health, pravik::kFieldPublic),
    PRAVIK_FIELD(Stats, speed, pravik::kFieldPublic),
};

pravik::MethodInfo kDamageableMethods[] = {
    PRAVIK_METHOD(IDamageable, TakeDamage,
                  pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodAbstract),
};

const pravik::AttributeDecl kSerialized[] = {{&pravik::ClassOf<TavroEngine::SerializeField>}};

pravik::FieldInfo kLootFields[] = {
    PRAVIK_FIELD(Enemy::Loot, m_Gold, pravik::kFieldPublic),
    PRAVIK_FIELD(Enemy::Loot, m_Label, pravik::kFieldPublic),
    PRAVIK_FIELD(Enemy::Loot, m_Owner, pravik::kFieldPublic),
};

pravik::FieldInfo kEnemyFields[] = {
    PRAVIK_FIELD(Enemy, m_Health, pravik::kFieldPublic),
    PRAVIK_FIELD_ATTR(Enemy, m_Speed, pravik::kFieldPrivate, kSerialized),
    PRAVIK_FIELD(Enemy, m_Kind, pravik::kFieldPublic),
    PRAVIK_FIELD(Enemy, m_Name, pravik::kFieldPublic),
    PRAVIK_FIELD(Enemy, m_Loot, pravik::kFieldPublic),
    PRAVIK_FIELD(Enemy, m_Stats, pravik::kFieldPublic),
    PRAVIK_FIELD(Enemy, m_Waypoints, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Enemy, s_Spawned, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Enemy, s_Last, pravik::kFieldPublic),
};

constexpr uint16_t kPublic = pravik::kMethodPublic;
constexpr uint16_t kVirtual = pravik::kMethodPublic | pravik::kMethodVirtual;

pravik::MethodInfo kEnemyMethods[] = {
    PRAVIK_CTOR(Enemy, kPublic),
    PRAVIK_METHOD(Enemy, TakeDamage, kVirtual | pravik::kMethodFinal),
    PRAVIK_METHOD(Enemy, Describe, kVirtual),
    PRAVIK_METHOD_AS("Heal", static_cast<void (Enemy::*)(int32_t)>(&Enemy::Heal), kPublic),
    PRAVIK_METHOD_AS("Heal", static_cast<void (Enemy::*)(float)>(&Enemy::Heal), kPublic),
    PRAVIK_METHOD(Enemy, Add, kPublic),
    PRAVIK_METHOD(Enemy, Explode, kPublic),
    PRAVIK_METHOD_AS("get_speed", &Enemy::GetSpeed, kPublic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Enemy, SetKind, kPublic),
    PRAVIK_METHOD(Enemy, FillStats, kPublic),
    PRAVIK_METHOD(Enemy, GetStats, kPublic),
    PRAVIK_METHOD(Enemy, Patrol, pravik::kMethodPrivate),
    PRAVIK_METHOD(Enemy, NoteSpawn, pravik::kMethodPrivate),
};
const pravik::ClassGetter kEnemyInterfaces[] = {&pravik::ClassOf<IDamageable>};

pravik::MethodInfo kBossMethods[] = {
    PRAVIK_METHOD(Boss, TakeDamage, kVirtual),
    PRAVIK_METHOD(Boss, Describe, kVirtual),
};

pravik::FieldInfo kRegistryFields[] = {
    PRAVIK_STATIC_FIELD(Registry, s_Runs, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Registry, s_Root, pravik::kFieldPublic),
};

} // namespace

PRAVIK_DEFINE_ENUM(EnemyKind, {.image = kGame,
                               .name = "EnemyKind",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kEnemyKindNames});
PRAVIK_DEFINE_ENUM(
    Tier, {.image = kGame, .name = "Tier", .enumBase = &pravik::ClassOf<uint8_t>, .enumValues = kTierNames});
PRAVIK_DEFINE_VALUE_TYPE(Stats, {.image = kGame,
                                 .name = "Stats",
                                 .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                 .fields = kStatsFields});
PRAVIK_DEFINE_CLASS(IDamageable, {.image = kGame, .name = "IDamageable", .methods = kDamageableMethods});
PRAVIK_DEFINE_CLASS(Enemy, {.image = kGame,
                            .name = "Enemy",
                            .interfaces = kEnemyInterfaces,
                            .fields = kEnemyFields,
                            .methods = kEnemyMethods});
PRAVIK_DEFINE_CLASS(Enemy::Loot, {.image = kGame,
                                  .name = "Loot",
                                  .declaringType = &pravik::ClassOf<Enemy>,
                                  .flags = pravik::kTypeNestedPublic | pravik::kTypeSerializable,
                                  .fields = kLootFields});
PRAVIK_DEFINE_CLASS(Boss, {.image = kGame, .name = "Boss", .methods = kBossMethods});
PRAVIK_DEFINE_CLASS(Registry, {.image = kGame,
                               .name = "Registry",
                               .fields = kRegistryFields,
                               .staticConstructor = &Registry::StaticCtor});

int32_t Enemy::s_Spawned = 0;
Enemy* Enemy::s_Last = nullptr;
int32_t Registry::s_Runs = 0;
pravik::Object* Registry::s_Root = nullptr;

void Enemy::Ctor()
{
    PravikBehaviour::Ctor();
    m_Health = 100;
    m_Speed = 2.5f;
    ++s_Spawned;
}

int32_t Enemy::TakeDamage(int32_t amount)
{
    if (amount < 0)
        pravik::ThrowArgument("damage must not be negative", "amount");
    m_Health -= amount;
    return m_Health;
}

System::String* Enemy::Describe()
{
    return System::String::Format("enemy {0} ({1})", m_Health, m_Kind);
}

void Enemy::Heal(int32_t amount)
{
    m_Health += amount;
}
void Enemy::Heal(float fraction)
{
    m_Health += static_cast<int32_t>(fraction * 100);
}
int32_t Enemy::Add(int32_t a, int32_t b)
{
    return a + b;
}
void Enemy::Explode()
{
    pravik::ThrowInvalidOperation("boom");
}
void Enemy::NoteSpawn(Enemy* e)
{
    s_Last = e;
}

pravik::Routine Enemy::Patrol(int32_t steps)
{
    for (int32_t i = 0; i < steps; ++i)
    {
        m_Health += 1;
        co_yield i;
    }
    co_yield m_Name;
}

int32_t Boss::TakeDamage(int32_t amount)
{
    return Enemy::TakeDamage(amount / 2);
}
System::String* Boss::Describe()
{
    return pravik::Str("boss");
}

void Registry::StaticCtor()
{
    ++s_Runs;
    s_Root = pravik::Box(42);
}

} // namespace game
