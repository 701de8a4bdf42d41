#pragma once

#include <vector>

// The screens the device shows. The main screen exists from the start;
// others connect and disconnect (posting "UIScreenDidConnectNotification" and
// "UIScreenDidDisconnectNotification" with the screen as object). Sizes are
// in points; pixels are points times the scale. Main thread only.
struct UIKitScreen
{
    double width = 0.0; // bounds, points
    double height = 0.0;
    float scale = 1.0f;
    float nativeScale = 1.0f; // NaN reads as "not a number" to its users
    bool respondsToNativeScale = true;
    int overscanCompensation = 0;
    bool modeSetToPreferred = false;
};

extern const char* const kUIScreenDidConnectNotification;
extern const char* const kUIScreenDidDisconnectNotification;

UIKitScreen* UIKitMainScreen();
// Every connected screen, the main one first.
const std::vector<UIKitScreen*>& UIKitScreens();
// The main screen's size and scale (the host and tests set it before launch).
void UIKitSetMainScreen(double width, double height, float scale);
UIKitScreen* UIKitConnectScreen(double width, double height, float scale);
// The screen is freed after the notification.
void UIKitDisconnectScreen(UIKitScreen* screen);
// Back to the one main screen of 320 x 480 points at scale 1.
void UIKitResetScreens();
