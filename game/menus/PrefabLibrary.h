#pragma once
// PrefabLibrary: the scene's registry of the board's prefabs, by kind: tiles,
// traps, attached traps, decorations, oriented pieces and carts. Each getter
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

    Prefabs* tilePrefabs;          // by tile kind
    Prefabs* trapPrefabs;          // by trap kind
    Prefabs* unitPrefabs;          // by unit kind
    Prefabs* attachedTrapPrefabs;  // by id
    Prefabs* decorationPrefabs;    // by decoration type
    Prefabs* orientedPiecePrefabs; // entry 0 one cell wide, entry 1 two cells
    Prefabs* cartPrefabs;          // by cart kind 0-2

    static PrefabLibrary* Instance;
};

} // namespace game
