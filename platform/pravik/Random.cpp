/*
 * Produces repeatable pseudo-random numbers by subtracting one table entry from another and
 * writing the result back. Ctor fills and mixes the table, so it must run before the first draw;
 * InternalSample then moves two positions through it and changes it with each call. Next() returns
 * that integer directly, while the bounded forms and NextDouble scale it through the virtual
 * Sample, so overriding Sample affects them but not Next().
 */
#include "platform/pravik/Random.h"

#include <climits>

#include "platform/pravik/Environment.h"
#include "platform/pravik/Throw.h"

namespace System
{

namespace
{
constexpr int32_t kBig = INT32_MAX;
constexpr int32_t kSeed = 161803398;

pravik::FieldInfo kRandomFields[] = {
    PRAVIK_FIELD(Random, m_Next, pravik::kFieldPrivate),
    PRAVIK_FIELD(Random, m_NextP, pravik::kFieldPrivate),
    PRAVIK_FIELD(Random, m_SeedArray, pravik::kFieldPrivate),
};
pravik::MethodInfo kRandomMethods[] = {
    PRAVIK_CTOR(Random, pravik::kMethodPublic),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Random::*)(int32_t)>(&Random::Ctor),
                     pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD_AS("Next", static_cast<int32_t (Random::*)()>(&Random::Next),
                     pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD_AS("Next", static_cast<int32_t (Random::*)(int32_t)>(&Random::Next),
                     pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD_AS("Next", static_cast<int32_t (Random::*)(int32_t, int32_t)>(&Random::Next),
                     pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Random, NextDouble, pravik::kMethodPublic | pravik::kMethodVirtual),
};
} // namespace

PRAVIK_DEFINE_CLASS(Random, {.nameSpace = "System",
                             .name = "Random",
                             .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                             .fields = kRandomFields,
                             .methods = kRandomMethods});

void Random::Ctor()
{
    Ctor(Environment::get_TickCount());
}

void Random::Ctor(int32_t seed)
{
    m_SeedArray = pravik::Array<int32_t>::New(56);
    int32_t* seeds = m_SeedArray->Data();
    // INT32_MIN has no positive int32 counterpart and is mapped to INT32_MAX. Other negative seeds
    // act as their absolute value, so -5 gives the sequence of 5.
    int32_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = kSeed - subtraction;
    seeds[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        // 21 and 55 share no factor, so i from 1 to 54 visits each of slots 1 to 54 once: 21, 42,
        // 8 and so on. Seed 0 stores 1, 161803397 and 1985680251 there.
        int32_t ii = (21 * i) % 55;
        seeds[ii] = mk;
        mk = mj - mk;
        if (mk < 0)
            mk += kBig;
        mj = seeds[ii];
    }
    for (int32_t k = 1; k < 5; ++k)
    {
        for (int32_t i = 1; i < 56; ++i)
        {
            seeds[i] -= seeds[1 + (i + 30) % 55];
            if (seeds[i] < 0)
                seeds[i] += kBig;
        }
    }
    m_Next = 0;
    m_NextP = 21;
}

int32_t Random::InternalSample()
{
    int32_t* seeds = m_SeedArray->Data();
    // Positions wrap from 55 to 1, as slot 0 is not part of the table. The first draw uses slots 1
    // and 22.
    int32_t next = m_Next + 1 >= 56 ? 1 : m_Next + 1;
    int32_t nextP = m_NextP + 1 >= 56 ? 1 : m_NextP + 1;
    int32_t value = seeds[next] - seeds[nextP];
    // The result must stay below kBig, or Sample could return 1.0.
    if (value == kBig)
        --value;
    if (value < 0)
        value += kBig;
    seeds[next] = value;
    m_Next = next;
    m_NextP = nextP;
    return value;
}

double Random::Sample()
{
    return InternalSample() * (1.0 / kBig);
}

int32_t Random::Next()
{
    return InternalSample();
}

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        pravik::ThrowArgumentOutOfRange("maxValue", "'maxValue' must be greater than zero.");
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        pravik::ThrowArgumentOutOfRange("minValue", "'minValue' cannot be greater than maxValue.");
    // Widened before subtracting: INT32_MIN to INT32_MAX spans 4294967295, which int32 cannot
    // hold.
    int64_t range = static_cast<int64_t>(maxValue) - minValue;
    return static_cast<int32_t>(static_cast<int64_t>(Sample() * static_cast<double>(range)) + minValue);
}

double Random::NextDouble()
{
    return Sample();
}

} // namespace System
