#pragma once
// PrefabLibrary: the scene's registry of the board's prefabs, by kind: tiles,
// traps, units, projectiles (the prefabs by id), spells, decorations and
// rolling hazards, each table one entry per kind of its enumeration; attached
// traps, oriented pieces, gates and the system prefabs (0: a trap's range
// indicator); the tile overlay pieces, the board variants, the route-trail
// markers, the extra prefab and the trap attachments. The first library to
// wake is the scene's; a second one does nothing. The scene's templates fill
// the tables; every kind they leave empty is loaded from the resources by its
// table's path pattern. Each getter answers null while the library does not
// exist (or was destroyed) or has no prefab for the kind; a kind outside its
// table's enumeration is the key-not-found error, an index outside a fixed
// array the index error.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/collections/Dictionary.h"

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
    static TavroEngine::GameObject* GetHazardPrefab(int32_t kind);
    static TavroEngine::GameObject* GetGatePrefab(int32_t index);
    static TavroEngine::GameObject* GetSystemPrefab(int32_t key);
    static TavroEngine::GameObject* GetPrefab(int32_t id);
    static TavroEngine::GameObject* GetSpellPrefab(int32_t kind);
    // Piece 0 is the empty entry; a piece past 3 raises the index error.
    static TavroEngine::GameObject* GetTileOverlayPrefab(int32_t piece);
    // Variant 0 is none (before any other test); past 2 the index error.
    static TavroEngine::GameObject* GetBoardVariantPrefab(int32_t variant);
    // The route-trail markers 0-3; past them the index error.
    static TavroEngine::GameObject* GetPrefabAt(int32_t index);
    static TavroEngine::GameObject* GetExtraPrefab();
    // Never fails: none for a missing library or kind.
    static TavroEngine::GameObject* GetTrapAttachmentPrefab(int32_t kind);

    // The enumerations' sizes (their kinds run from 0) and the tables' path
    // patterns, each formatted with the kind (an enumeration's by its name).
    static constexpr int32_t kTileKinds = 10;
    static constexpr int32_t kTrapKinds = kTrapTypeCount;
    static constexpr int32_t kUnitKinds = 31;
    static constexpr int32_t kProjectileKinds = 8;
    static constexpr int32_t kSpellKinds = 9;
    static constexpr int32_t kDecorationKinds = 4;
    static constexpr int32_t kHazardKinds = 3;
    static constexpr const char* kTilePattern = "prefabs/tiles/tile_{0}";
    static constexpr const char* kTrapPattern = "prefabs/traps/{0}";
    static constexpr const char* kUnitPattern = "prefabs/units/unit_{0}";
    static constexpr const char* kProjectilePattern = "prefabs/projectiles/projectile_{0}";
    static constexpr const char* kSpellPattern = "prefabs/spells/{0}";
    static constexpr const char* kDecorationPattern = "prefabs/decorations/decoration_{0}";
    static constexpr const char* kHazardPattern = "prefabs/hazards/hazard_{0}";
    static constexpr int32_t kOverlayCount = 4;
    static constexpr int32_t kVariantCount = 2;
    static constexpr int32_t kTrailCount = 4;
    static constexpr const char* kOverlayPaths[kOverlayCount - 1] = {"prefabs/overlay_1", "prefabs/overlay_2",
                                                                     "prefabs/overlay_3"};
    static constexpr const char* kVariantPaths[kVariantCount] = {"prefabs/variant_1", "prefabs/variant_2"};
    static constexpr const char* kTrailPaths[kTrailCount] = {"prefabs/trail_0", "prefabs/trail_1",
                                                             "prefabs/trail_2", "prefabs/trail_3"};
    static constexpr const char* kExtraPath = "prefabs/extra";
    static constexpr const char* kAttachmentPath = "prefabs/trap_frame";

    // Takes the scene's instance unless a live one exists, and loads the
    // tables the scene did not fill from the resources (an entry whose path
    // names no game object stays none).
    void Awake();

    Prefabs* tilePrefabs;          // by tile kind
    Prefabs* trapPrefabs;          // by trap kind
    Prefabs* unitPrefabs;          // by unit kind
    Prefabs* attachedTrapPrefabs;  // by id
    Prefabs* decorationPrefabs;    // by decoration type
    Prefabs* orientedPiecePrefabs; // entry 0 one cell wide, entry 1 two cells
    Prefabs* hazardPrefabs;        // by variant: 0 plain, 1 explosive, 2 gold
    Prefabs* gatePrefabs;          // by gate index
    Prefabs* systemPrefabs;        // by small key; 0 the range indicator
    Prefabs* prefabs;              // by prefab id (projectile kind)
    Prefabs* spellPrefabs;         // by spell kind
    Prefabs* overlayPrefabs;       // 4 entries, entry 0 none
    Prefabs* variantPrefabs;       // 2 entries
    Prefabs* trailPrefabs;         // 4 route-trail markers
    TavroEngine::GameObject* extraPrefab;
    System::Collections::Generic::Dictionary<int32_t, TavroEngine::GameObject*>* trapAttachmentPrefabs;

    static PrefabLibrary* Instance;

private:
    // The table with an entry for every kind of its enumeration: the
    // scene's where it has one, else the resources' at the pattern.
    template <typename Kind>
    static Prefabs* CompleteTable(Prefabs* scene, int32_t kinds, const char* pattern);
};

} // namespace game
