/*
 * Registers the two generic singleton classes and looks up a feature's platform class by name.
 */
#include "game/plugins/platform/BridgeSingleton.h"

#include <string>

#include "platform/pravik/Pravik.h"

namespace game
{

PRAVIK_DEFINE_GAME_GENERIC(BridgeSingletonDefinition, "", "BridgeSingleton`1",
                           &pravik::ClassOf<TavroEngine::PravikBehaviour>);
PRAVIK_DEFINE_GAME_GENERIC(ObservableBridgeSingletonDefinition, "", "ObservableBridgeSingleton`1",
                           &BridgeSingletonDefinition);

pravik::ClassInfo* PlatformVariantOf(pravik::ClassInfo* feature)
{
    // A feature class named "Share" is looked up as "ShareIos"; when there is none,
    // AddPlatformFeature logs an error and adds nothing.
    std::string name = std::string(feature->decl.name) + BridgeSingletonTexts::kPlatformSuffix;
    PravikImage* image = pravik_class_get_image(feature);
    if (image == nullptr)
        return nullptr;
    return pravik_class_from_name(image, feature->decl.nameSpace, name.c_str());
}

} // namespace game
