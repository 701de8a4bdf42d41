#pragma once
// A scene test: the script manager loaded from a managers file of the
// test's own, as the player loads it (the engine assembly and the test
// scripts' assembly), so that the bridge maps engine classes and scripts and
// finds the engine assembly's classes by name.
#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"

class SceneTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TemporaryFolder m_Folder;
};
