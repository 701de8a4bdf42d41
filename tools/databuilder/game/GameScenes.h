#pragma once
// The sample game's scenes, written from live engine objects and the game's
// behaviours with their serialized fields: "level0" the title
// (`TitleScreen` with its letters as 2-D bodies and its two sources, and the
// sound manager that lives on across loads), "level1" the stage map and
// "level2" the stage, "level3" the demo dungeon. A scene's objects refer to the shared assets
// ("sharedassets0.assets": the cube mesh and the title's materials) and to
// the global managers' assets (the clips) by local identifier.
#include <string>
#include <vector>

#include "tools/databuilder/SampleDataBuilder.h"

// The build settings' scene paths, in build order (a scene's name is its
// file's stem: "Title", "StageSelect", "Stage", "Demo").
const std::vector<std::string>& GameScenePaths();

// Writes level0, level1, ... into the folder, with what the prefabs take from
// the content folder's documents. The engine and the managed runtime must be
// started, the game's image linked. False with the reason in error.
bool WriteGameLevels(const std::string& folder, const std::string& contentFolder, SampleAssetIndex& assets,
                     std::string& error);
