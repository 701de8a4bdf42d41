#include "game/plugins/platform/BridgeObjectTools.h"

namespace game
{

PRAVIK_DEFINE_CLASS(BridgeObjectTools, {.image = kGameImage, .name = "BridgeObjectTools"});
PRAVIK_DEFINE_CLASS(BridgeReflection, {.image = kGameImage, .name = "BridgeReflection"});

pravik::Array<pravik::Object*>* BridgeReflection::MethodAttributes(System::Reflection::MethodBase* member,
                                                                   bool inherit)
{
    // A method's attributes are its own declaration's: there is nothing to
    // inherit them from.
    (void)inherit;
    return pravik::As<pravik::Array<pravik::Object*>>(
        pravik::CreateAttributes(pravik::NotNull(member->Method())->attributes, nullptr));
}

} // namespace game
