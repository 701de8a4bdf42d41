/*
 * Tables of inputs and expected results for small shell functions: turning an interface
 * orientation by a transform, choosing a pixel scale, and fitting a frame rate to a whole
 * interval. The last test follows an uncaught exception through a chain of two handlers and
 * restores the handler it found.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/ui/OrientationSupport.h"
#include "platform/uikit/UIKitException.h"
#include "platform/uikit/UIKitScreen.h"
#include "tests/platform/uikit/UIKitReportCapture.h"

TEST(OrientationSupport, QuarterAndHalfTurnsMoveBetweenTheFourOrientations)
{
    struct Row
    {
        int from;
        double angle;
        int to;
    };
    const double pi = 3.14159265358979323846;
    // A quarter turn runs 1, 3, 2, 4 and back to 1; a negative one runs the other way. A value
    // outside 1 to 4, such as 7, comes back unchanged. Sine and cosine of these angles miss 0 by a
    // tiny rounding error, so the function can't compare with exact zeros.
    const Row rows[] = {
        {1, pi, 2},      {2, pi, 1},      {3, pi, 4},     {4, pi, 3},      {1, pi / 2, 3},
        {2, pi / 2, 4},  {3, pi / 2, 2},  {4, pi / 2, 1}, {1, -pi / 2, 4}, {2, -pi / 2, 3},
        {3, -pi / 2, 1}, {4, -pi / 2, 2}, {3, 0.0, 3},    {7, pi, 7},      {1, -pi, 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OrientationAfterTransform(row.from, UIKitAffineTransform::Rotation(row.angle)), row.to)
            << row.from << " by " << row.angle;
}

TEST(OrientationSupport, TheRotationBetweenTwoOrientationsLeadsFromOneToTheOther)
{
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, RotationBetweenOrientations(from, to)), to)
                << from << " to " << to;
    EXPECT_EQ(ClampInterfaceOrientation(0), 1);
    // Too large also falls back to 1, not to the nearest valid value 4.
    EXPECT_EQ(ClampInterfaceOrientation(5), 1);
    EXPECT_EQ(ClampInterfaceOrientation(4), 4);
}

TEST(OrientationSupport, ThePixelScaleIsTheNativeScaleUnlessItIsNotANumber)
{
    UIKitScreen screen;
    screen.scale = 2.0f;
    screen.nativeScale = 2.6f;
    EXPECT_FLOAT_EQ(ScreenPixelScale(screen), 2.6f);
    // The fallback for a NaN is 1, not the plain scale of 2.
    screen.nativeScale = std::nanf("");
    EXPECT_FLOAT_EQ(ScreenPixelScale(screen), 1.0f);
    // nativeScale is still NaN here, so the 2.0 shows that it is ignored when the screen doesn't
    // offer it.
    screen.respondsToNativeScale = false;
    EXPECT_FLOAT_EQ(ScreenPixelScale(screen), 2.0f);
}

TEST(FramePacing, TheFrameIntervalQuantisesTheRateToSixtyOverAWholeNumber)
{
    struct Row
    {
        int rate, interval;
    };
    // The interval is 60 / rate with the remainder dropped: 40 gives 1.5 and so 1, 25 gives 2. A
    // rate of 120 would give 0 and is raised to 1; zero and negative rates give 1 as well.
    for (const Row& row : {Row{60, 1}, Row{120, 1}, Row{45, 1}, Row{40, 1}, Row{30, 2}, Row{25, 2},
                           Row{20, 3}, Row{1, 60}, Row{0, 1}, Row{-1, 1}})
        EXPECT_EQ(FrameIntervalForRate(row.rate), row.interval) << row.rate;
}

namespace
{
int g_PreviousHandlerCalls = 0;
void PreviousHandler(const UIKitException&)
{
    ++g_PreviousHandlerCalls;
}

// The shell's handler logs an uncaught exception's name, reason and stack,
// then hands it to the handler installed before it.
TEST(UncaughtExceptions, TheShellLogsTheExceptionAndPassesItOn)
{
    UIKitUncaughtExceptionHandler saved = UIKitGetUncaughtExceptionHandler();
    UIKitSetUncaughtExceptionHandler(&PreviousHandler);
    // Must follow the line above, since the handler in place at installation is the one the
    // exception is passed on to.
    TavroInstallUncaughtExceptionHandler();
    ASSERT_EQ(UIKitGetUncaughtExceptionHandler(), &TavroUncaughtExceptionHandler);

    UIKitReportCapture reports;
    UIKitException exception = UIKitMakeException("NSInvalidArgumentException", "no such view");
    ASSERT_FALSE(exception.callStackSymbols.empty());
    // Called directly, so nothing is thrown and the test goes on.
    UIKitGetUncaughtExceptionHandler()(exception);
    EXPECT_TRUE(reports.Contains("Uncaught exception: NSInvalidArgumentException: no such view\n(\n    " +
                                 exception.callStackSymbols[0]));
    EXPECT_EQ(g_PreviousHandlerCalls, 1);
    UIKitSetUncaughtExceptionHandler(saved);
}
} // namespace
