/*
 * Checks SHA-1 hex digests against known values and the estimate of the remaining download time
 * against hand-worked figures. Most estimate tests pass the start and the current time themselves,
 * which makes the results exact; those that read the clock use inputs whose result does not depend
 * on the time passed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/foundation/system/DownloadTimeRemaining.h"
#include "runtime/foundation/system/SHA1.h"
#include "runtime/foundation/threads/MonotonicClock.h"

TEST(SHA1Hex, KnownDigestsInLowerCaseDigestOrder)
{
    struct Case
    {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ComputeSHA1Hex(reinterpret_cast<const uint8_t*>(c.text),
                                             uint32_t(std::strlen(c.text)))),
                  c.digest)
            << c.text;
    // Null data counts as empty input whatever length is given, hence the digest of "".
    EXPECT_EQ(std::string(ComputeSHA1Hex(nullptr, 10)), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(DownloadTimeRemaining, MissingBytesOverTheAverageRate)
{
    struct Case
    {
        int32_t received;
        int32_t expected;
        double elapsed;
        double seconds;
    };
    // The estimate is the missing bytes divided by received bytes per elapsed second. In the first
    // row 1000 are missing at 250 per second, which gives 4. In the second 100 bytes over the
    // least time of 0.1 s make 1000 per second, so 900 missing bytes take 0.9 s.
    const Case cases[] = {
        {500, 1500, 2.0, 4.0},  // 250 bytes per second
        {100, 1000, 0.05, 0.9}, // a short start counts as 0.1 s
        {100, 1000, 0.0, 0.9},  //
        {2000, 1500, 3.0, 0.0}, // more than expected: nothing missing
        {10, 0, 1.0, 0.0},      // nothing expected
        {1, 2000000000, 1.0, 1999999999.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EstimateDownloadTimeRemainingAt(c.received, c.expected, 100.0, 100.0 + c.elapsed),
                         c.seconds)
            << c.received << " of " << c.expected;
}

TEST(DownloadTimeRemaining, NothingReceivedYetIsInfinite)
{
    EXPECT_EQ(EstimateDownloadTimeRemainingAt(0, 1000, 5.0, 9.0), std::numeric_limits<double>::infinity());
    // The clock-reading form agrees whatever time has passed.
    EXPECT_EQ(EstimateDownloadTimeRemaining(0, 1000, GetMonotonicTimeSeconds()),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(EstimateDownloadTimeRemaining(10, 5, GetMonotonicTimeSeconds()), 0.0);
}

TEST(DownloadTimeRemaining, TheDifferenceIsThirtyTwoBitArithmetic)
{
    // INT32_MIN - 1 wraps to INT32_MAX rather than going negative.
    double seconds = EstimateDownloadTimeRemainingAt(1, std::numeric_limits<int32_t>::min(), 0.0, 1.0);
    // One byte in one second is a rate of 1, so the result equals the wrapped difference itself.
    EXPECT_DOUBLE_EQ(seconds, double(std::numeric_limits<int32_t>::max()));
    // Nothing missing at a rate of zero is 0 divided by 0, which is not a number.
    EXPECT_TRUE(std::isnan(EstimateDownloadTimeRemainingAt(0, 0, 0.0, 1.0)));
}
