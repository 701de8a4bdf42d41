#pragma once
// The cloud key-value store's demo: writes random values under four keys of
// its own, reads them back, synchronises and removes them, and lists the
// store's outside changes; a changed integer is merged by keeping the larger.
#include <cstdint>

#include "game/plugins/cloud_store/CloudServices.h"
#include "game/plugins/platform_demos/FeatureDemo.h"

namespace game
{

class CloudServicesDemo final : public FeatureDemo
{
    PRAVIK_OBJECT(CloudServicesDemo, FeatureDemo)
public:
    void Ctor();
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void DisplayFeatureFunctionalities() override;

    // The store's events.
    void OnSynchronised(bool success);
    void OnChangedExternally(CloudKeyValueStoreChangeReason reason, pravik::Array<System::String*>* keys);

    static constexpr const char* kFlagKey = "demo-flag";
    static constexpr const char* kIntegerKey = "demo-integer";
    static constexpr const char* kDoubleKey = "demo-double";
    static constexpr const char* kTextKey = "demo-text";
    // Random integers written are below this.
    static constexpr int32_t kIntegerLimit = 100000;

    bool initialised;
    bool flagValue;
    int64_t integerValue;
    double doubleValue;
    System::String* textValue;
    // Kept from enabling to disabling, so the same handlers are taken out.
    KeyValueStoreSynchronisedCallback* synchronisedHandler;
    KeyValueStoreChangedCallback* changedHandler;

private:
    void DrawValueSection(CloudServices* cloud);
    void DrawRemoveSection(CloudServices* cloud);
};

} // namespace game
