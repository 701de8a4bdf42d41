/*
 * Registers the dialog component and its device variant with the runtime, both in the game image;
 * each class lists a public constructor as its only method.
 */
#include "game/plugins/platform/DialogServices.h"

namespace game
{

namespace
{
pravik::MethodInfo kDialogMethods[] = {
    PRAVIK_CTOR(DialogServices, kPublicMethod),
};
pravik::MethodInfo kDialogServicesIosMethods[] = {
    PRAVIK_CTOR(DialogServicesIos, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(DialogServices,
                    {.image = kGameImage, .name = "DialogServices", .methods = kDialogMethods});
PRAVIK_DEFINE_CLASS(DialogServicesIos,
                    {.image = kGameImage, .name = "DialogServicesIos", .methods = kDialogServicesIosMethods});

} // namespace game
