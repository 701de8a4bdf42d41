#pragma once

#include "runtime/foundation/object/GameManager.h"

// The project's graphics settings.
// Its settings come with the player's own code; until then it is the global
// manager the start-up load puts in its slot, with no fields of its own.
class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, 30)
public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~GraphicsSettings() override;
    DECLARE_OBJECT_SERIALIZE()
};

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
