#pragma once
// A build of two levels, "Level0" and "Level1" (files "level0" and
// "level1"), each one root game object, so that tests load real scenes
// through the build settings as the player does.
#include <string>

#include "runtime/settings/BuildSettings.h"

// While it lives, the build's levels are in the build settings' slot: a scene
// load by name or index finds them.
class TwoLevelBuild
{
public:
    TwoLevelBuild();
    ~TwoLevelBuild();
    TwoLevelBuild(const TwoLevelBuild&) = delete;
    TwoLevelBuild& operator=(const TwoLevelBuild&) = delete;

private:
    BuildSettings m_Build{kMemBaseObject, kCreateObjectFromNonMainThread};
};

// Writes a level file holding one active root game object of that name.
bool WriteLevel(const std::string& path, const char* rootName);
