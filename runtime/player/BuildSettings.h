#pragma once

#include "runtime/foundation/object/GameManager.h"

// The scenes of the build and their level files.
// Its settings come with the player's own code; until then it is the global
// manager the start-up load puts in its slot, with no fields of its own.
class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141)
public:
    BuildSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~BuildSettings() override;
    DECLARE_OBJECT_SERIALIZE()
};

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
