// Natives of the managed TavroEngine.Random, drawing from the engine's one
// global xorshift state (or the word source a test installs).
#include <cmath>

#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/utility/GlobalRandom.h"

namespace
{
// 1/8388607 in single precision, one unit above 2^-23: the low 23 bits of a
// word then span [0, 1] with both ends reachable.
constexpr float kUnitFloatScale = 1.19209304e-07f;
constexpr float kTwoPi = 6.2831855f;

float NextUnitFloat()
{
    return static_cast<float>(NextGlobalRandomWord() & 0x7fffffu) * kUnitFloatScale;
}

float Random_Range(float min, float max)
{
    float f = NextUnitFloat();
    return f * min + (1.0f - f) * max;
}

// The span and the remainder are taken unsigned, so bounds of opposite
// signs far apart keep their whole span.
int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    if (min == max)
        return min;
    uint32_t word = NextGlobalRandomWord();
    if (min < max)
    {
        uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + word % span);
    }
    uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
    return static_cast<int32_t>(static_cast<uint32_t>(min) - word % span);
}

void Random_GetRandomUnitCircle(Vector2f& result)
{
    float angle = (1.0f - NextUnitFloat()) * kTwoPi;
    float radius = std::sqrt(1.0f - NextUnitFloat());
    result = Vector2f(radius * std::cos(angle), radius * std::sin(angle));
}

const ScriptingBindingEntry kRandomBindings[] = {
    TAVRO_BINDING(Random, Range),
    TAVRO_BINDING(Random, RandomRangeInt),
    TAVRO_BINDING(Random, GetRandomUnitCircle),
};
} // namespace

ScriptingBindingTable GetRandomBindings()
{
    return {kRandomBindings, int(sizeof(kRandomBindings) / sizeof(kRandomBindings[0]))};
}
