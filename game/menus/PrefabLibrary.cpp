#include "game/menus/PrefabLibrary.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

PrefabLibrary* PrefabLibrary::Instance = nullptr;

namespace
{
TavroEngine::GameObject* PrefabAt(PrefabLibrary::Prefabs* prefabs, int32_t index)
{
    if (prefabs == nullptr || index < 0 || uint32_t(index) >= prefabs->Length())
        return nullptr;
    return prefabs->Data()[index];
}
} // namespace

TavroEngine::GameObject* PrefabLibrary::GetTilePrefab(int32_t kind)
{
    return Instance ? PrefabAt(Instance->tilePrefabs, kind) : nullptr;
}

TavroEngine::GameObject* PrefabLibrary::GetTrapPrefab(TrapType kind)
{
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
    if (Instance == nullptr || width == 0)
        return nullptr;
    Prefabs* pieces = pravik::NotNull(Instance->orientedPiecePrefabs);
    if (width < 1 || uint32_t(width) > pieces->Length())
        pravik::ThrowIndexOutOfRange();
    return pieces->Data()[width - 1];
}

TavroEngine::GameObject* PrefabLibrary::GetCartPrefab(int32_t kind)
{
    return Instance ? PrefabAt(Instance->cartPrefabs, kind) : nullptr;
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

namespace
{
pravik::FieldInfo kPrefabLibraryFields[] = {
    PRAVIK_FIELD(PrefabLibrary, tilePrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, trapPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, unitPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, attachedTrapPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, decorationPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, orientedPiecePrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, cartPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, gatePrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, systemPrefabs, pravik::kFieldPublic),
    PRAVIK_FIELD(PrefabLibrary, prefabs, pravik::kFieldPublic),
};
pravik::MethodInfo kPrefabLibraryMethods[] = {
    PRAVIK_CTOR(PrefabLibrary, kPublicMethod),
    PRAVIK_METHOD(PrefabLibrary, GetTilePrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetTrapPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetUnitPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetAttachedTrapPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetDecorationPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetOrientedPiecePrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetCartPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetGatePrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetSystemPrefab, kStaticMethod),
    PRAVIK_METHOD(PrefabLibrary, GetPrefab, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PrefabLibrary, {.image = kGameImage,
                                    .name = "PrefabLibrary",
                                    .fields = kPrefabLibraryFields,
                                    .methods = kPrefabLibraryMethods});

} // namespace game
