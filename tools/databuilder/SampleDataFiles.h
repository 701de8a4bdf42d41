#pragma once
// What the writers of the sample data folder's files share: the names of the
// files that name each other, the local identifiers under which one file's
// objects are found by another, the references that name them while a file
// is written, and the writer of each file.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/GameObject.h"
#include "tools/databuilder/SampleDataBuilder.h"
#include "tools/databuilder/content/GameContent.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace databuilder
{
inline constexpr const char* kGlobalAssetsFileName = "globalgamemanagers.assets";
inline constexpr const char* kSharedAssetsFileName = "sharedassets0.assets";
// Local identifiers of the assets: every assets file starts with its preload
// list; the unlit shader in the global managers' assets, the cube's mesh and
// material in the first scene's.
inline constexpr int64_t kPreloadDataLocal = 1;
inline constexpr int64_t kUnlitShaderLocal = 2;
// The 2-D toolkit's sprite shader, found by name by the collections the game
// builds at run time.
inline constexpr int64_t kToolkitSpriteShaderLocal = kSampleSpriteShaderLocal;
// The sample's sky shader beside the unlit one, its material beside the cube's.
inline constexpr int64_t kSkyShaderLocal = 4;
// The reflection probes' cube-map blend, copy and blur shaders, found by name.
inline constexpr int64_t kFirstCubeShaderLocal = 5;
// The blits' copy shader, found by name, after the three cube-map shaders.
inline constexpr int64_t kBlitCopyShaderLocal = 8;
inline constexpr const char* kBlitCopyShaderName = "Hidden/BlitCopy";
// The lens flares' and the halos' shaders, found by name.
inline constexpr int64_t kFlareShaderLocal = 9;
inline constexpr const char* kFlareShaderName = "Hidden/Internal-Flare";
inline constexpr int64_t kHaloShaderLocal = 10;
inline constexpr const char* kHaloShaderName = "Hidden/Internal-Halo";
// The canvases' default shader, found by name for their default material.
inline constexpr int64_t kUIDefaultShaderLocal = 11;
inline constexpr const char* kUIDefaultShaderName = "UI/Default";
// The screen-space shadows' collector, found by name.
inline constexpr int64_t kCollectShadowsShaderLocal = 12;
inline constexpr const char* kCollectShadowsShaderName = "Hidden/Internal-PrePassCollectShadows";
// Realtime GI's default META surface and its debug views' shaders, found by name.
inline constexpr int64_t kFirstGIShaderLocal = 13;
// The deferred paths' shaders: the graphics settings' three, and the
// depth-normals combine found by name.
inline constexpr int64_t kDeferredShadingShaderLocal = 20;
inline constexpr int64_t kDeferredReflectionsShaderLocal = 21;
inline constexpr int64_t kPrePassLightingShaderLocal = 22;
inline constexpr int64_t kCombineDepthNormalsShaderLocal = 23;
inline constexpr const char* kCombineDepthNormalsShaderName = "Hidden/Internal-CombineDepthNormals";
inline constexpr const char* kToolkitSpriteShaderName = kSampleSpriteShaderName;
// The sample game's atlases from the art generator: each one's PNG bytes and
// its atlas description as text assets of the global managers' assets, from
// this local identifier on, two each, under their resources paths.
inline constexpr int64_t kFirstAtlasLocal = 100;
inline constexpr const char* kAtlasResourcePrefix = "px2d/atlases/";

// The sample game's bitmap fonts from the art generator, stored the same way:
// each one's PNG atlas and its glyph description, from this identifier on.
inline constexpr int64_t kFirstFontLocal = 500;
inline constexpr const char* kFontResourcePrefix = "px2d/fonts/";

// The art generator's atlases and fonts of this build, in build order.
std::vector<std::string> AtlasStems();
std::vector<std::string> FontStems();

// The sample game's documents (its data, each stage's layout and waves): the
// JSON files of content/game's document folders, as text assets of the global
// managers' assets from this local identifier on, each under the resources
// path of its folder and file stem ("data/traps", "levels/crypt-1").
inline constexpr int64_t kFirstDocumentLocal = 1000;

// The game's sound clips from the sound generator: each one's wave file
// packed into the global managers' resource file, and an audio clip of the
// global managers' assets from this local identifier on, under "Sounds/<name>"
// in the resources, where the sound manager loads its clips by name.
inline constexpr int64_t kFirstClipLocal = 3000;
inline constexpr const char* kClipResourcePrefix = "Sounds/";
inline constexpr const char* kSoundResourceFile = "globalgamemanagers.assets.resource";

// While it lives, the objects of the file being written are named by their
// references: an instance ID is written as {its file, its local identifier},
// the file being the quotient by kFileStride (0 the file itself, n its
// external file n) and the local identifier the remainder.
inline constexpr int32_t kFileStride = 100000;

inline int32_t Reference(int32_t file, int64_t local)
{
    return int32_t(file * kFileStride + local);
}

class LocalIdentifierReferences : public IObjectPersistence
{
public:
    LocalIdentifierReferences() : m_Previous(&GetObjectPersistence()) { SetObjectPersistence(this); }
    ~LocalIdentifierReferences() override { SetObjectPersistence(m_Previous); }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        return FileAndPathID{instanceID / kFileStride, instanceID % kFileStride};
    }

private:
    IObjectPersistence* m_Previous;
};

// The objects of one file, made outside the instance-ID map (they exist only
// to be written, each under its reference) and freed with the list, newest
// first.
class WrittenObjects
{
public:
    WrittenObjects() = default;
    WrittenObjects(const WrittenObjects&) = delete;
    WrittenObjects& operator=(const WrittenObjects&) = delete;
    ~WrittenObjects()
    {
        for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
            DestructAndFreeObject(*object);
    }

    template <class T> T& Make(int32_t reference)
    {
        auto* object = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectFromNonMainThread));
        object->SetInstanceID(reference);
        m_Objects.push_back(object);
        return *object;
    }

    // An active game object of the file; the stored flags only: it must not
    // join a live scene.
    GameObject& MakeGameObject(int64_t local, const char* name, uint16_t tag)
    {
        GameObject& gameObject = Make<GameObject>(Reference(0, local));
        gameObject.SetName(name);
        gameObject.SetActive(true);
        gameObject.GetActiveListNode().RemoveFromList();
        gameObject.SetTag(tag);
        gameObject.GetActiveListNode().RemoveFromList();
        return gameObject;
    }

    template <class T> T& AddComponent(GameObject& gameObject, int64_t local)
    {
        T& component = Make<T>(Reference(0, local));
        gameObject.AttachComponentNoNotify(&component);
        gameObject.GetComponentContainerInternal().back().instanceID = component.GetInstanceID();
        return component;
    }

    void AddTo(SerializedFileWriter& writer) const
    {
        for (Object* object : m_Objects)
            if (object->GetInstanceID() < kFileStride)
                writer.AddEngineObject(object->GetInstanceID(), *object);
    }

private:
    std::vector<Object*> m_Objects;
};

bool Write(const SerializedFileWriter& writer, const std::string& folder, const char* name,
           std::string& error);

// The writers of the data folder's files, each into the folder.
bool WriteGlobalManagers(const std::string& folder, const GameContent& content, const SampleLevels& levels,
                         const SampleAssetIndex& assets, std::string& error);
bool WriteGlobalAssets(const std::string& folder, const GameContent& content, std::string& error);
bool WriteSoundResource(const std::string& folder, const GameContent& content, std::string& error);
bool WriteSharedAssets(const std::string& folder, std::string& error);
bool WriteCubeLevel(const std::string& folder, std::string& error);
bool WriteDefaultResources(const std::string& folder, std::string& error);
} // namespace databuilder
