#pragma once

#include "platform/uikit/UIKitView.h"

struct UIKitScreen;

// Interface orientations: 1 portrait, 2 upside down, 3 landscape right,
// 4 landscape left (the engine's screen orientations use the same numbers).
UIKitAffineTransform RotationForOrientation(int orientation);
UIKitAffineTransform RotationBetweenOrientations(int from, int to);
int ClampInterfaceOrientation(int orientation);
int CurrentControllerOrientation(const UIKitViewController& controller);
// The orientation an orientation reaches through a quarter- or half-turn
// transform; prints "rotation unhandled: %d\n" for an orientation outside 1
// to 4 and keeps it.
int OrientationAfterTransform(int orientation, const UIKitAffineTransform& transform);
void ApplyOrientationToView(const UIKitViewController& controller, UIKitView& view, int orientation);
float ScreenPixelScale(const UIKitScreen& screen);
void TavroAttemptRotationToDeviceOrientation();
