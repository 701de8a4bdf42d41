#pragma once
// LiveFile: one serialized file of the sample data (a level or the prefabs'
// assets) written from live engine objects and the game's behaviours. Each
// object it names is stored under the next local identifier; a reference to
// an object of another file is the stand-in ID of its file and local
// identifier, or found in the table of objects another live file named. The
// objects it made or adopted are destroyed with it. While it lives it is the
// object model's persistence hooks, so only one is written at a time (an
// inner one may live while an outer one waits).
#include <map>
#include <string>
#include <vector>

#include "platform/pravik/Cast.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace TavroEngine
{
class GameObject;
}
class PravikScript;
class Transform;

// Objects of other files are named by an instance ID that is their file's
// index (in the file's list of externals, from 1) times this plus their
// local identifier.
inline constexpr int32_t kLiveFileStride = 100000;

class LiveFile : public IObjectPersistence
{
public:
    // The files this one's references reach, in external order (from 1).
    explicit LiveFile(std::vector<std::string> externals);
    ~LiveFile() override;
    LiveFile(const LiveFile&) = delete;
    LiveFile& operator=(const LiveFile&) = delete;

    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override;

    // An active game object with its transform, under the parent when given.
    GameObject& NewGameObject(const char* name, Transform* parent = nullptr, uint16_t tag = 0);

    // A component made and attached without waking it: nothing of it joins
    // the builder's own world.
    template <class T> T& Add(GameObject& gameObject)
    {
        auto* component =
            static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        component->Reset();
        gameObject.AttachComponentNoNotify(component);
        Name(*component);
        m_Order.push_back(component);
        return *component;
    }

    // A behaviour of the game, its script stored in the file (one per class).
    template <class C> C& AddBehaviour(GameObject& gameObject)
    {
        return *reinterpret_cast<C*>(AddBehaviourOfClass(gameObject, pravik::ClassOf<C>()).GetInstance());
    }
    ::PravikBehaviour& AddBehaviourOfClass(GameObject& gameObject, pravik::ClassInfo* klass);
    // A scripted asset of the class on no game object (a skin), its script
    // stored in the file as a behaviour's is.
    ::PravikBehaviour& AddAssetOfClass(pravik::ClassInfo* klass, const char* name);

    // The managed face of a live object, for a behaviour's field.
    template <class M> static M* Managed(Object& object)
    {
        return pravik::Cast<M>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&object)));
    }

    // A stand-in of another file's object (a clip, a mesh): only its ID counts.
    template <class T> T& StandIn(int32_t file, int64_t local)
    {
        auto* object = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectFromNonMainThread));
        object->SetInstanceID(int32_t(file * kLiveFileStride + local));
        m_StandIns.push_back(object);
        return *object;
    }

    // A tree the game's own code made (a window, a card), or one of this
    // file's trees the game's code added to: every game object, component
    // and behaviour under the root not yet stored is, in depth order, the
    // behaviours' scripts with them. Its local identifier.
    int64_t Adopt(TavroEngine::GameObject* root);
    // A loose object (a material, a texture) stored in the file.
    int64_t AdoptObject(Object& object);
    void AddRenderSettings();

    // The local identifier of an object of this file, 0 for none.
    int64_t LocalOf(Object& object) const;
    // Every object of this file as another file reaches it, through that
    // file's external of the index.
    std::map<int32_t, FileAndPathID> ReferencesFrom(int32_t externalIndex) const;
    // Objects of other files named by the tables of their own live files.
    void ReachOutside(const std::map<int32_t, FileAndPathID>& objects);

    bool Write(const std::string& path, std::string& error);

private:
    ::PravikBehaviour& NewBehaviour(pravik::ClassInfo* klass);
    void Name(Object& object);
    void AdoptGameObject(GameObject& gameObject);
    PravikScript& ScriptOf(::PravikBehaviour& behaviour);

    IObjectPersistence* m_Previous;
    std::vector<std::string> m_Externals;
    std::map<int32_t, int64_t> m_Locals;
    std::map<int32_t, FileAndPathID> m_Outside;
    std::vector<Object*> m_Order;
    std::vector<GameObject*> m_Roots;
    std::vector<Object*> m_Scripts;
    std::vector<Object*> m_Loose;
    std::vector<Object*> m_StandIns;
    std::map<pravik::ClassInfo*, PravikScript*> m_ScriptOf;
    std::map<Object*, int16_t> m_ScriptIndex;
    std::map<Object*, Object*> m_BehaviourScript;
};
