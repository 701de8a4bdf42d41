#pragma once
// PrefabLibrary: the scene's registry of the board's prefabs, by kind: tiles,
// traps, attached traps, decorations, oriented pieces, carts, gates, the
// system prefabs (0: a trap's range indicator) and the prefabs by id
// (projectiles among them). Each getter
// answers null while the library does not exist or has no prefab there.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"

namespace game
{

class PrefabLibrary final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PrefabLibrary, TavroEngine::PravikBehaviour)
public:
    using Prefabs = pravik::Array<TavroEngine::GameObject*>;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    static TavroEngine::GameObject* GetTilePrefab(int32_t kind);
    static TavroEngine::GameObject* GetTrapPrefab(TrapType kind);
    static TavroEngine::GameObject* GetUnitPrefab(int32_t kind);
    static TavroEngine::GameObject* GetAttachedTrapPrefab(int32_t id);
    static TavroEngine::GameObject* GetDecorationPrefab(int32_t type);
    // Null for width 0; a width beyond the list is the array's range failure.
    static TavroEngine::GameObject* GetOrientedPiecePrefab(int32_t width);
    static TavroEngine::GameObject* GetCartPrefab(int32_t kind);
    static TavroEngine::GameObject* GetGatePrefab(int32_t index);
    static TavroEngine::GameObject* GetSystemPrefab(int32_t key);
    static TavroEngine::GameObject* GetPrefab(int32_t id);

    Prefabs* tilePrefabs;          // by tile kind
    Prefabs* trapPrefabs;          // by trap kind
    Prefabs* unitPrefabs;          // by unit kind
    Prefabs* attachedTrapPrefabs;  // by id
    Prefabs* decorationPrefabs;    // by decoration type
    Prefabs* orientedPiecePrefabs; // entry 0 one cell wide, entry 1 two cells
    Prefabs* cartPrefabs;          // by cart kind 0-2
    Prefabs* gatePrefabs;          // by gate index
    Prefabs* systemPrefabs;        // by small key; 0 the range indicator
    Prefabs* prefabs;              // by prefab id

    static PrefabLibrary* Instance;
};

} // namespace game
