/*
 * Gives managed code its view of scenes: a Scene holds just an integer handle, and its name and
 * build index are asked of the engine on each call, never cached. SceneManager obtains the active
 * handle through a reference the engine fills, and turns a load by name into the engine's general
 * call that takes a name, an index and two flags. The tables ahead of the methods describe these
 * types to the runtime.
 */
#include "managed/engine/core/SceneManager.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine::SceneManagement
{

namespace
{
Binding<System::String*(int32_t)>
    s_GetNameInternal("TavroEngine.SceneManagement.Scene::GetNameInternal(System.Int32)");
Binding<int32_t(int32_t)>
    s_GetBuildIndexInternal("TavroEngine.SceneManagement.Scene::GetBuildIndexInternal(System.Int32)");
Binding<void(Scene&)>
    s_GetActiveScene("TavroEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene("
                     "TavroEngine.SceneManagement.Scene&)");
Binding<AsyncOperation*(System::String*, int32_t, bool, bool)> s_LoadSceneAsyncNameIndexInternal(
    "TavroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,"
    "System.Boolean,System.Boolean)");

// For property getters on an instance: public and marked as special names, without the static
// flag.
constexpr uint16_t kInstanceAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;

// Written by hand next to the enum, so a number changed in the header has to change here too.
const pravik::EnumValue kLoadSceneModeNames[] = {{"Single", 0}, {"Additive", 1}};
pravik::FieldInfo kSceneFields[] = {PRAVIK_FIELD(Scene, m_Handle, pravik::kFieldPrivate)};
// The two Internal methods are public in the C++ struct but are described to the runtime as
// private statics.
pravik::MethodInfo kSceneMethods[] = {
    PRAVIK_METHOD(Scene, get_handle, kInstanceAccessor),
    PRAVIK_METHOD(Scene, get_name, kInstanceAccessor),
    PRAVIK_METHOD(Scene, get_buildIndex, kInstanceAccessor),
    PRAVIK_METHOD(Scene, GetHashCode, kOverrideMethod),
    PRAVIK_METHOD(Scene, Equals, kOverrideMethod),
    PRAVIK_METHOD(Scene, GetNameInternal, kPrivateStatic),
    PRAVIK_METHOD(Scene, GetBuildIndexInternal, kPrivateStatic),
};
pravik::MethodInfo kSceneManagerMethods[] = {
    PRAVIK_METHOD(SceneManager, GetActiveScene, kStaticMethod),
    PRAVIK_METHOD(SceneManager, LoadScene, kStaticMethod),
    PRAVIK_METHOD(SceneManager, INTERNAL_CALL_GetActiveScene, kPrivateStatic),
    PRAVIK_METHOD(SceneManager, LoadSceneAsyncNameIndexInternal, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_ENUM(LoadSceneMode, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine.SceneManagement",
                                   .name = "LoadSceneMode",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kLoadSceneModeNames});
// Sequential layout keeps the described value type in step with the four-byte struct whose
// reference is handed to the engine.
PRAVIK_DEFINE_VALUE_TYPE(Scene, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine.SceneManagement",
                                 .name = "Scene",
                                 .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                 .fields = kSceneFields,
                                 .methods = kSceneMethods});
PRAVIK_DEFINE_CLASS(SceneManager, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine.SceneManagement",
                                   .name = "SceneManager",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .methods = kSceneManagerMethods});

System::String* Scene::get_name() const
{
    return GetNameInternal(m_Handle);
}

int32_t Scene::get_buildIndex() const
{
    return GetBuildIndexInternal(m_Handle);
}

bool Scene::Equals(pravik::Object* other) const
{
    // A null from UnboxedAs means the argument is not a boxed Scene, and the test below then
    // answers false before any handle is read. Equality rests on the handle alone, as GetHashCode
    // does: two values with handle 7 are equal and both hash to 7, so they meet in the same hash
    // bucket.
    const Scene* scene = UnboxedAs<Scene>(other);
    return scene != nullptr && scene->m_Handle == m_Handle;
}

System::String* Scene::GetNameInternal(int32_t sceneHandle)
{
    return s_GetNameInternal(sceneHandle);
}

int32_t Scene::GetBuildIndexInternal(int32_t sceneHandle)
{
    return s_GetBuildIndexInternal(sceneHandle);
}

Scene SceneManager::GetActiveScene()
{
    // Zeroed first, so the handle has a defined value, 0, even if the call below writes nothing.
    Scene scene{};
    INTERNAL_CALL_GetActiveScene(scene);
    return scene;
}

void SceneManager::LoadScene(System::String* sceneName, LoadSceneMode mode)
{
    // The index -1 leaves the name to pick the scene. Just Additive sets the third argument:
    // Additive (1) passes true, Single (0) passes false, and so would any other number cast to the
    // enum. The final true asks for completion at the next frame. The returned operation is not
    // kept, so callers of LoadScene cannot follow its progress.
    LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, true);
}

void SceneManager::INTERNAL_CALL_GetActiveScene(Scene& value)
{
    s_GetActiveScene(value);
}

AsyncOperation* SceneManager::LoadSceneAsyncNameIndexInternal(System::String* sceneName,
                                                              int32_t sceneBuildIndex, bool isAdditive,
                                                              bool mustCompleteNextFrame)
{
    return s_LoadSceneAsyncNameIndexInternal(sceneName, sceneBuildIndex, isAdditive, mustCompleteNextFrame);
}

} // namespace TavroEngine::SceneManagement
