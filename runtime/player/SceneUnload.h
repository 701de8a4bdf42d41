#pragma once

// What the player does around scene loads.

// Tears down the previous level before a single-scene load: every loaded game
// object that is neither persistent nor kept across the level change (hide
// flag 4) is destroyed, roots first; then the scene manager drops its loaded
// scenes. Prints "UnloadTime: %f ms".
void UnloadCurrentScene();
// After a scene load has been integrated: the scene-loaded callbacks, idle
// temporary render textures released, the device told, messages reported
// once may report again, a full collection of the managed heap, the physics
// manager told, the level's delayed calls run, the quality level re-applied.
void AfterSceneLoad();

// Makes the player's loading hooks the ones loading calls (start-up).
void InstallPlayerLoadingHooks();
void UninstallPlayerLoadingHooks();
