#pragma once
// The unit scene with prefabs of the unit kinds: each kind's prefab is the
// plain walker's make-up (a circle body on its layer, a visual child) with
// the kind's class in place of Unit, under a prefab id of its own. Static
// barricades of layer 14 stand where a test puts them.
#include <string>

#include "game/board/PrefabLibrary.h"
#include "game/traps/Barricade.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "tests/game/units/UnitScene.h"

class UnitKindScene : public UnitScene
{
protected:
    static constexpr int32_t kPrefabSlots = 40;
    static constexpr int32_t kBarricadeLayer = 14;

    void SetUp() override
    {
        UnitScene::SetUp();
        auto* grown = pravik::Array<TavroEngine::GameObject*>::New(kPrefabSlots);
        for (uint32_t i = 0; i < m_Library->unitPrefabs->Length(); ++i)
            grown->Data()[i] = m_Library->unitPrefabs->Data()[i];
        m_Library->unitPrefabs = grown;
    }

    template <class T> static T* NativeOf(TavroEngine::Object* managed)
    {
        return dynamic_object_cast<T>(FindLiveObjectByInstanceID(managed->GetInstanceID()));
    }

    // The prefab of kind class K under the id.
    template <class K>
    K* KindPrefab(int32_t id, int32_t layer = game::Unit::kGroundLayer, float baseHeight = -1.0f)
    {
        TavroEngine::GameObject* prefab =
            MakeGameObject(("Kind " + std::to_string(id)).c_str(), m_Library->get_gameObject());
        prefab->set_layer(layer);
        auto* body = prefab->AddComponent<TavroEngine::Rigidbody2D>();
        NativeOf<::Rigidbody2D>(body)->SetGravityScale(0.0f);
        auto* circle = prefab->AddComponent<TavroEngine::CircleCollider2D>();
        NativeOf<::CircleCollider2D>(circle)->SetRadius(kRadius);
        K* unit = prefab->AddComponent<K>();
        unit->baseHeight = baseHeight;
        auto* picture = pravik::New<TavroEngine::GameObject>(System::String::New("Visual"));
        picture->get_transform()->set_parent(prefab->get_transform());
        unit->visual = picture->get_transform();
        m_Library->unitPrefabs->Data()[id] = prefab;
        return unit;
    }

    // A unit of the kind's prefab at (x, y), not started yet.
    template <class K> K* PlaceKind(int32_t id, float x, float y)
    {
        return pravik::As<K>(Place(x, y, 0, id));
    }
    template <class K> K* SpawnKind(int32_t id, float x, float y)
    {
        K* unit = PlaceKind<K>(id, x, y);
        Start(unit);
        return unit;
    }

    // A barricade standing at (x, y): a static box of one cell on layer 14,
    // tagged as barricades are, with the durability given.
    game::Barricade* StandBarricade(float x, float y, int32_t durability = 1, float size = 0.2f)
    {
        TavroEngine::GameObject* made = MakeGameObject("Barricade");
        made->set_layer(kBarricadeLayer);
        made->set_tag(System::String::New(kBarricadeTag));
        made->get_transform()->set_localPosition(TavroEngine::Vector3(x, y, y));
        auto* box = made->AddComponent<TavroEngine::BoxCollider2D>();
        NativeOf<::BoxCollider2D>(box)->SetSize(Vector2f(size, size));
        auto* barricade = made->AddComponent<game::Barricade>();
        barricade->maxDurability = barricade->durability = durability;
        return barricade;
    }

    // The contact of another object's collider, as the engine reports it.
    static TavroEngine::Collision2D* ContactWith(TavroEngine::Component* other)
    {
        auto* collision = pravik::New<TavroEngine::Collision2D>();
        collision->m_Collider = other->GetComponent<TavroEngine::Collider2D>();
        collision->m_Rigidbody = other->GetComponent<TavroEngine::Rigidbody2D>();
        return collision;
    }

    static constexpr const char* kBarricadeTag = "Finish";
};
