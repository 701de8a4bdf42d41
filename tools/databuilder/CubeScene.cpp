// The cube's scene and the shared assets it draws with.
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "tools/databuilder/BuiltinMeshes.h"
#include "tools/databuilder/SampleDataFiles.h"

namespace databuilder
{
namespace
{
// The tag handed to MakeGameObject for the camera; the cube gets 0 instead.
constexpr uint16_t kMainCameraTag = 5;
// These three identifiers are used from both sides: WriteSharedAssets stores its objects under
// them as file 0, and WriteCubeLevel points at them as file 1. Changing a number here keeps the
// two in step, while writing one out by hand would not.
constexpr int64_t kCubeMeshLocal = 2;
constexpr int64_t kCubeMaterialLocal = 3;
constexpr int64_t kSkyMaterialLocal = 4;
} // namespace

// The first scene's assets: the preload list (the cube's mesh and material),
// the mesh and the material of the unlit shader.
bool WriteSharedAssets(const std::string& folder, std::string& error)
{
    LocalIdentifierReferences references;
    WrittenObjects objects;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    FileIdentifier globalAssets;
    globalAssets.pathName = kGlobalAssetsFileName;
    // The first external added is file 1 in the references below, and file 0 is this file itself.
    // Both shader references depend on that numbering.
    writer.AddExternal(globalAssets);

    PreloadData preload(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The entries are built from identifiers alone, so the list can name objects that are only
    // made further down. The sky material is listed as well, which the level's render settings
    // use.
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kCubeMeshLocal)));
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kCubeMaterialLocal)));
    preload.m_Assets.push_back(PPtr<Object>(Reference(0, kSkyMaterialLocal)));

    BuildCube(objects.Make<Mesh>(Reference(0, kCubeMeshLocal)));
    Material& material = objects.Make<Material>(Reference(0, kCubeMaterialLocal));
    material.SetName("Cube");
    // The shader belongs to the global assets, so the object made here carries a reference into
    // file 1 for SetShader to take.
    material.SetShader(&objects.Make<Shader>(Reference(1, kUnlitShaderLocal)));
    material.GetSavedProperties().GetColorRef(FastPropertyName("_Color").index) = kSampleCubeColor.ToFloat();
    Material& sky = objects.Make<Material>(Reference(0, kSkyMaterialLocal));
    sky.SetName("Sky");
    sky.SetShader(&objects.Make<Shader>(Reference(1, kSkyShaderLocal)));
    sky.GetSavedProperties().GetColorRef(FastPropertyName("_SkyColor").index) = kSampleSkyColor.ToFloat();
    sky.GetSavedProperties().GetColorRef(FastPropertyName("_GroundColor").index) =
        kSampleGroundColor.ToFloat();
    writer.AddValue(kPreloadDataLocal, PreloadData::kClassID, "PreloadData", preload);
    // Hands over everything gathered in objects at once; an object made after this call would not
    // reach the file.
    objects.AddTo(writer);
    return Write(writer, folder, kSharedAssetsFileName, error);
}

// The first scene: "Main Camera" (tagged MainCamera) clearing to the
// skybox of the scene's render settings, looking along +Z at "Cube" 2.5
// units ahead, turned so that three of its faces show.
bool WriteCubeLevel(const std::string& folder, std::string& error)
{
    LocalIdentifierReferences references;
    WrittenObjects objects;

    // Identifiers in the level are given out by hand: 1 to 3 for the camera object and its
    // components, 4 to 7 for the cube and its components, 8 for the render settings. A new object
    // needs a number not yet taken.
    GameObject& cameraObject = objects.MakeGameObject(1, "Main Camera", kMainCameraTag);
    Transform& cameraTransform = objects.AddComponent<Transform>(cameraObject, 2);
    cameraTransform.SetLocalPositionNoNotify(kSampleCameraPosition);
    Camera& camera = objects.AddComponent<Camera>(cameraObject, 3);
    // Reset comes before the setters, since it would otherwise put defaults over the clear flags
    // and the colour.
    camera.Reset();
    camera.SetClearFlags(Camera::kClearSkybox);
    camera.SetBackgroundColor(kSampleClearColor.ToFloat());

    GameObject& cube = objects.MakeGameObject(4, "Cube", 0);
    Transform& cubeTransform = objects.AddComponent<Transform>(cube, 5);
    cubeTransform.SetLocalPositionNoNotify(Vector3f(0, 0, 0));
    cubeTransform.CopyLocalRotationAndScaleNoNotify(EulerToQuaternion(kSampleCubeRotation),
                                                    Vector3f(1, 1, 1));
    objects.AddComponent<MeshFilter>(cube, 6).SetSharedMeshID(Reference(1, kCubeMeshLocal));
    MeshRenderer& renderer = objects.AddComponent<MeshRenderer>(cube, 7);
    // The slot has to exist before SetMaterialAt can fill index 0.
    renderer.SetMaterialCount(1);
    renderer.SetMaterialAt(Reference(1, kCubeMaterialLocal), 0);

    RenderSettings& settings = objects.Make<RenderSettings>(Reference(0, 8));
    settings.Reset();
    settings.m_SkyboxMaterial = PPtr<Material>(Reference(1, kSkyMaterialLocal));

    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    FileIdentifier shared;
    shared.pathName = kSharedAssetsFileName;
    // The mesh and material references above already count on this entry being file 1, so another
    // external must be added after it, not before.
    writer.AddExternal(shared);
    objects.AddTo(writer);
    return Write(writer, folder, "level0", error);
}
} // namespace databuilder
