#pragma once
// DialogServices: the bridge's native dialogs feature (alerts and prompts),
// on the binding's host, handed out as the binding's UI. DialogServicesIos
// is the device's variant; the dialogs themselves come with the dialogs'
// own bridge.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class DialogServices : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DialogServices, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
};

class DialogServicesIos final : public DialogServices
{
    PRAVIK_OBJECT(DialogServicesIos, DialogServices)
public:
    void Ctor() { DialogServices::Ctor(); }
};

} // namespace game
