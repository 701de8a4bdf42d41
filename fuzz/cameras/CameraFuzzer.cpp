// Feeds arbitrary bytes to the serialized-file reader as a level or managers
// file, and reads every object into a camera, its flare and GUI layers, a mesh
// renderer, a mesh filter, the graphics settings, light probes and the
// lightmap settings through their own transfers (the stored path
// where the class matches, the tolerant one otherwise). Whatever read is then
// used as the engine uses loaded cameras and renderers: checked, measured,
// converted through and written back.

#include <cstdarg>
#include <cstdint>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/GUILayer.h"
#include "runtime/graphics/effects/FlareLayer.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}
// Swallows engine log reports, which take a different route from the console output that Quiet
// handles.
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

// The cast is unchecked; it holds because the object is created from T's own class ID.
template <class T> T* Make()
{
    return static_cast<T*>(CreateObjectOfClass(T::kClassID));
}

// Writes the object and reads the bytes back into the same object, so values that came from
// damaged input pass through the writer and then through the reader again.
void WrittenAndReadBack(Object& object)
{
    dynamic_array<uint8_t> written(kMemSerialization);
    WriteObjectToVector(object, written, 0);
    ReadObjectFromVector(object, written, 0);
}

// The results are dropped on purpose: the calls themselves are the test. CheckConsistency comes
// first for both camera and renderer, so that the later calls see values it has had the chance to
// repair.
void Exercise(Camera& camera, MeshRenderer& renderer, GraphicsSettings& settings)
{
    camera.CheckConsistency();
    camera.GetPixelRect();
    // Loaded values can describe a camera that cannot render, so the matrix and point conversions
    // run only for one that passes this check.
    if (camera.IsValidToRender())
    {
        camera.GetWorldToClipMatrix();
        bool ok = false;
        camera.WorldToScreenPoint(Vector3f(1, 2, 3), &ok);
        camera.ScreenToWorldPoint(Vector3f(4, 5, 6), &ok);
        camera.ScreenPointToRay(Vector3f(7, 8, 0));
        float farPlane = 0;
        camera.GetShadowDistance(farPlane);
    }
    renderer.CheckConsistency();
    renderer.UpdateLocalAABB();
    // The count comes from the loaded renderer, so an empty material list makes no calls.
    for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        renderer.GetMaterial(slot);
    int32_t material = 0;
    for (int path = 0; path < 8; ++path)
        settings.GetCustomPassMaterial(settings.GetBuiltinShaderSettings(path), material, 2);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = []
    {
        // Both outputs are silenced before the engine starts, and the type conversions are
        // registered before any file is read.
        SetConsoleOutputHook(&Quiet);
        SetLogMessageCallback(&QuietReport);
        RegisterAllowedTypeConversions();
        static const EngineLibraryStartUp libraries[] = {
            PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(), GfxDeviceStartUp(),
            TextureStartUp(),     MeshStartUp(),  GIStartUp()};
        EngineStartUpOptions options;
        options.libraries = libraries;
        return StartEngine(options);
    }();
    (void)initialized;

    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(data, size, 0, result, 256);
    // Most random input can end here. The objects are created only after this check, so there is
    // nothing to destroy on this return.
    if (file == nullptr)
        return 0;
    Camera* camera = Make<Camera>();
    MeshRenderer* renderer = Make<MeshRenderer>();
    MeshFilter* filter = Make<MeshFilter>();
    GraphicsSettings* settings = Make<GraphicsSettings>();
    // The order matters: light probes must stay at index 6 and lightmap settings at index 7,
    // because they are fetched by position below with unchecked casts. New targets belong at the
    // end.
    Object* targets[] = {camera,
                         renderer,
                         filter,
                         settings,
                         Make<FlareLayer>(),
                         Make<GUILayer>(),
                         Make<LightProbes>(),
                         Make<LightmapSettings>()};
    ReadEveryObjectInto(*file, targets, int(sizeof(targets) / sizeof(targets[0])));
    // The file is released before the objects are used, so they have to stand on their own data
    // from here on.
    file->Release();
    Exercise(*camera, *renderer, *settings);
    // Loaded probes and lighting data are checked on load and then queried.
    auto* probes = static_cast<LightProbes*>(targets[6]);
    // Index 7 is the last of the eight targets.
    auto* lightmaps = static_cast<LightmapSettings*>(targets[7]);
    // OnLoaded has to come before the queries, which rely on loaded data having been checked.
    probes->OnLoaded(0);
    lightmaps->OnLoaded(0);
    // One hint serves all three points, so whatever a call leaves in it is what the next call
    // starts from. It begins at -1, which is no valid index.
    int32_t hint = -1;
    float weights[4], hull = 0;
    SphericalHarmonicsL2 lighting;
    // The origin, a nearby point and one 10000 units away along z, to cover lookups both close to
    // and far from where probes may lie.
    for (const Vector3f& point : {Vector3f(0, 0, 0), Vector3f(1, 2, 3), Vector3f(-50, 7, 1e4f)})
        probes->Interpolate(point, hint, weights, hull, lighting, 1.0f);
    // Rebuilding after the queries exercises the lookup on probes that have already been used.
    probes->RebuildProbeSetLookup();
    lightmaps->GetLightmapDecodeValues();
    // Each target, including those Exercise does not touch, goes through the round trip and is
    // then destroyed, so that no object is carried over into the next input.
    for (Object* target : targets)
    {
        WrittenAndReadBack(*target);
        DestroyObjectWithChecks(target, true);
    }
    return 0;
}
