/*
 * Seeds a table of words from one number, then draws from it by subtracting one word from another
 * and storing the result back. Ctor must run first, since it makes the table; Range and Int both
 * draw through Sample, so each such draw moves the shared cursors and the order of calls decides
 * what later callers get. HashTitle touches no state and turns a text into a number fit for a
 * seed.
 */
#include "game/waves/WaveRandom.h"

#include <climits>

#include "platform/pravik/String.h"
#include "platform/pravik/Throw.h"

namespace game
{

void WaveRandom::Ctor(int32_t seed)
{
    // Slot 0 stays unused, so the indices below run from 1 to 55.
    table = pravik::Array<int32_t>::New(56);
    int32_t* a = table->Data();
    // The magnitude of the most negative seed does not fit: it takes the
    // largest one instead of overflowing.
    const int32_t magnitude = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = kSeedBase - magnitude;
    a[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        // 21 and 55 share no factor, so i = 1 to 54 reaches each slot from 1 to 54 once (21, 42,
        // 8, ...) and never slot 0.
        const int32_t k = (21 * i) % 55;
        a[k] = mk;
        mk = mj - mk;
        if (mk < 0)
            mk += kModulus;
        mj = a[k];
    }
    for (int32_t pass = 0; pass < 4; ++pass)
        for (int32_t i = 1; i <= 55; ++i)
        {
            a[i] -= a[1 + (i + 30) % 55];
            if (a[i] < 0)
                a[i] += kModulus;
        }
    first = 0;
    second = 31;
}

double WaveRandom::Sample()
{
    int32_t* a = table->Data();
    // The cursors wrap from 55 to 1, past the unused slot; the first draw after seeding reads
    // words 1 and 32.
    first = first + 1 > 55 ? 1 : first + 1;
    second = second + 1 > 55 ? 1 : second + 1;
    int32_t value = a[first] - a[second];
    if (value < 0)
        value += kModulus;
    a[first] = value;
    return double(value) / double(kModulus);
}

float WaveRandom::Range(float min, float max)
{
    return float(double(min) + (double(max) - double(min)) * Sample());
}

int32_t WaveRandom::Int(int32_t min, int32_t max)
{
    if (max < min)
        pravik::ThrowArgumentOutOfRange("min", "'min' cannot be greater than max.");
    // Taken in 64 bits because the distance between two int32 values can exceed 32 bits.
    const int64_t span = int64_t(max) - int64_t(min);
    if (span <= 1)
        return min;
    // The fraction is cut off: Int(3, 7) with a sample of 0.6 gives 3 + 2 = 5.
    return int32_t(int64_t(min) + int64_t(Sample() * double(span)));
}

int32_t WaveRandom::HashTitle(System::String* title)
{
    // Unsigned, so a long title wraps instead of overflowing; "ab" gives 97 x 31 + 98 = 3105.
    uint32_t hash = 0;
    if (title != nullptr)
        for (int32_t i = 0; i < title->Length(); ++i)
            hash = hash * 31u + uint32_t(title->Chars()[i]);
    return int32_t(hash);
}

namespace
{
pravik::FieldInfo kWaveRandomFields[] = {
    PRAVIK_FIELD(WaveRandom, table, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRandom, first, pravik::kFieldPrivate),
    PRAVIK_FIELD(WaveRandom, second, pravik::kFieldPrivate),
};
pravik::MethodInfo kWaveRandomMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &WaveRandom::Ctor,
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(WaveRandom, Sample, kPublicMethod),
    PRAVIK_METHOD(WaveRandom, Range, kPublicMethod),
    PRAVIK_METHOD(WaveRandom, Int, kPublicMethod),
    PRAVIK_METHOD(WaveRandom, HashTitle, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WaveRandom, {.image = kGameImage,
                                 .name = "WaveRandom",
                                 .fields = kWaveRandomFields,
                                 .methods = kWaveRandomMethods});

} // namespace game
