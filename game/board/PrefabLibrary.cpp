/*
 * Fills the prefab tables once, in Awake, and then serves lookups from them through static getters
 * that go by way of Instance. Tables sized by an enumeration are completed entry by entry, while
 * the small fixed tables are loaded only when the scene gave no table at all. The getters differ
 * in how they treat a bad key: Kind raises key-not-found, Entry raises the index error and
 * PrefabAt answers null. A null entry inside a table's range is no error in any of them, so
 * callers must be ready for null.
 */
#include "game/board/PrefabLibrary.h"

#include <algorithm>
#include <string>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Resources.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace game
{

// Set in Awake alone; until then the getters answer null.
PrefabLibrary* PrefabLibrary::Instance = nullptr;

namespace
{
// The library when one lives (a destroyed one counts as none).
PrefabLibrary* Live()
{
    return TavroEngine::Object::op_Implicit(PrefabLibrary::Instance) ? PrefabLibrary::Instance : nullptr;
}

// The game object at the path, or none (nothing there, or not a game object).
TavroEngine::GameObject* LoadPrefab(const char* path)
{
    // Two tests are needed: the first catches a path with nothing there, the cast turns an asset
    // of another type into null.
    TavroEngine::Object* found = TavroEngine::Resources::Load(System::String::New(path));
    if (!TavroEngine::Object::op_Implicit(found))
        return nullptr;
    return pravik::As<TavroEngine::GameObject>(found);
}

// Entry `index` of a fixed-size table; outside it the index error.
TavroEngine::GameObject* Entry(PrefabLibrary::Prefabs* prefabs, int32_t index)
{
    // A missing table counts as out of range too. The sign is tested before the cast, as the
    // length is unsigned. With the 4 overlay entries, index 3 passes and 4 raises.
    if (prefabs == nullptr || index < 0 || uint32_t(index) >= prefabs->Length())
        pravik::ThrowIndexOutOfRange();
    return prefabs->Data()[index];
}

// The kind's entry of an enumeration's table; a kind it lacks is the
// key-not-found error, named with the table.
TavroEngine::GameObject* Kind(PrefabLibrary::Prefabs* prefabs, int32_t kind, const char* table)
{
    // A missing table has no kinds, so every kind raises here. The message carries the table's
    // name and the number, for example "The tile prefabs have no kind 12." for a ten-entry table.
    if (prefabs == nullptr || kind < 0 || uint32_t(kind) >= prefabs->Length())
        pravik::ThrowKeyNotFound(
            ("The " + std::string(table) + " prefabs have no kind " + std::to_string(kind) + ".").c_str());
    return prefabs->Data()[kind];
}

// The lenient lookup: a missing table, a negative index or one past the end gives null instead of
// an error. It serves the attached trap, gate and system tables, which Awake does not fill, so
// they hold just what the scene supplied.
TavroEngine::GameObject* PrefabAt(PrefabLibrary::Prefabs* prefabs, int32_t index)
{
    if (prefabs == nullptr || index < 0 || uint32_t(index) >= prefabs->Length())
        return nullptr;
    return prefabs->Data()[index];
}
} // namespace

// Builds a new array and leaves the scene's own untouched. KindType decides how the path is
// spelled: a plain integer is formatted as its number, so tile 3 loads "prefabs/tiles/tile_3",
// while an enumeration value is formatted by its name.
template <typename KindType>
PrefabLibrary::Prefabs* PrefabLibrary::CompleteTable(Prefabs* scene, int32_t kinds, const char* pattern)
{
    // The longer of the two lengths wins, so no scene entry is cut off. With 31 unit kinds, a
    // scene table of 5 gives 31 entries and one of 33 gives 33; a missing one counts as length 0.
    const uint32_t size = std::max(uint32_t(kinds), scene != nullptr ? scene->Length() : 0u);
    Prefabs* table = Prefabs::New(size);
    for (uint32_t kind = 0; kind < size; ++kind)
    {
        TavroEngine::GameObject* given =
            scene != nullptr && kind < scene->Length() ? scene->Data()[kind] : nullptr;
        // Only gaps inside the enumeration are loaded. A scene entry past it is copied as it
        // stands, even when null, because no kind exists to form its path.
        if (given == nullptr && int32_t(kind) < kinds)
        {
            // The value is boxed as KindType, not as the loop's integer; otherwise trap and spell
            // paths would carry numbers in place of names.
            System::String* path = System::String::Format(pattern, pravik::Box(KindType(kind)));
            given = LoadPrefab(System::String::ToUtf8(path).c_str());
        }
        // May still be null when the resources have no game object at the path; the getter then
        // returns that null.
        table->Data()[kind] = given;
    }
    return table;
}

// No library gives null, but with a live one a kind outside the table raises. The other getters
// built on Live and Kind follow the same rule.
TavroEngine::GameObject* PrefabLibrary::GetTilePrefab(int32_t kind)
{
    PrefabLibrary* library = Live();
    return library ? Kind(library->tilePrefabs, kind, "tile") : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetTrapPrefab(TrapType kind)
{
    PrefabLibrary* library = Live();
    return library ? Kind(library->trapPrefabs, int32_t(kind), "trap") : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetUnitPrefab(int32_t kind)
{
    PrefabLibrary* library = Live();
    return library ? Kind(library->unitPrefabs, kind, "unit") : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetAttachedTrapPrefab(int32_t id)
{
    return Instance ? PrefabAt(Instance->attachedTrapPrefabs, id) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetDecorationPrefab(int32_t type)
{
    PrefabLibrary* library = Live();
    return library ? Kind(library->decorationPrefabs, type, "decoration") : nullptr;
}

// Maps a width in cells to a zero-based entry: width 1 reads entry 0, width 2 entry 1. Width 0
// returns before the table is touched; after that a missing table is a null-reference error, and a
// negative or too large width an index error.
TavroEngine::GameObject* PrefabLibrary::GetOrientedPiecePrefab(int32_t width)
{
    if (Instance == nullptr || width == 0)
        return nullptr;
    Prefabs* pieces = pravik::NotNull(Instance->orientedPiecePrefabs);
    if (width < 1 || uint32_t(width) > pieces->Length())
        pravik::ThrowIndexOutOfRange();
    return pieces->Data()[width - 1];
}

TavroEngine::GameObject* PrefabLibrary::GetHazardPrefab(int32_t kind)
{
    PrefabLibrary* library = Live();
    return library ? Kind(library->hazardPrefabs, kind, "hazard") : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetGatePrefab(int32_t index)
{
    return Instance ? PrefabAt(Instance->gatePrefabs, index) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetSystemPrefab(int32_t key)
{
    return Instance ? PrefabAt(Instance->systemPrefabs, key) : nullptr;
}

// Reads the table that Awake completes with the projectile pattern, hence the word "projectile" in
// its error message.
TavroEngine::GameObject* PrefabLibrary::GetPrefab(int32_t id)
{
    PrefabLibrary* library = Live();
    return library ? Kind(library->prefabs, id, "projectile") : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetSpellPrefab(int32_t kind)
{
    PrefabLibrary* library = Live();
    return library ? Kind(library->spellPrefabs, kind, "spell") : nullptr;
}

// Must run before the getters are of use.
void PrefabLibrary::Awake()
{
    // A different live library keeps its place, and this one leaves its own tables unfilled. A
    // destroyed predecessor does not block, so a newly loaded scene's library can take over.
    if (Live() != nullptr && Instance != this)
        return;
    Instance = this;
    tilePrefabs = CompleteTable<int32_t>(tilePrefabs, kTileKinds, kTilePattern);
    trapPrefabs = CompleteTable<TrapType>(trapPrefabs, kTrapKinds, kTrapPattern);
    unitPrefabs = CompleteTable<int32_t>(unitPrefabs, kUnitKinds, kUnitPattern);
    prefabs = CompleteTable<int32_t>(prefabs, kProjectileKinds, kProjectilePattern);
    spellPrefabs = CompleteTable<SpellType>(spellPrefabs, kSpellKinds, kSpellPattern);
    decorationPrefabs = CompleteTable<int32_t>(decorationPrefabs, kDecorationKinds, kDecorationPattern);
    // Tested as a whole: if the scene gave a table, its empty entries stay empty.
    if (overlayPrefabs == nullptr)
    {
        overlayPrefabs = Prefabs::New(kOverlayCount);
        // Starts at 1 so that entry 0 stays null, the empty piece. The path list has no slot for
        // it, so piece 1 takes path 0 and piece 3 path 2.
        for (int32_t i = 1; i < kOverlayCount; ++i)
            overlayPrefabs->Data()[i] = LoadPrefab(kOverlayPaths[i - 1]);
    }
    // Entries are zero-based here, while callers count variants from 1; GetBoardVariantPrefab
    // takes off the one.
    if (variantPrefabs == nullptr)
    {
        variantPrefabs = Prefabs::New(kVariantCount);
        for (int32_t i = 0; i < kVariantCount; ++i)
            variantPrefabs->Data()[i] = LoadPrefab(kVariantPaths[i]);
    }
    if (extraPrefab == nullptr)
        extraPrefab = LoadPrefab(kExtraPath);
    hazardPrefabs = CompleteTable<int32_t>(hazardPrefabs, kHazardKinds, kHazardPattern);
    if (trailPrefabs == nullptr)
    {
        trailPrefabs = Prefabs::New(kTrailCount);
        for (int32_t i = 0; i < kTrailCount; ++i)
            trailPrefabs->Data()[i] = LoadPrefab(kTrailPaths[i]);
    }
    // A table built here knows kind 0 alone; further kinds can come only from a table that was
    // already set.
    if (trapAttachmentPrefabs == nullptr)
    {
        trapAttachmentPrefabs =
            pravik::New<System::Collections::Generic::Dictionary<int32_t, TavroEngine::GameObject*>>();
        trapAttachmentPrefabs->Add(0, LoadPrefab(kAttachmentPath));
    }
}

TavroEngine::GameObject* PrefabLibrary::GetTileOverlayPrefab(int32_t piece)
{
    PrefabLibrary* library = Live();
    return library ? Entry(library->overlayPrefabs, piece) : nullptr;
}

// Variant 2 reads entry 1. Returning early for 0 keeps it from becoming index -1, which would
// raise.
TavroEngine::GameObject* PrefabLibrary::GetBoardVariantPrefab(int32_t variant)
{
    if (variant == 0)
        return nullptr;
    PrefabLibrary* library = Live();
    return library ? Entry(library->variantPrefabs, variant - 1) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetPrefabAt(int32_t index)
{
    PrefabLibrary* library = Live();
    return library ? Entry(library->trailPrefabs, index) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetExtraPrefab()
{
    PrefabLibrary* library = Live();
    return library ? library->extraPrefab : nullptr;
}

// Uses TryGetValue so that an unknown kind gives null, unlike the array tables' errors.
TavroEngine::GameObject* PrefabLibrary::GetTrapAttachmentPrefab(int32_t kind)
{
    PrefabLibrary* library = Live();
    if (library == nullptr || library->trapAttachmentPrefabs == nullptr)
        return nullptr;
    TavroEngine::GameObject* prefab = nullptr;
    return library->trapAttachmentPrefabs->TryGetValue(kind, &prefab) ? prefab : nullptr;
}

namespace
{
// The static Instance is not listed, only the per-object tables and prefabs.
pravik::FieldInfo kPrefabLibraryFields[] = {
    PRAVIK_FIELD(PrefabLibrary, tilePrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, trapPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, unitPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, attachedTrapPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, decorationPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, orientedPiecePrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, hazardPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, gatePrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, systemPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, prefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, spellPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, overlayPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, variantPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, trailPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, extraPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, trapAttachmentPrefabs, pravik::kFieldPublic),
};
// Awake is listed as private to the runtime although the C++ class declares it public; the private
// CompleteTable is left out.
pravik::MethodInfo kPrefabLibraryMethods[] = {
    PRAVIK_CTOR(PrefabLibrary, kPublicMethod),
    PRAVIK_METHOD(PrefabLibrary, GetTilePrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetTrapPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetUnitPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetAttachedTrapPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetDecorationPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetOrientedPiecePrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetHazardPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetGatePrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetSystemPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetSpellPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetTileOverlayPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetBoardVariantPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetPrefabAt, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetExtraPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetTrapAttachmentPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, Awake, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PrefabLibrary, {.image = kGameImage,
                                    .name = "PrefabLibrary",
                                    .fields = kPrefabLibraryFields,
                                    .methods = kPrefabLibraryMethods});

} // namespace game
