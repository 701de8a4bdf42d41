#pragma once

#include <gtest/gtest.h>

#include "SceneTestSupport.h"

// Every scene test starts from an empty event log and leaves no game object behind.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearEvents();
        TestScene(); // root transforms join the active scene
    }
    void TearDown() override
    {
        DestroyAllGameObjects();
        if (SceneRootList* roots = GetActiveSceneRoots())
            roots->UnlinkAll();
        ClearEvents();
    }
};

inline std::vector<std::string> Strings(std::initializer_list<const char*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}
