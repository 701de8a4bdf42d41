#pragma once

// Hide flag 4 (object flag bit 16): the object survives the level change,
// spared by the teardown of the previous level.
constexpr int kKeepAcrossLevelHideFlag = 4;

// What a single-scene load asks of the layers above the scene as it replaces
// the level: before the old level goes they let go of what it showed (the
// on-screen keyboard closes, audio visits its objects), and after the new
// level woke they do their part of the after-load work (temporary textures,
// device resources, a collection of the managed heap, physics, the quality
// level). The player installs its implementation at start-up; until then,
// and whenever none is installed, the base does nothing.
class ILevelChange
{
public:
    virtual ~ILevelChange();

    virtual void BeforeLevelChange();
    virtual void AfterLevelLoad();
};

ILevelChange& GetLevelChange();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetLevelChange(ILevelChange* levelChange);

// Tears down the previous level before a single-scene load: every loaded game
// object that is neither persistent nor kept across the level change (hide
// flag 4) is destroyed, roots first; then the scene manager drops its loaded
// scenes and the level-unloaded callbacks run. Prints "UnloadTime: %f ms".
void UnloadCurrentScene();
