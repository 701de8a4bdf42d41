#pragma once
// DeviceOffsetFix: moves its object 0.01 down on the one graphics device
// type (1) whose drawing sits that much higher; and the small empty classes
// of the menus: a behaviour with no messages, two plain records and the
// attribute the sound plug-in's member carries.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class DeviceOffsetFix final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DeviceOffsetFix, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kShiftedDeviceType = 1;
    static constexpr float kShift = 0.01f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Start();
};

class SilentBehaviour final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SilentBehaviour, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
};

class EmptyRecord final : public pravik::Object
{
    PRAVIK_OBJECT(EmptyRecord, pravik::Object)
public:
    void Ctor() {}
};

class SecondEmptyRecord final : public pravik::Object
{
    PRAVIK_OBJECT(SecondEmptyRecord, pravik::Object)
public:
    void Ctor() {}
};

class SoundMemberAttribute final : public pravik::Object
{
    PRAVIK_OBJECT(SoundMemberAttribute, pravik::Object)
public:
    void Ctor() {}
};

} // namespace game
