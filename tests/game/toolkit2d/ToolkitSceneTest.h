#pragma once
// A scene test of the toolkit: the game's scene fixture with a shader
// registered under the sprite shader's name, so that collections made at run
// time find it as the build's resources have it found.
#include <map>
#include <string>

#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"

class ScriptMapper;

class ToolkitSceneTest : public GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptMapper* m_Shaders = nullptr;
};

// Resources by path, as the build's resources folder answers them, while it
// lives.
class PathResources : public managed_tests::RecordingApplicationHooks
{
public:
    void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs) override
    {
        auto found = byPath.find(path);
        if (found != byPath.end())
            instanceIDs.push_back(found->second);
    }
    void Add(const std::string& path, TavroEngine::Object* object) { byPath[path] = object->GetInstanceID(); }
    std::map<std::string, int32_t> byPath;
};
