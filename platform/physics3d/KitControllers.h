#pragma once

#include <cstdint>

#include "platform/physics3d/KitScene.h"
#include "platform/physics3d/KitTypes.h"

// Kinematic character controllers: a manager per scene and the two callbacks
// a move consults, one that decides whether two controllers collide and one
// that hears what the move hit. Nothing here moves controllers yet: no
// character component exists to make them.
namespace physkit
{
// A controller is an actor of one shape that a move carries along.
class Controller
{
public:
    explicit Controller(Actor* actor) : m_Actor(actor) {}
    Actor* GetActor() const { return m_Actor; }
    void* userData = nullptr;

private:
    Actor* m_Actor;
};

struct ControllerHit
{
    Controller* controller = nullptr; // the one that moved
    double worldPosition[3] = {0, 0, 0};
    Vec3 worldNormal;
    Vec3 direction;
    float length = 0;
};

struct ControllerShapeHit : ControllerHit
{
    Shape* shape = nullptr;
    Actor* actor = nullptr;
};

struct ControllersHit : ControllerHit
{
    Controller* other = nullptr;
};

struct ControllerObstacleHit : ControllerHit
{
    const void* userData = nullptr;
};

class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() = default;
    // True when the two controllers collide.
    virtual bool Filter(const Controller& a, const Controller& b) = 0;
};

class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual void OnShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void OnControllerHit(const ControllersHit& hit) = 0;
    virtual void OnObstacleHit(const ControllerObstacleHit& hit) = 0;
};

class ControllerManager
{
public:
    Scene& GetScene() const { return *m_Scene; }
    uint32_t GetNbControllers() const { return 0; }
    void Release();

    // Internal: made by CreateControllerManager.
    explicit ControllerManager(Scene& scene) : m_Scene(&scene) {}

private:
    Scene* m_Scene;
};

ControllerManager* CreateControllerManager(Scene& scene);
} // namespace physkit
