#pragma once
// A small fixture assembly written the way managed code is: an engine-object
// base in "TavroEngine.dll" and a game assembly with a behaviour-like class,
// a nested class, an enum, a struct, an interface and a routine.
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/InternalCalls.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{

// The managed engine-object base: instance ID at 16, cached pointer at 24.
class Object : public pravik::Object
{
    PRAVIK_OBJECT(Object, pravik::Object)
public:
    int32_t m_InstanceID;
    pravik::IntPtr m_CachedPtr;
};

class TavroException : public System::Exception
{
    PRAVIK_OBJECT(TavroException, System::Exception)
};

class PravikBehaviour : public Object
{
    PRAVIK_OBJECT(PravikBehaviour, Object)
public:
    virtual System::String* Describe();
};

// An attribute class, as the serializer looks for it.
class SerializeField : public pravik::Object
{
    PRAVIK_OBJECT(SerializeField, pravik::Object)
};

} // namespace TavroEngine

namespace game
{

enum class EnemyKind : int32_t
{
    Walker = 0,
    Flyer = 1,
    Boss = 5
};
PRAVIK_ENUM(EnemyKind);

enum class Tier : uint8_t
{
    Bronze = 1,
    Silver = 2
};
PRAVIK_ENUM(Tier);

struct Stats
{
    int32_t health;
    float speed;
    bool operator==(const Stats&) const = default;
};
PRAVIK_VALUE_TYPE(Stats);

class IDamageable
{
    PRAVIK_INTERFACE(IDamageable)
public:
    virtual int32_t TakeDamage(int32_t amount) = 0;
};

class Enemy : public TavroEngine::PravikBehaviour, public IDamageable
{
    PRAVIK_OBJECT(Enemy, TavroEngine::PravikBehaviour)
public:
    // Nested class Enemy/Loot.
    class Loot : public pravik::Object
    {
        PRAVIK_OBJECT(Loot, pravik::Object)
    public:
        int32_t m_Gold;
        System::String* m_Label;
        pravik::Object* m_Owner;
    };

    void Ctor();
    int32_t TakeDamage(int32_t amount) override;
    System::String* Describe() override;
    void Heal(int32_t amount);
    void Heal(float fraction);
    static int32_t Add(int32_t a, int32_t b);
    void Explode();
    float GetSpeed() const { return m_Speed; }
    void SetKind(EnemyKind kind) { m_Kind = kind; }
    void FillStats(Stats& out) { out = m_Stats; }
    Stats GetStats() { return m_Stats; }
    pravik::Routine Patrol(int32_t steps);
    static void NoteSpawn(Enemy* e);

    int32_t m_Health;
    float m_Speed;
    EnemyKind m_Kind;
    System::String* m_Name;
    Loot* m_Loot;
    Stats m_Stats;
    pravik::Array<int32_t>* m_Waypoints;

    static int32_t s_Spawned;
    static Enemy* s_Last;
};

class Boss : public Enemy
{
    PRAVIK_OBJECT(Boss, Enemy)
public:
    int32_t TakeDamage(int32_t amount) override;
    System::String* Describe() override;
    int32_t m_Phase;
};

// A class whose static constructor counts its runs.
class Registry : public pravik::Object
{
    PRAVIK_OBJECT(Registry, pravik::Object)
public:
    static void StaticCtor();
    static int32_t s_Runs;
    static pravik::Object* s_Root;
};

} // namespace game
