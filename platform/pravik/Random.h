#pragma once
// System.Random: the class library's pseudo-random generator, a subtractive
// generator over 55 words seeded from one integer, so that two generators
// with one seed give one sequence. Its draws are virtual, as the class
// library's are, so that a derived class can hand out draws of its own.
#include <cstdint>

#include "platform/pravik/Array.h"
#include "platform/pravik/Registration.h"

namespace System
{

class Random : public pravik::Object
{
    PRAVIK_OBJECT(Random, pravik::Object)
public:
    // Seeded from the millisecond tick count (Environment.TickCount).
    void Ctor();
    void Ctor(int32_t seed);

    // 0 to 2147483646.
    virtual int32_t Next();
    // 0 to maxValue - 1 (0 for a bound of 0); a negative bound raises
    // ArgumentOutOfRangeException.
    virtual int32_t Next(int32_t maxValue);
    // minValue to maxValue - 1; minValue above maxValue raises
    // ArgumentOutOfRangeException.
    virtual int32_t Next(int32_t minValue, int32_t maxValue);
    // [0, 1).
    virtual double NextDouble();

    virtual double Sample();
    int32_t InternalSample();

    // The generator's state: the positions of the two taps and the 55 words
    // (from index 1).
    int32_t m_Next;
    int32_t m_NextP;
    pravik::Array<int32_t>* m_SeedArray;
};

} // namespace System
