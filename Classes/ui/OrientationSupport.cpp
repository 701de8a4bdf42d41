/*
 * Turns orientation numbers into rotation transforms and back, and fits views to a chosen
 * orientation. RotationBetweenOrientations gives the turn from one orientation to another, and
 * OrientationAfterTransform reads such a turn back as an orientation number.
 * ApplyOrientationToView builds on the same transforms to rotate a view against its controller.
 * Nothing here keeps state between calls.
 */
#include "Classes/ui/OrientationSupport.h"

#include <cmath>
#include <cstdio>

#include "platform/uikit/UIKitScreen.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Rows: a half turn, +90 degrees, -90 degrees; columns: from 1 to 4.
const int kAfterHalfTurn[4] = {2, 1, 4, 3};
const int kAfterQuarterTurn[4] = {3, 4, 2, 1};
const int kAfterNegativeQuarterTurn[4] = {4, 3, 1, 2};
} // namespace

UIKitAffineTransform RotationForOrientation(int orientation)
{
    switch (orientation)
    {
    case 2:
        return UIKitAffineTransform::Rotation(kPi);
    case 3:
        return UIKitAffineTransform::Rotation(kPi / 2.0);
    case 4:
        return UIKitAffineTransform::Rotation(-kPi / 2.0);
    default:
        return UIKitAffineTransform();
    }
}

// Undoes the first rotation, then applies the second, so the angle is that of `to` minus that of
// `from`: 3 to 2 gives 180 - 90 = +90 degrees.
UIKitAffineTransform RotationBetweenOrientations(int from, int to)
{
    return RotationForOrientation(from).Inverted().Concat(RotationForOrientation(to));
}

int ClampInterfaceOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

int CurrentControllerOrientation(const UIKitViewController& controller)
{
    return ClampInterfaceOrientation(controller.InterfaceOrientation());
}

// With orientation 3 and a +90 degree transform, entry 2 of the quarter-turn table gives 2.
int OrientationAfterTransform(int orientation, const UIKitAffineTransform& transform)
{
    const float radians = std::atan2(float(transform.b), float(transform.a));
    // Rounding to whole degrees absorbs floating-point error, so the equality tests below can
    // match. An all-zero matrix gives atan2(0, 0) = 0 and counts as no turn.
    const int angle = int(std::lround(double(radians) * 57.29577951308232));
    const int* table = nullptr;
    if (angle == 0)
        return orientation;
    // A half turn can come out of atan2 with either sign, depending on rounding noise in b.
    if (angle == 180 || angle == -180)
        table = kAfterHalfTurn;
    else if (angle == 90)
        table = kAfterQuarterTurn;
    else if (angle == -90)
        table = kAfterNegativeQuarterTurn;
    if (table == nullptr || orientation < 1 || orientation > 4)
    {
        // Transition transforms are quarter turns; anything else is left alone.
        std::printf("rotation unhandled: %d\n", angle);
        return orientation;
    }
    return table[orientation - 1];
}

void ApplyOrientationToView(const UIKitViewController& controller, UIKitView& view, int orientation)
{
    const UIKitAffineTransform target =
        RotationBetweenOrientations(CurrentControllerOrientation(controller), orientation);
    // The turn still missing from the view's present transform; it must be taken before
    // SetTransform replaces that transform. A 320x568 view given a quarter turn ends with bounds
    // of 568x320, and a second identical call leaves them so.
    const UIKitAffineTransform d = view.Transform().Inverted().Concat(target);
    const double w = view.Bounds().width, h = view.Bounds().height;
    view.SetTransform(target);
    view.SetBounds(UIKitRect{0.0, 0.0, std::fabs(w * d.a + h * d.c), std::fabs(w * d.b + h * d.d)});
}

float ScreenPixelScale(const UIKitScreen& screen)
{
    if (!screen.respondsToNativeScale)
        return screen.scale;
    return std::isnan(screen.nativeScale) ? 1.0f : screen.nativeScale;
}

void TavroAttemptRotationToDeviceOrientation()
{
    UIKitAttemptRotationToDeviceOrientation();
}
