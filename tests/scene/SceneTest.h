#pragma once

#include <gtest/gtest.h>

#include "SceneTestSupport.h"

// Every scene test starts from an empty event log and leaves no game object behind.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearEvents(); }
    void TearDown() override
    {
        DestroyAllGameObjects();
        TestScene().UnlinkAll();
        ClearEvents();
    }
};

inline std::vector<std::string> Strings(std::initializer_list<const char*> items)
{
    return std::vector<std::string>(items.begin(), items.end());
}
