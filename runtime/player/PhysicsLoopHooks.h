#pragma once

// Puts the 3-D and 2-D physics' steps into the player loop's hooks and their
// scene queries behind the cameras' mouse rays.
void InstallPhysicsLoopHooks();
