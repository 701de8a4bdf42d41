// The game's sine: the library's, with the zero angle answered without the
// call, to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/plugins/GameMath.h"

namespace game
{
namespace
{

// Compares the game's sine with the library's by bit pattern, because 0 and -0 are equal as floats
// and only their bits tell them apart.
uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(GameMath, TheSineIsTheLibrarysToTheBitZerosOfEitherSignIncluded)
{
    const float angles[] = {0.0f,
                            -0.0f,
                            1e-30f,
                            -1e-30f,
                            0.02f / 0.3f * kHalfPi,
                            kHalfPi,
                            kPi,
                            -2.5f,
                            1.57f * 1.57f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (float angle : angles)
    {
        const float expected = std::sin(angle);
        // Infinity and NaN both have a NaN sine. NaN never equals itself and its bits may vary, so
        // here it is enough that both results are NaN.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(Sine(angle))) << angle;
        else
            EXPECT_EQ(Bits(Sine(angle)), Bits(expected)) << angle;
    }
}

} // namespace
} // namespace game
