/*
 * Builds the world the audio natives run in and takes it down again. Setup writes a managers file
 * holding a script manager that names the engine and test assemblies, loads it back through the
 * persistent manager and puts it in the manager table. The audio module follows, and the base
 * scene comes last, on top of these. Teardown runs the other way, from the scene down to the
 * persistent manager.
 */
#include "tests/bindings/audio/AudioNativesTestSupport.h"

#include "runtime/audio/AudioModule.h"
#include "runtime/audio/AudioModuleInterface.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/PravikManager.h"
#include "tests/support/LoadedObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

void AudioNativesTest::SetUp()
{
    CreatePathNamePersistentManager();
    std::string managersPath = m_ManagerFolder / "globalgamemanagers";
    GetPersistentManager().SetPathRemap("globalgamemanagers", managersPath.c_str());
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    {
        // The manager only serves as data for the writer, so it lives in its own scope and is gone
        // before the loaded one appears.
        PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
        manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        manager.GetAssemblyNames().push_back(EngineString("Tests.dll"));
        writer.AddValue(kManagerPravikManager + 1, PravikManager::kClassID, "PravikManager", manager);
    }
    ASSERT_TRUE(writer.WriteToFile(managersPath.c_str()));
    Object* manager = InstanceIDToObject(
        GetPersistentManager().InstanceIDForPathAndLocalID("globalgamemanagers", kManagerPravikManager + 1));
    SetManagerPtrInTable(kManagerPravikManager, manager);
    ASSERT_NE(GetPravikManagerPtr(), nullptr);
    // Another user may have made the module already; the flag lets the teardown destroy only one
    // that was made here.
    if (GetAudioModule() == nullptr)
    {
        CreateAudioModule();
        m_CreatedModule = true;
    }
    AudioSceneTest::SetUp();
}

void AudioNativesTest::TearDown()
{
    AudioSceneTest::TearDown();
    if (m_CreatedModule)
        DestroyAudioModule();
    // The table holds plain pointers, so it is emptied before the objects behind them are deleted.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        SetManagerPtrInTable(slot, nullptr);
    GetPersistentManager().IntegrateAllThreadedObjects();
    DeleteLoadedObjects();
    DestroyPersistentManager();
}

uint64_t AudioNativesTest::StartTick(const ::AudioSource& source)
{
    unsigned hi = 0, lo = 0;
    // Without a live channel both halves stay 0, so the result 0 can also mean that there is no
    // voice.
    if (SoundChannelInstance* channel = source.GetMainChannel().Get())
        channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    return uint64_t(hi) << 32 | lo;
}
