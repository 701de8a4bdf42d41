#pragma once
// The utility feature's demo: fresh identifiers, the store page, the rate
// prompt, the icon badge and the bundle's version and identifier.
#include <cstdint>

#include "game/plugins/platform_demos/FeatureDemo.h"

namespace game
{

class UtilityDemo final : public FeatureDemo
{
    PRAVIK_OBJECT(UtilityDemo, FeatureDemo)
public:
    void Ctor();
    void Start() override;
    void DisplayFeatureFunctionalities() override;

    int32_t badgeNumber;
};

} // namespace game
