/*
 * Gives the level writers their common list of external files and builds their shared objects
 * straight into the live file they pass in.
 */
#include "tools/databuilder/game/GameLevelParts.h"

#include "runtime/audio/AudioListener.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/scene/Transform.h"

std::vector<std::string> LevelExternals()
{
    // The order must match the kLevel file constants, which count from 1: the first name is file
    // 1, the prefab file is 3.
    return {"sharedassets0.assets", "globalgamemanagers.assets", kSamplePrefabFileName};
}

Camera& AddMainCamera(LiveFile& level, const ColorRGBA& clear, float halfHeight)
{
    GameObject& cameraObject = level.NewGameObject("Main Camera", nullptr, kMainCameraTag);
    cameraObject.FindTransform()->SetLocalPositionNoNotify(Vector3f(0, 0, -10));
    Camera& camera = level.Add<Camera>(cameraObject);
    camera.SetClearFlags(Camera::kClearSolidColor);
    camera.SetBackgroundColor(clear.ToFloat());
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(halfHeight);
    // From z -10 this starts the view at -9.99, so what stands at -9.9 is not cut away.
    camera.SetNear(kCameraNear);
    level.Add<AudioListener>(cameraObject);
    return camera;
}

GameObject& AddTemplateHolder(LiveFile& level, GameObject& owner)
{
    GameObject& holder = level.NewGameObject("Templates", owner.FindTransform());
    holder.SetActive(false);
    return holder;
}
