#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/physics3d/KitTypes.h"

// The kit's process-wide objects: the foundation with the caller's memory and
// error callbacks, the physics object with its materials, and the task
// interface through which a scene's step runs on the caller's workers.
namespace physkit
{
// What the caller supplies. allocate returns 16-byte aligned memory (null when
// out of memory); every kit allocation goes through it, Bullet's included.
struct AllocatorCallback
{
    void* (*allocate)(void* user, size_t size, const char* typeName, const char* file, int line) = nullptr;
    void (*deallocate)(void* user, void* pointer) = nullptr;
    void* user = nullptr;
};

struct ErrorCallback
{
    void (*report)(void* user, int code, const char* message, const char* file, int line) = nullptr;
    void* user = nullptr;
};

// What every object the kit hands out to be kept can do: be given back.
// Release it only once nothing uses it (a shape's geometry, another object).
class Base
{
public:
    virtual void Release() = 0;

protected:
    ~Base() = default;
};

// A unit of work the kit hands to the dispatcher. Run it, then Release it.
class Task
{
public:
    virtual ~Task() = default;
    virtual void Run() = 0;
    virtual const char* GetName() const = 0;
    // After Run: the task gives back what it holds (its continuation, ...).
    virtual void Release() {}
};

// A task with a reference count, started when the count drops to zero: the
// shape of a step's completion task, which the step and its caller both hold.
class LightTask : public Task
{
public:
    // Count 1, no dispatcher yet.
    void Prepare(class CpuDispatcher* dispatcher);
    void AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // At zero the task goes to the dispatcher.
    void RemoveReference();
    int GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_References{0};
    class CpuDispatcher* m_Dispatcher = nullptr;
};

// Runs the kit's tasks on the caller's threads.
class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() = default;
    // Run the task once on some thread, then Release it.
    virtual void SubmitTask(Task& task) = 0;
    virtual uint32_t GetWorkerCount() const = 0;
};

constexpr uint32_t kKitVersion = 0x03030000;

class Foundation
{
public:
    // Codes outside the mask are not reported.
    void SetErrorLevel(uint32_t mask) { m_ErrorMask = mask; }
    uint32_t GetErrorLevel() const { return m_ErrorMask; }
    void Report(int code, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void* Allocate(size_t size, const char* typeName, const char* file, int line);
    void Deallocate(void* pointer);
    void Release();

private:
    friend Foundation* CreateFoundation(uint32_t, const AllocatorCallback&, const ErrorCallback&);
    Foundation() = default;
    AllocatorCallback m_Allocator;
    ErrorCallback m_Errors;
    uint32_t m_ErrorMask = 0xFFFFFFFFu;
};

// One foundation per process; null when one exists already, the version is not
// the kit's or a callback is missing.
Foundation* CreateFoundation(uint32_t version, const AllocatorCallback& allocator,
                             const ErrorCallback& errors);
// The live foundation, or null.
Foundation* GetFoundation();

struct TolerancesScale
{
    float length = 1;
    float mass = 1000;
    float speed = 10;
};

class Physics;

// Friction and restitution of a contact, with the rules that combine two.
class Material
{
public:
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    // Clamped to 0..1.
    void SetRestitution(float value);
    void SetFrictionCombineMode(int mode);
    void SetRestitutionCombineMode(int mode);
    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetRestitution() const { return m_Restitution; }
    int GetFrictionCombineMode() const { return m_FrictionCombine; }
    int GetRestitutionCombineMode() const { return m_RestitutionCombine; }
    // Material 0, the default, is never released.
    void Release();
    uint16_t GetIndex() const { return m_Index; }

    // The value of two materials' settings under the higher of their modes.
    static float Combine(float a, int modeA, float b, int modeB);

private:
    friend class Physics;
    Physics* m_Physics = nullptr;
    uint16_t m_Index = 0;
    float m_DynamicFriction = 0.5f;
    float m_StaticFriction = 0.5f;
    float m_Restitution = 0;
    int m_FrictionCombine = kCombineAverage;
    int m_RestitutionCombine = kCombineAverage;
};

class Scene;
struct SceneDesc;
class RigidStatic;
class RigidDynamic;
struct Pose;

class Physics
{
public:
    static constexpr uint32_t kMaxMaterials = 65535;

    const TolerancesScale& GetTolerancesScale() const { return m_Scale; }
    // Null once kMaxMaterials materials exist.
    Material* CreateMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t GetNbMaterials() const { return m_MaterialCount; }
    // Copies up to capacity materials, lowest index first; the number copied.
    uint32_t GetMaterials(Material** out, uint32_t capacity) const;
    Material* GetDefaultMaterial() const { return m_Materials[0]; }
    Material* GetMaterial(uint16_t index) const
    {
        return index < m_MaterialSlots ? m_Materials[index] : nullptr;
    }

    Scene* CreateScene(const SceneDesc& desc);
    RigidStatic* CreateRigidStatic(const Pose& pose);
    RigidDynamic* CreateRigidDynamic(const Pose& pose);

    Foundation& GetFoundation() const { return *m_Foundation; }
    void Release();

    // Made by CreatePhysics only.
    Physics() = default;

private:
    friend Physics* CreatePhysics(uint32_t, Foundation&, const TolerancesScale&);
    friend class Material;
    void ReleaseMaterial(Material* material);

    Foundation* m_Foundation = nullptr;
    TolerancesScale m_Scale;
    Material** m_Materials = nullptr;
    uint32_t m_MaterialSlots = 0;
    uint32_t m_MaterialCapacity = 0;
    uint32_t m_MaterialCount = 0;
};

// Null when the version is wrong or a physics object exists already.
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale);
Physics* GetPhysics();
} // namespace physkit
