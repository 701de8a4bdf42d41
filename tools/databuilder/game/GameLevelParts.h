#pragma once
// What the game's level writers share: the levels' external files, their
// cameras and the inactive holder of a scene's templates.
#include <string>
#include <vector>

#include "runtime/scene/GameObject.h"
#include "tools/databuilder/SampleDataBuilder.h"
#include "tools/databuilder/game/LiveFile.h"

class Camera;

// A level's external files, by their index in its list (from 1).
inline constexpr int32_t kLevelSharedAssetsFile = 1;
inline constexpr int32_t kLevelGlobalAssetsFile = 2;
inline constexpr int32_t kLevelPrefabFile = 3;
inline constexpr uint16_t kMainCameraTag = 5;

std::vector<std::string> LevelExternals();

// Every camera's near plane: the scene curtain's hooks fly at z -9.9 (their
// bounds a little nearer still), just before a camera at -10.
inline constexpr float kCameraNear = 0.01f;

// An orthographic camera of the given half height at z -10, clearing to the
// colour, with the scene's listener: the main camera of the title and the
// map (2.4, the 320 x 480 screen at 100 pixels a unit) and the board's of
// the stage.
Camera& AddMainCamera(LiveFile& level, const ColorRGBA& clear, float halfHeight);

// An inactive holder of a scene's templates: what is cloned from them lives,
// the templates themselves never wake.
GameObject& AddTemplateHolder(LiveFile& level, GameObject& owner);
