#pragma once

#include "runtime/foundation/object/GameManager.h"

// The input axes of the project.
// Its settings come with the player's own code; until then it is the global
// manager the start-up load puts in its slot, with no fields of its own.
class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, 13)
public:
    InputManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~InputManager() override;
    DECLARE_OBJECT_SERIALIZE()
};

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
