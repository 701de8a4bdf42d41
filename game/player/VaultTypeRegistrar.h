#pragma once
// VaultTypeRegistrar: fills the save plug-in's registry of serialisers, once,
// when the plug-in instantiates its registration prefab (the behaviour's
// Awake). The registry decides which types a save can hold and the keys
// written for them, so it holds every type the game saves: the plug-in's
// own serialisers in their order, then the game's sprite serialiser.
//
// VaultSpriteType: an engine sprite as its texture, its rectangle in the
// texture, its pivot (normalised from its bounds), its pixels per unit and
// its name, each through its own serialiser; read back as a new sprite of
// the same size.
#include "game/savegame/VaultType.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class VaultSpriteType final : public VaultType
{
    PRAVIK_OBJECT(VaultSpriteType, VaultType)
public:
    static constexpr uint8_t kKey = 31;

    void Ctor();
    // Anything but a sprite raises InvalidCastException; a sprite without
    // width or height has no pivot or scale to store: logged, and
    // ArgumentException.
    void Write(pravik::Object* value, VaultWriter* writer) override;
    pravik::Object* Read(VaultReader* reader) override;
};

class VaultTypeRegistrar final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(VaultTypeRegistrar, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Awake() { RegisterTypes(); }

    // A fresh registry replaces any earlier one.
    static void RegisterTypes();
};

} // namespace game
