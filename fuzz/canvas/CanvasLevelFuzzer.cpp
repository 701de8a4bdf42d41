// Feeds arbitrary bytes to the scene load as a canvas level: whatever game
// objects, canvases, canvas renderers, canvas groups and cameras the bytes
// hold are read and awoken, every canvas renderer is given a quad, and one
// frame's canvas steps run (rect updates, camera placement, the canvas
// updates with their batch jobs, the overlay draw and the world and camera
// emission); the level is then unloaded with its scene, and the canvas list
// must be empty again.

#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzedScene.h"
#include "fuzz/support/QuietRecordingDevice.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasManager.h"
#include "runtime/ui/CanvasRenderer.h"
#include "runtime/ui/UILibrary.h"

namespace
{
const char* const kLevelPath = "mem:/fuzzed-canvas-level";

void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

Mesh* g_Quad = nullptr;

void Start()
{
    static const EngineLibraryStartUp libraries[] = {
        PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
        GfxDeviceStartUp(),   TextureStartUp(),  MeshStartUp(),  ShadersStartUp(),
        RenderersStartUp(),   CameraStartUp(),   UIStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        abort();
    InstallQuietRecordingDevice();
    SetLogMessageCallback(&QuietReport);
    CreatePathNamePersistentManager();
    GetFileSystem().AcquireMemoryFileSystem();
    // The loaded level is never the last scene, so it can always be unloaded.
    GetRuntimeSceneManager().CreateAndActivateScene();

    g_Quad = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(0, 10, 0), Vector3f(10, 10, 0),
                                 Vector3f(10, 0, 0)};
    g_Quad->SetVertices(corners, 4);
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    g_Quad->SetTriangles(indices, 6, 0);
    g_Quad->RecalculateBounds();
}

void RunCanvasFrame()
{
    dynamic_array<Object*> renderers(kMemTempAlloc);
    FindObjectsOfType(UI::CanvasRenderer::kClassID, renderers, false);
    for (Object* object : renderers)
        static_cast<UI::CanvasRenderer*>(object)->SetMesh(g_Quad);
    UI::UpdateCanvasRectTransforms();
    UI::PlaceCameraCanvases();
    UI::UpdateCanvases();
    UI::EmitWorldCanvases();
    UI::EmitCameraCanvases();
    UI::DrawOverlayCanvases(0);
    for (UI::Canvas* canvas : UI::GetCanvasManagerPtr()->GetCanvases())
        UI::WaitForCanvasJobs(*canvas);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzedScene* level = (Start(), new FuzzedScene(kLevelPath, "Assets/FuzzedCanvas.scene"));
    if (!level->Load(data, size))
        return 0;
    RunCanvasFrame();
    level->Unload();
    // Whatever the level listed went with it.
    if (!UI::GetCanvasManagerPtr()->GetCanvases().empty())
        abort();
    return 0;
}
