#pragma once

#include "runtime/foundation/object/GameManager.h"

// The player's settings (stored first in the global managers file).
// Its settings come with the player's own code; until then it is the global
// manager the start-up load puts in its slot, with no fields of its own.
class PlayerSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager, 129)
public:
    PlayerSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~PlayerSettings() override;
    DECLARE_OBJECT_SERIALIZE()
};

template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
