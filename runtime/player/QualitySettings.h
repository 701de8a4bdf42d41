#pragma once

#include "runtime/foundation/object/GameManager.h"

// The quality levels of the project.
// Its settings come with the player's own code; until then it is the global
// manager the start-up load puts in its slot, with no fields of its own.
class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47)
public:
    QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~QualitySettings() override;
    DECLARE_OBJECT_SERIALIZE()
};

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
