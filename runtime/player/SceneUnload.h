#pragma once

// What the player does around scene loads.

// After a scene load has been integrated: the scene-loaded callbacks, idle
// temporary render textures released, the device told, messages reported
// once may report again, a full collection of the managed heap, the physics
// manager told, the level's delayed calls run, the quality level re-applied.
void AfterSceneLoad();

// Makes the player's part of a single-scene load the one loading calls
// (start-up): the keyboard and audio let go of the old level, and the
// after-load work above.
void InstallPlayerSceneLoadHooks();
void UninstallPlayerSceneLoadHooks();
