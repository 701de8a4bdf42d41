#pragma once
// px2dObjectHelper: the object shortcuts the tile map and its builders use,
// and a labelled-block switch nothing in the game reads.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Mesh.h"

namespace game
{

class px2dObjectHelper final : public pravik::Object
{
    PRAVIK_OBJECT(px2dObjectHelper, pravik::Object)
public:
    static TavroEngine::GameObject* CreateGameObject(System::String* name);
    // A new mesh marked dynamic.
    static TavroEngine::Mesh* CreateDynamicMesh();
    static void SetParent(TavroEngine::Transform* transform, TavroEngine::Transform* parent);
    // Destroyed at once unless it is null (a destroyed object counts as null).
    static void DestroyNow(TavroEngine::Object* object);
    // SetActive only when the object's own flag differs from the one wanted.
    static void SetActiveIfChanged(TavroEngine::GameObject* gameObject, bool active);

    static void OpenLabelledBlock(System::String* label);
    // The label goes; the open flag stays as it is.
    static void CloseLabelledBlock();
    static bool IsBlockOpen() { return s_BlockOpen; }
    static void SetBlockOpen(bool open) { s_BlockOpen = open; }
    static System::String* GetBlockLabel();

    static System::String* s_BlockLabel;
    static bool s_BlockOpen;
};

// px2dGameObjectTools: the toolkit's typed addition of a component.
class px2dGameObjectTools final : public pravik::Object
{
    PRAVIK_OBJECT(px2dGameObjectTools, pravik::Object)
public:
    // A null game object raises NullReferenceException.
    template <typename T> static T* AddComponent(TavroEngine::GameObject* gameObject)
    {
        return pravik::NotNull(gameObject)->AddComponent<T>();
    }
};

} // namespace game
