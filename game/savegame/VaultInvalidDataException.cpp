/*
 * Registers the exception for unusable save data and raises it, logging the exact cause before the
 * throw.
 */
#include "game/savegame/VaultInvalidDataException.h"

#include <string>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Debug.h"

namespace game
{

PRAVIK_DEFINE_CLASS(VaultInvalidDataException,
                    {.image = kGameImage, .name = "VaultInvalidDataException", .flags = pravik::kTypePublic});

void VaultInvalidDataException::Raise(const char* detail)
{
    std::string text = std::string(kMessage) + " (" + detail + ")";
    TavroEngine::Debug::LogError(System::String::New(text));
    // The exception is created without the detail, so a handler that needs the cause has to look
    // in the log.
    pravik::Throw(pravik::New<VaultInvalidDataException>());
}

} // namespace game
