/*
 * Loads prefabs from the resources by path and registers GameUtil with reflection; a failed load
 * is logged and answered with null, not thrown.
 */
#include "game/types/GameUtil.h"

#include <string>

#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Resources.h"

namespace game
{

TavroEngine::GameObject* GameUtil::LoadPrefab(const char* path, const char* what)
{
    auto* prefab = TavroEngine::Resources::Load<TavroEngine::GameObject>(System::String::New(path));
    if (TavroEngine::Object::op_Implicit(prefab))
        return prefab;
    TavroEngine::Debug::LogError(
        System::String::New("The " + std::string(what) + " prefab is missing: " + std::string(path)));
    return nullptr;
}

// Sealed and abstract together are how .NET marks a static class, one without instances.
PRAVIK_DEFINE_CLASS(GameUtil, {.image = kGameImage,
                               .name = "GameUtil",
                               .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

} // namespace game
