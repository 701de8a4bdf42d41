#include "tests/managed/engine/scene/LevelBuild.h"

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tools/serializedfile/SerializedFileWriter.h"

TwoLevelBuild::TwoLevelBuild()
{
    m_Build.scenes.push_back("Assets/Level0.scene");
    m_Build.scenes.push_back("Assets/Level1.scene");
    m_Build.UpdateLevelFileNames();
    SetManagerPtrInTable(kManagerBuildSettings, &m_Build);
}

TwoLevelBuild::~TwoLevelBuild()
{
    SetManagerPtrInTable(kManagerBuildSettings, nullptr);
}

namespace
{
// While it lives, the instance IDs of the objects being written are their
// local identifiers in the file being written.
class LocalReferences : public IObjectPersistence
{
public:
    LocalReferences() : m_Previous(&GetObjectPersistence()) { SetObjectPersistence(this); }
    ~LocalReferences() override { SetObjectPersistence(m_Previous); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        return FileAndPathID{0, instanceID};
    }

private:
    IObjectPersistence* m_Previous;
};

} // namespace

// A level file holding one active root game object of that name.
bool WriteLevel(const std::string& path, const char* rootName)
{
    LocalReferences references;
    auto* gameObject = static_cast<::GameObject*>(
        ProduceObject<::GameObject>(kMemBaseObject, kCreateObjectFromNonMainThread));
    auto* transform =
        static_cast<::Transform*>(ProduceObject<::Transform>(kMemBaseObject, kCreateObjectFromNonMainThread));
    gameObject->SetInstanceID(1);
    transform->SetInstanceID(2);
    gameObject->SetName(rootName);
    // The stored flag only: the object must not join the live scene.
    gameObject->SetActive(true);
    gameObject->GetActiveListNode().RemoveFromList();
    gameObject->AttachComponentNoNotify(transform);
    gameObject->GetComponentContainerInternal().back().instanceID = 2;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, *gameObject);
    writer.AddEngineObject(2, *transform);
    bool written = writer.WriteToFile(path.c_str());
    DestructAndFreeObject(gameObject);
    DestructAndFreeObject(transform);
    return written;
}
