#pragma once

// The game controllers of the platform's controller framework, loaded at run
// time and polled once per frame: each controller's elements reach the
// engine as the axes and named buttons of its joystick (its place in the
// controller list plus one), and every button also as the aggregated button
// that any controller presses. Main thread only.
constexpr int kAggregatedButtonCount = 17;

void TavroUpdateGameControllers();
// Sets the key of one button of one joystick and adds it to the aggregated
// button; button numbers above 16 are a programming error.
void ReportAggregatedJoystickButton(int joystick, int button, bool pressed);
// Forgets the framework and every flag, as in a new process (tests).
void ResetGameControllerState();
