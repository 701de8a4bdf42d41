#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/particles/SubModule.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

// Game objects with particle systems, destroyed afterwards; frames run either
// through the frame hooks or one system at a time on the main thread.
class ParticleTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SyncParticleUpdates(true);
        for (GameObject* gameObject : m_Objects)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
    }

    // A system that has not started (play on awake off).
    ParticleSystem& MakeSystem(const Vector3f& position = Vector3f::zero, bool playOnAwake = false)
    {
        GameObject* gameObject = CreateGameObject("particles", "Transform", nullptr);
        gameObject->FindTransform()->SetPosition(position);
        m_Objects.push_back(gameObject);
        EngineString error;
        auto* system = static_cast<ParticleSystem*>(
            AddComponentWithRequirements(*gameObject, ParticleSystem::kClassID, nullptr, error));
        EXPECT_NE(system, nullptr) << error.c_str();
        if (!playOnAwake)
        {
            system->Deactivate(0);
            system->GetSettings().playOnAwake = false;
        }
        return *system;
    }

    // One frame of one system on the main thread, as the jobs run it.
    static void Frame(ParticleSystem& system, float dt)
    {
        PreUpdate(system, false, dt);
        UpdateSystem(system, system.GetParticles(), false, false, 0, dt);
        PostUpdate(system);
    }

    std::vector<GameObject*> m_Objects;
};
