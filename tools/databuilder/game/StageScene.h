#pragma once
// The stage scene ("level2"): the board's camera and the HUD's, the camera
// rig, the flow manager with the field manager, the wave controller and the
// prefab library (tiles, invaders, traps, trails, the range indicator and
// the bolt), the touch input, the effects decorator and the pools, and the
// HUD with its counters, build bar, unlock notice, load-out panel, build
// menu, result window, pause menu and trap panel. The HUD is laid out on a
// 480 x 270 view at 100 pixels a unit around the origin, where the
// tutorial's holes expect its controls; the board is seen through its own
// camera, which the rig moves.
#include <initializer_list>
#include <string>

class GamePrefabFile;
class LiveFile;
namespace TavroEngine
{
class GameObject;
}

// A scene's effects: the decorator and the pools its effects and the
// projectiles come from, the effects' pool holding the prefabs given (the
// stage's health bars, bounty coins and rising numbers; the map's none).
void AddEffects(LiveFile& level, std::initializer_list<TavroEngine::GameObject*> effectPrefabs);

bool WriteStageScene(const std::string& path, const GamePrefabFile& prefabs, std::string& error);

// The demo dungeon ("level3", "Demo"): the board's camera and rig, the
// prefab library, the board and the effects, and the demo's behaviour that
// builds the demo level, scatters traps and streams invaders over it until
// the first press.
bool WriteDemoScene(const std::string& path, const GamePrefabFile& prefabs, std::string& error);
