#pragma once
// A scene test: the script manager loaded from a managers file of the
// test's own, as the player loads it (the engine assembly, the test scripts'
// assembly and the game's, which a program without game classes does not
// have), so that the bridge maps engine classes and scripts and finds the
// assemblies' classes by name.
#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"

class SceneTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TemporaryFolder m_Folder;
};
