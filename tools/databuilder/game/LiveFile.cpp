#include "tools/databuilder/game/LiveFile.h"

#include "managed/engine/core/GameObject.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikScript.h"
#include "tools/serializedfile/SerializedFileWriter.h"

LiveFile::LiveFile(std::vector<std::string> externals)
    : m_Previous(&GetObjectPersistence()), m_Externals(std::move(externals))
{
    // The hooks are global and the destructor puts back the ones found here, so nested files must
    // end in the reverse order of their making.
    SetObjectPersistence(this);
}

LiveFile::~LiveFile()
{
    // The earlier hooks return first, so nothing asks this object for references while its
    // contents are being torn down.
    SetObjectPersistence(m_Previous);
    // Only parentless objects are listed as roots; children go with their hierarchy and must not
    // be destroyed a second time.
    for (GameObject* root : m_Roots)
        DestroyGameObjectHierarchy(*root);
    for (Object* object : m_Loose)
        DestroyObjectWithChecks(object, true);
    for (Object* script : m_Scripts)
        DestroyObjectWithChecks(script, true);
    for (auto stand = m_StandIns.rbegin(); stand != m_StandIns.rend(); ++stand)
        DestructAndFreeObject(*stand);
}

FileAndPathID LiveFile::InstanceIDToLocalReference(int32_t instanceID)
{
    // This file's own objects are looked up first, so a live object whose ID happens to reach the
    // stride is not split into a file and an identifier.
    auto found = m_Locals.find(instanceID);
    if (found != m_Locals.end())
        return FileAndPathID{0, found->second};
    auto outside = m_Outside.find(instanceID);
    if (outside != m_Outside.end())
        return outside->second;
    // Undoes StandIn's sum: identifier 15 of external 2 has the ID 200015, which splits into 2 and
    // 15. Identifiers must stay below the stride, or they would run into the next file's range.
    if (instanceID >= kLiveFileStride)
        return FileAndPathID{instanceID / kLiveFileStride, instanceID % kLiveFileStride};
    return FileAndPathID{};
}

void LiveFile::Name(Object& object)
{
    // Identifiers run from 1, leaving 0 to mean none in LocalOf. Naming an object again keeps its
    // first number and uses up no new one.
    m_Locals.emplace(object.GetInstanceID(), int64_t(m_Locals.size() + 1));
}

int64_t LiveFile::LocalOf(Object& object) const
{
    auto found = m_Locals.find(object.GetInstanceID());
    return found != m_Locals.end() ? found->second : 0;
}

std::map<int32_t, FileAndPathID> LiveFile::ReferencesFrom(int32_t externalIndex) const
{
    // A copy of the table as it stands, scripts included; objects named afterwards are not in it.
    std::map<int32_t, FileAndPathID> references;
    for (const auto& [instanceID, local] : m_Locals)
        references.emplace(instanceID, FileAndPathID{externalIndex, local});
    return references;
}

void LiveFile::ReachOutside(const std::map<int32_t, FileAndPathID>& objects)
{
    // An ID already in the table keeps its earlier reference.
    m_Outside.insert(objects.begin(), objects.end());
}

GameObject& LiveFile::NewGameObject(const char* name, Transform* parent, uint16_t tag)
{
    GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    gameObject->SetTag(tag);
    Name(*gameObject);
    Transform* transform = gameObject->FindTransform();
    Name(*transform);
    if (parent != nullptr)
        transform->SetParent(parent);
    else
        m_Roots.push_back(gameObject);
    m_Order.push_back(gameObject);
    m_Order.push_back(transform);
    return *gameObject;
}

::PravikBehaviour& LiveFile::NewBehaviour(pravik::ClassInfo* klass)
{
    // A reference into the map, so the script made below is remembered for the next behaviour of
    // the class.
    PravikScript*& script = m_ScriptOf[klass];
    if (script == nullptr)
    {
        script = CreatePravikScriptForClass(FromPravik(klass));
        m_Scripts.push_back(script);
    }
    auto* behaviour = static_cast<::PravikBehaviour*>(
        CreateObjectOfClass(::PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID(), nullptr);
    return *behaviour;
}

::PravikBehaviour& LiveFile::AddBehaviourOfClass(GameObject& gameObject, pravik::ClassInfo* klass)
{
    ::PravikBehaviour& behaviour = NewBehaviour(klass);
    gameObject.AttachComponentNoNotify(&behaviour);
    // A script is read before the behaviours that name it.
    m_BehaviourScript[&behaviour] = &ScriptOf(behaviour);
    Name(behaviour);
    m_Order.push_back(&behaviour);
    return behaviour;
}

::PravikBehaviour& LiveFile::AddAssetOfClass(pravik::ClassInfo* klass, const char* name)
{
    ::PravikBehaviour& asset = NewBehaviour(klass);
    asset.SetName(name);
    m_BehaviourScript[&asset] = &ScriptOf(asset);
    Name(asset);
    m_Order.push_back(&asset);
    m_Loose.push_back(&asset);
    return asset;
}

PravikScript& LiveFile::ScriptOf(::PravikBehaviour& behaviour)
{
    auto* script = static_cast<PravikScript*>(FindLiveObjectByInstanceID(behaviour.GetScriptInstanceID()));
    // The index is the map's size before insertion: 0 for the first script, 1 for the next. Only a
    // script's first appearance names it, so later behaviours share both numbers.
    if (m_ScriptIndex.emplace(script, int16_t(m_ScriptIndex.size())).second)
        Name(*script);
    return *script;
}

void LiveFile::AdoptGameObject(GameObject& gameObject)
{
    // An object already stored may have gained components and children
    // since: those are stored too.
    if (m_Locals.count(gameObject.GetInstanceID()) == 0)
    {
        Name(gameObject);
        m_Order.push_back(&gameObject);
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAt(i);
        if (component == nullptr || m_Locals.count(component->GetInstanceID()) != 0)
            continue;
        if (auto* behaviour = dynamic_object_cast<::PravikBehaviour>(component))
            m_BehaviourScript[behaviour] = &ScriptOf(*behaviour);
        Name(*component);
        m_Order.push_back(component);
    }
    // Children are visited even when this object was stored before, which is how later additions
    // deep in a known tree are found.
    if (Transform* transform = gameObject.FindTransform())
        for (int i = 0; i < transform->GetChildCount(); ++i)
            AdoptGameObject(*transform->GetChild(i)->GetGameObjectPtr());
}

int64_t LiveFile::Adopt(TavroEngine::GameObject* root)
{
    auto* gameObject = static_cast<GameObject*>(root->GetCachedPtr().m_value);
    // Asked before adopting, which would name the object and make it look known.
    const bool known = m_Locals.count(gameObject->GetInstanceID()) != 0;
    AdoptGameObject(*gameObject);
    Transform* transform = gameObject->FindTransform();
    // A known root already has an owner in this file, and a parented one is destroyed with its
    // parent; listing either would destroy it twice.
    if (!known && (transform == nullptr || transform->GetParent() == nullptr))
        m_Roots.push_back(gameObject);
    return LocalOf(*gameObject);
}

int64_t LiveFile::AdoptObject(Object& object)
{
    // Adopting an object again only returns its identifier, so it is written and destroyed once.
    if (m_Locals.count(object.GetInstanceID()) == 0)
    {
        Name(object);
        m_Order.push_back(&object);
        m_Loose.push_back(&object);
    }
    return LocalOf(object);
}

void LiveFile::AddRenderSettings()
{
    RenderSettings& settings = *static_cast<RenderSettings*>(
        CreateObjectOfClass(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings.Reset();
    AdoptObject(settings);
}

bool LiveFile::Write(const std::string& path, std::string& error)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    for (const std::string& external : m_Externals)
    {
        FileIdentifier file;
        file.pathName = external.c_str();
        writer.AddExternal(file);
    }
    // The scripts first, in the order of their type indices.
    std::vector<Object*> scripts(m_ScriptIndex.size());
    // The map is sorted by pointer, so each script is put at its index to make the table match the
    // indices the behaviours carry.
    for (const auto& [script, index] : m_ScriptIndex)
        scripts[size_t(index)] = script;
    for (Object* script : scripts)
        writer.AddScriptType(LocalSerializedObjectIdentifier{0, LocalOf(*script)});
    for (Object* script : scripts)
        writer.AddValue(LocalOf(*script), PravikScript::kClassID, "PravikScript",
                        *static_cast<PravikScript*>(script));
    for (Object* object : m_Order)
    {
        const int64_t local = LocalOf(*object);
        auto behaviour = m_BehaviourScript.find(object);
        if (behaviour == m_BehaviourScript.end())
        {
            writer.AddEngineObject(local, *object);
            continue;
        }
        // Each behaviour class has a type of its own, its fields' layout.
        const int16_t scriptIndex = m_ScriptIndex[behaviour->second];
        TypeTree tree;
        auto& stored = *static_cast<::PravikBehaviour*>(object);
        SerializedFileWriter::BuildValueTypeTree(stored, "PravikBehaviour", tree);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        MemoryCacheWriter cache(bytes);
        BinaryWriteTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetupWrite(cache);
        stored.Transfer(transfer);
        // The bytes are handed on only after the transfer has finished writing into them.
        transfer.EndWriting();
        // The last argument gives each script a negative number of its own: index 0 becomes -1,
        // index 3 becomes -4.
        writer.AddObject(local, ::PravikBehaviour::kClassID, tree, bytes, scriptIndex, -1 - scriptIndex);
    }
    if (writer.WriteToFile(path.c_str()))
        return true;
    error = "cannot write " + path;
    return false;
}
