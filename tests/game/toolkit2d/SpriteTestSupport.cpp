/*
 * Builds sprite data in memory so that sprite tests need no asset files. QuadRecord makes a
 * complete rectangular record, FanRecord starts from one and swaps in its own geometry, and
 * MakeCollection puts such records in a component on a new game object. MakeDrawnObject supplies
 * the separate object that a sprite is drawn on.
 */
#include "tests/game/toolkit2d/SpriteTestSupport.h"

#include <cmath>

#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"

namespace sprite_tests
{

using game::px2dSpriteRecord;
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

px2dSpriteRecord* QuadRecord(const char* name, float width, float height, float u0, float v0, float u1,
                             float v1)
{
    auto* record = pravik::New<px2dSpriteRecord>();
    record->spriteName = String::New(name);
    float x = width / 2;
    float y = height / 2;
    // Corners run bottom left, bottom right, top left, top right, and the uvs below must keep that
    // order. A 2 by 1 quad spans -1 to 1 in x and -0.5 to 0.5 in y.
    record->vertexPositions = pravik::Array<Vector3>::New(
        {Vector3(-x, -y, 0), Vector3(x, -y, 0), Vector3(-x, y, 0), Vector3(x, y, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(u0, v0), Vector2(u1, v0), Vector2(u0, v1), Vector2(u1, v1)});
    // Bounds are a centre followed by the full size, not two opposite corners.
    record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(width, height, 0)});
    record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(width, height, 0)});
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    return record;
}

px2dSpriteRecord* FanRecord(const char* name, int count)
{
    // Supplies the remaining fields; its 1 by 1 bounds still enclose the fan, whose radius is 0.5.
    // The count must be at least 3 to give a triangle.
    px2dSpriteRecord* record = QuadRecord(name, 1, 1);
    record->vertexPositions = pravik::Array<Vector3>::New(uint32_t(count));
    record->vertexUvs = pravik::Array<Vector2>::New(uint32_t(count));
    for (int i = 0; i < count; ++i)
    {
        // Spaces the vertices evenly round the circle: with a count of 4 they fall at 0, 90, 180
        // and 270 degrees.
        float angle = 6.2831853f * float(i) / float(count);
        record->vertexPositions->Data()[i] = Vector3(0.5f * std::cos(angle), 0.5f * std::sin(angle), 0);
    }
    record->triangleIndices = pravik::Array<int32_t>::New(uint32_t(3 * (count - 2)));
    for (int i = 0; i < count - 2; ++i)
    {
        // Each triangle shares vertex 0, so a count of 5 gives 9 indices: 0 1 2, 0 2 3, 0 3 4.
        record->triangleIndices->Data()[3 * i] = 0;
        record->triangleIndices->Data()[3 * i + 1] = i + 1;
        record->triangleIndices->Data()[3 * i + 2] = i + 2;
    }
    record->irregularGeometry = true;
    return record;
}

game::px2dSpriteCollectionData* MakeCollection(std::initializer_list<px2dSpriteRecord*> records)
{
    auto* holder = pravik::New<TavroEngine::GameObject>(String::New("collection"));
    auto* collection = holder->AddComponent<game::px2dSpriteCollectionData>();
    collection->spriteRecords = pravik::Array<px2dSpriteRecord*>::New(records);
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = String::New("test collection");
    collection->formatVersion = 3;
    return collection;
}

TavroEngine::GameObject* MakeDrawnObject(const char* name)
{
    auto* gameObject = pravik::New<TavroEngine::GameObject>(String::New(name));
    gameObject->AddComponent<TavroEngine::MeshFilter>();
    gameObject->AddComponent<TavroEngine::MeshRenderer>();
    return gameObject;
}

} // namespace sprite_tests
