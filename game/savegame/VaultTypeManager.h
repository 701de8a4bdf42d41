#pragma once
// VaultTypeManager: the registry of serialisers, by handled type, in the
// order they were added; found by type when a typed value is written or
// read, by hash when a whole data set is loaded, by key for older headers.
#include "game/savegame/VaultType.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class VaultTypeManager final : public pravik::Object
{
    PRAVIK_OBJECT(VaultTypeManager, pravik::Object)
public:
    // Each lookup starts the plug-in when there is no registry yet. An
    // enumeration without a serialiser of its own gets a new enumeration
    // serialiser (neither registered nor remembered).
    static VaultType* GetByType(System::Type* type);
    static VaultType* GetVaultType(System::Type* type) { return GetByType(type); }
    // The first registered with that hash or key: keys repeat (32, 34), and
    // the first one registered is the one older headers meant.
    static VaultType* GetByHash(int32_t hash);
    static VaultType* GetByKey(uint8_t key);
    static void Add(VaultType* serialiser);
    // A new, empty registry.
    static void CreateRegistry();
    // A new registry with the plug-in's serialisers in their order.
    static void RegisterBuiltIn();
    static bool HasRegistry() { return s_Registry != nullptr; }
    // Forgets the registry and the last result (the next lookup starts over).
    static void Reset();

    static System::Collections::Generic::Dictionary<System::Type*, VaultType*>* s_Registry;
    static VaultType* s_Last;
};

} // namespace game
