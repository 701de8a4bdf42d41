/*
 * Hands requests for random numbers to the engine's generator through three bindings and holds no
 * generator state itself.
 */
#include "managed/engine/core/Random.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
Binding<float(float, float)> s_Range("TavroEngine.Random::Range(System.Single,System.Single)");
Binding<int32_t(int32_t, int32_t)>
    s_RandomRangeInt("TavroEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
Binding<void(Vector2&)>
    s_GetRandomUnitCircle("TavroEngine.Random::GetRandomUnitCircle(TavroEngine.Vector2&)");

// Both rows are called Range, so the casts tell the float form from the integer one.
pravik::MethodInfo kRandomMethods[] = {
    PRAVIK_METHOD_AS("Range", static_cast<float (*)(float, float)>(&Random::Range), kStaticMethod),
    PRAVIK_METHOD_AS("Range", static_cast<int32_t (*)(int32_t, int32_t)>(&Random::Range), kStaticMethod),
    PRAVIK_METHOD(Random, RandomRangeInt, kPrivateStatic),
    PRAVIK_METHOD(Random, get_pointInUnitCircle, kStaticAccessor),
    PRAVIK_METHOD(Random, GetRandomUnitCircle, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Random, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "Random",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .methods = kRandomMethods});

float Random::Range(float min, float max)
{
    return s_Range(min, max);
}

// The argument types decide whether the upper bound can come up: Range(1, 2) lands here and yields
// only 1, while Range(1.0f, 2.0f) picks the float form, which may return 2.
int32_t Random::Range(int32_t min, int32_t max)
{
    return RandomRangeInt(min, max);
}

int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return s_RandomRangeInt(min, max);
}

Vector2 Random::get_pointInUnitCircle()
{
    // The engine writes its answer through a reference, so a local has to exist before the call
    // and is then returned by value.
    Vector2 output(0.0f, 0.0f);
    GetRandomUnitCircle(output);
    return output;
}

void Random::GetRandomUnitCircle(Vector2& output)
{
    s_GetRandomUnitCircle(output);
}

} // namespace TavroEngine
