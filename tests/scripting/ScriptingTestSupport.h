#pragma once

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"
#include "tests/scripting/EngineAssembly.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

// The assembly names of the project, engine assembly first.
constexpr const char* kEngineAssemblyName = "TavroEngine.dll";
constexpr const char* kGameAssemblyName = "Assembly - Game.dll";

// A test over a path-name persistent manager and a folder of the test's own,
// with reports captured. Everything the test loads is destroyed afterwards,
// the manager slots are cleared and the fixture assembly's state restored.
class ScriptingFileTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const char* name) const { return m_Folder / name; }
    // Registers the file name with the persistent manager.
    void MapPath(const char* name);
    // The object stored under the local identifier of a mapped file, loaded
    // (and so awoken) now.
    Object* LoadObject(const char* name, int64_t localIdentifier);
    // Writes "globalgamemanagers" with a PravikManager of those assembly names
    // in slot 5's place and, when given, a start-up manager in slot 19's.
    bool WriteManagers(std::initializer_list<const char*> assemblyNames,
                       RuntimeInitializeOnLoadManager* startup = nullptr);
    // Loads the managers file's PravikManager (its OnLoaded runs) and its
    // start-up manager into their slots.
    PravikManager* LoadManagers();

    TemporaryFolder m_Folder;
    ReportCapture m_Log;
    int32_t m_SavedRuntimeCounter = 0;
};
