#pragma once

// Puts the 3-D and 2-D physics' scene queries behind the cameras' mouse rays.
void InstallPhysicsLoopHooks();
