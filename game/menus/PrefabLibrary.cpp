/*
 * Finds prefabs for static getters through the one library in Instance. One group of getters reads
 * arrays that Awake leaves alone, and mostly answers null for an index outside them. The other
 * reads tables that Awake loads from resources; it checks that the library is still alive, and its
 * array lookups throw on a bad index. Awake sets Instance, so before it runs the getters answer
 * null.
 */
#include "game/menus/PrefabLibrary.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Resources.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace game
{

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
    TavroEngine::Object* found = TavroEngine::Resources::Load(System::String::New(path));
    if (!TavroEngine::Object::op_Implicit(found))
        return nullptr;
    return pravik::As<TavroEngine::GameObject>(found);
}

// Entry `index` of a fixed-size table; outside it the index error.
TavroEngine::GameObject* Entry(PrefabLibrary::Prefabs* prefabs, int32_t index)
{
    // A missing table raises the same index error as a bad index. The sign is tested before the
    // cast, so the unsigned comparison with Length sees no negative value.
    if (prefabs == nullptr || index < 0 || uint32_t(index) >= prefabs->Length())
        pravik::ThrowIndexOutOfRange();
    return prefabs->Data()[index];
}

// The lenient counterpart of Entry: a missing table or an index outside it answers null, so
// callers may ask for a kind that has no prefab.
TavroEngine::GameObject* PrefabAt(PrefabLibrary::Prefabs* prefabs, int32_t index)
{
    if (prefabs == nullptr || index < 0 || uint32_t(index) >= prefabs->Length())
        return nullptr;
    return prefabs->Data()[index];
}
} // namespace

// Tests the pointer alone, not Live(), so it reads the arrays for as long as Instance is set, even
// if the engine object behind it is destroyed.
TavroEngine::GameObject* PrefabLibrary::GetTilePrefab(int32_t kind)
{
    return Instance ? PrefabAt(Instance->tilePrefabs, kind) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetTrapPrefab(TrapType kind)
{
    // The enum's value is the array position, so reordering TrapType changes which prefab each
    // kind gets.
    return Instance ? PrefabAt(Instance->trapPrefabs, int32_t(kind)) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetUnitPrefab(int32_t kind)
{
    return Instance ? PrefabAt(Instance->unitPrefabs, kind) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetAttachedTrapPrefab(int32_t id)
{
    return Instance ? PrefabAt(Instance->attachedTrapPrefabs, id) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetDecorationPrefab(int32_t type)
{
    return Instance ? PrefabAt(Instance->decorationPrefabs, type) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetOrientedPiecePrefab(int32_t width)
{
    // Width 0 leaves before the array is touched, so an unset array matters only for other widths.
    if (Instance == nullptr || width == 0)
        return nullptr;
    Prefabs* pieces = pravik::NotNull(Instance->orientedPiecePrefabs);
    // Widths count from 1 and entries from 0: with two entries, width 1 reads entry 0, width 2
    // reads entry 1, and width 3 or -1 throws.
    if (width < 1 || uint32_t(width) > pieces->Length())
        pravik::ThrowIndexOutOfRange();
    return pieces->Data()[width - 1];
}

TavroEngine::GameObject* PrefabLibrary::GetHazardPrefab(int32_t kind)
{
    return Instance ? PrefabAt(Instance->hazardPrefabs, kind) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetGatePrefab(int32_t index)
{
    return Instance ? PrefabAt(Instance->gatePrefabs, index) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetSystemPrefab(int32_t key)
{
    return Instance ? PrefabAt(Instance->systemPrefabs, key) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetPrefab(int32_t id)
{
    return Instance ? PrefabAt(Instance->prefabs, id) : nullptr;
}

void PrefabLibrary::Awake()
{
    // A second library backs out while another one lives, without loading anything. One that wakes
    // after the first was destroyed takes over. The test against `this` lets a repeated Awake on
    // the current library go on.
    if (Live() != nullptr && Instance != this)
        return;
    Instance = this;
    // Each table is loaded only while it is null, so one that is already set is kept and a
    // repeated Awake does not load it again.
    if (overlayPrefabs == nullptr)
    {
        overlayPrefabs = Prefabs::New(kOverlayCount);
        // Pieces count from 1 and paths from 0, so piece 1 loads path 0. Entry 0 gets no prefab,
        // and piece 0 therefore has no overlay.
        for (int32_t i = 1; i < kOverlayCount; ++i)
            overlayPrefabs->Data()[i] = LoadPrefab(kOverlayPaths[i - 1]);
    }
    if (variantPrefabs == nullptr)
    {
        variantPrefabs = Prefabs::New(kVariantCount);
        // Filled from entry 0, unlike the overlays; GetBoardVariantPrefab subtracts one to match.
        for (int32_t i = 0; i < kVariantCount; ++i)
            variantPrefabs->Data()[i] = LoadPrefab(kVariantPaths[i]);
    }
    if (trailPrefabs == nullptr)
    {
        trailPrefabs = Prefabs::New(kTrailCount);
        for (int32_t i = 0; i < kTrailCount; ++i)
            trailPrefabs->Data()[i] = LoadPrefab(kTrailPaths[i]);
    }
    // If nothing was found at the path this stays null, and another Awake would try again.
    if (extraPrefab == nullptr)
        extraPrefab = LoadPrefab(kExtraPath);
    if (trapAttachmentPrefabs == nullptr)
    {
        trapAttachmentPrefabs =
            pravik::New<System::Collections::Generic::Dictionary<int32_t, TavroEngine::GameObject*>>();
        // Kind 0 is the one key added here. If its load finds nothing the entry holds null, which
        // callers cannot tell from a missing key.
        trapAttachmentPrefabs->Add(0, LoadPrefab(kAttachmentPath));
    }
}

TavroEngine::GameObject* PrefabLibrary::GetTileOverlayPrefab(int32_t piece)
{
    PrefabLibrary* library = Live();
    // No live library answers null, but with one a piece outside the table throws, so callers must
    // keep to 0 up to kOverlayCount - 1.
    return library ? Entry(library->overlayPrefabs, piece) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetBoardVariantPrefab(int32_t variant)
{
    // Variant 0 has no prefab and must leave here: the subtraction below would turn it into index
    // -1, which throws. Variant 1 reads entry 0 and variant kVariantCount the last entry.
    if (variant == 0)
        return nullptr;
    PrefabLibrary* library = Live();
    return library ? Entry(library->variantPrefabs, variant - 1) : nullptr;
}

// Reads the trail table, not the `prefabs` array that GetPrefab uses, so the indexes of the two
// are not interchangeable.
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

TavroEngine::GameObject* PrefabLibrary::GetTrapAttachmentPrefab(int32_t kind)
{
    PrefabLibrary* library = Live();
    // The table is tested too, so a library without one answers null here, where Entry would
    // throw.
    if (library == nullptr || library->trapAttachmentPrefabs == nullptr)
        return nullptr;
    TavroEngine::GameObject* prefab = nullptr;
    // An unknown kind answers null and does not throw, unlike a bad index in the array tables.
    return library->trapAttachmentPrefabs->TryGetValue(kind, &prefab) ? prefab : nullptr;
}

namespace
{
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
    PRAVIK_FIELD(PrefabLibrary, overlayPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, variantPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, trailPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, extraPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, trapAttachmentPrefabs, pravik::kFieldPublic),
};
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
