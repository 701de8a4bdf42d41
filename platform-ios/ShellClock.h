#pragma once

class ITimeManagerClock;

// Game time on the run loop's clock (UIKitNow). A batch run steps that clock a
// frame at a time, so the run's frames do not depend on how fast the machine
// draws them; the player and the in-process shell tests install it alike.
ITimeManagerClock& RunLoopClockTime();
