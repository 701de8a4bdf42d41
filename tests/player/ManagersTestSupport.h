#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/player/PlayerPlatform.h"
#include "runtime/player/ResourceManager.h"
#include "tests/settings/support/SettingsTestSupport.h"

// Preferences from a table, rotation requests counted, and a screen manager
// factory of the test's choice. Installed while it lives.
class RecordingPlatform : public IPlayerPlatform
{
public:
    RecordingPlatform();
    ~RecordingPlatform() override;

    ScreenManager* CreateScreenManager() override { return factory != nullptr ? factory() : nullptr; }
    int32_t GetPreferenceInt(const char* key, int32_t defaultValue) override;
    void AttemptRotationToDeviceOrientation() override { ++rotationRequests; }

    std::map<std::string, int32_t> preferences;
    int rotationRequests = 0;
    ScreenManager* (*factory)() = nullptr;

private:
    IPlayerPlatform* m_Previous;
};

void FillSampleResourceManager(ResourceManager& manager);

// The whole global managers file: the four sample records in their slots, the
// other managers the first start-up step needs, and the assets the records
// refer to.
std::vector<uint8_t> WriteSampleManagersFile();
