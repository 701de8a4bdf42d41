#pragma once
// TavroEngine.SceneManagement: scene handles, the active scene and loading a
// scene by name. A Scene is a plain handle: it stays a valid value after its
// scene closes, and then has no name and build index -1.
#include <cstdint>

#include "managed/engine/core/AsyncOperation.h"

namespace TavroEngine::SceneManagement
{

enum class LoadSceneMode : int32_t
{
    Single = 0,   // replaces the open scenes
    Additive = 1, // joins them
};
PRAVIK_ENUM(LoadSceneMode);

struct Scene
{
    int32_t m_Handle;

    int32_t get_handle() const { return m_Handle; }
    // Null when no open scene has the handle.
    System::String* get_name() const;
    // -1 when no open scene has the handle.
    int32_t get_buildIndex() const;
    int32_t GetHashCode() const { return m_Handle; }
    // Only a boxed Scene (exactly that type) with the same handle.
    bool Equals(pravik::Object* other) const;

    static System::String* GetNameInternal(int32_t sceneHandle);
    static int32_t GetBuildIndexInternal(int32_t sceneHandle);
};
PRAVIK_VALUE_TYPE(Scene);
static_assert(sizeof(Scene) == 4);

class SceneManager final : public pravik::Object
{
    PRAVIK_OBJECT(SceneManager, pravik::Object)
public:
    static Scene GetActiveScene();
    // Asks the engine to finish the load at the next frame.
    static void LoadScene(System::String* sceneName, LoadSceneMode mode);

    static void INTERNAL_CALL_GetActiveScene(Scene& value);
    // Null when the scene cannot be found by name or index.
    static AsyncOperation* LoadSceneAsyncNameIndexInternal(System::String* sceneName, int32_t sceneBuildIndex,
                                                           bool isAdditive, bool mustCompleteNextFrame);
};

} // namespace TavroEngine::SceneManagement
