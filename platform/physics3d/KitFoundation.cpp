/*
 * Sets up the two process-wide objects, the foundation and the physics object, and sends memory
 * requests, Bullet's included, to the caller's allocator callbacks. The foundation has to exist
 * first and go last: Bullet's hooks, KitNew and KitDelete all reach memory through the global
 * pointer to it. The physics object keeps materials in a growable table of slots, and a material's
 * index is its slot. Reference-counted tasks pass themselves to a dispatcher when their last
 * reference goes.
 */
#include "platform/physics3d/KitFoundation.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/physics3d/KitInternal.h"
#include "platform/physics3d/KitScene.h"

namespace physkit
{
namespace
{
Foundation* g_Foundation = nullptr;
Physics* g_Physics = nullptr;

// Bullet asks for its alignment per block; the foundation's blocks are 16-byte
// aligned, so a larger alignment takes a bigger block and remembers where it
// began in the word before the pointer handed out.
void* BulletAllocate(size_t size, int alignment)
{
    // The rounding mask below works only for powers of two. With size 100 and alignment 64, total
    // is 180; a raw block at 0x1010 gives start 0x1020 and aligned 0x1040, and the 100 bytes end
    // at 0x10A4, inside the block's end at 0x10C4.
    size_t align = alignment > 16 ? size_t(alignment) : 16;
    size_t total = size + align + 16;
    void* raw = g_Foundation->Allocate(total, "Bullet", __FILE__, __LINE__);
    if (raw == nullptr)
        return nullptr;
    // Skipping 16 bytes first guarantees room for the saved pointer even when the raw address is
    // already aligned.
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + 16;
    uintptr_t aligned = (start + align - 1) & ~uintptr_t(align - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

// Accepts only pointers from BulletAllocate, since it reads the raw block's address from the word
// in front.
void BulletFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    g_Foundation->Deallocate(reinterpret_cast<void**>(pointer)[-1]);
}
} // namespace

void LightTask::Prepare(CpuDispatcher* dispatcher)
{
    m_Dispatcher = dispatcher;
    m_References.store(1, std::memory_order_release);
}

void LightTask::RemoveReference()
{
    // fetch_sub returns the count before the decrement, so exactly one caller sees 1 and submits.
    // The task may already be running or released once submitted, so nothing here touches it
    // afterwards.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_Dispatcher != nullptr)
        m_Dispatcher->SubmitTask(*this);
}

Foundation* CreateFoundation(uint32_t version, const AllocatorCallback& allocator, const ErrorCallback& errors)
{
    if (g_Foundation != nullptr || version != kKitVersion || allocator.allocate == nullptr ||
        allocator.deallocate == nullptr || errors.report == nullptr)
        return nullptr;
    // KitNew can't serve here because it allocates through the foundation being made.
    void* memory = allocator.allocate(allocator.user, sizeof(Foundation), "Foundation", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Foundation* foundation = new (memory) Foundation();
    foundation->m_Allocator = allocator;
    foundation->m_Errors = errors;
    g_Foundation = foundation;
    // Follows the assignment of g_Foundation, which BulletAllocate dereferences without a check.
    btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree);
    InstallCollisionCallbacks();
    return foundation;
}

Foundation* GetFoundation()
{
    return g_Foundation;
}

void Foundation::Report(int code, const char* file, int line, const char* format, ...)
{
    if ((uint32_t(code) & m_ErrorMask) == 0)
        return;
    // Longer messages are cut to 1023 characters plus the terminator.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_Errors.report(m_Errors.user, code, text, file, line);
}

void* Foundation::Allocate(size_t size, const char* typeName, const char* file, int line)
{
    return m_Allocator.allocate(m_Allocator.user, size, typeName, file, line);
}

void Foundation::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        m_Allocator.deallocate(m_Allocator.user, pointer);
}

void Foundation::Release()
{
    RemoveCollisionCallbacks();
    // Null puts Bullet's default allocator back. Blocks obtained through BulletAllocate must be
    // freed before this, as the default free doesn't know their layout.
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    // Copied out because the member is gone once the destructor has run, yet its callback must
    // still free the object.
    AllocatorCallback allocator = m_Allocator;
    g_Foundation = nullptr;
    this->~Foundation();
    allocator.deallocate(allocator.user, this);
}

// ---- materials

void Material::SetRestitution(float value)
{
    m_Restitution = value < 0 ? 0 : (value > 1 ? 1 : value);
}

void Material::SetFrictionCombineMode(int mode)
{
    m_FrictionCombine = mode < 0 || mode > kCombineMax ? kCombineAverage : mode;
}

void Material::SetRestitutionCombineMode(int mode)
{
    m_RestitutionCombine = mode < 0 || mode > kCombineMax ? kCombineAverage : mode;
}

float Material::Combine(float a, int modeA, float b, int modeB)
{
    // Taking the higher mode makes the result independent of argument order. For 0.2 and 0.8, min
    // gives 0.2, multiply 0.16, max 0.8 and average 0.5.
    switch (modeA > modeB ? modeA : modeB)
    {
    case kCombineMin:
        return a < b ? a : b;
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return a > b ? a : b;
    default:
        return (a + b) * 0.5f;
    }
}

void Material::Release()
{
    // Leaves index 0 alone, so GetDefaultMaterial stays valid until the physics object is
    // released.
    if (m_Physics != nullptr && m_Index != 0)
        m_Physics->ReleaseMaterial(this);
}

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale)
{
    if (version != kKitVersion || g_Physics != nullptr)
        return nullptr;
    Physics* physics = KitNew<Physics>("Physics");
    if (physics == nullptr)
        return nullptr;
    physics->m_Foundation = &foundation;
    physics->m_Scale = scale;
    g_Physics = physics;
    // Material 0 is the default every shape without a material of its own uses.
    physics->CreateMaterial(0.5f, 0.5f, 0.0f);
    return physics;
}

Physics* GetPhysics()
{
    return g_Physics;
}

Material* Physics::CreateMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    if (m_MaterialCount >= kMaxMaterials)
        return nullptr;
    uint32_t slot = 0;
    // Takes the lowest free slot: with 0 to 2 in use and 1 released, the next material gets index
    // 1. A stored index can therefore come to mean another material.
    while (slot < m_MaterialSlots && m_Materials[slot] != nullptr)
        ++slot;
    if (slot == m_MaterialSlots)
    {
        if (m_MaterialSlots == m_MaterialCapacity)
        {
            uint32_t capacity = m_MaterialCapacity == 0 ? 16 : m_MaterialCapacity * 2;
            auto** grown = static_cast<Material**>(
                m_Foundation->Allocate(sizeof(Material*) * capacity, "Materials", __FILE__, __LINE__));
            if (grown == nullptr)
                return nullptr;
            if (m_Materials != nullptr)
                std::memcpy(grown, m_Materials, sizeof(Material*) * m_MaterialSlots);
            m_Foundation->Deallocate(m_Materials);
            m_Materials = grown;
            m_MaterialCapacity = capacity;
        }
        // The new slot starts out null, so if the allocation below fails it is simply a free slot
        // for the next call. Slots are added only when all are filled, which keeps indices below
        // kMaxMaterials and within uint16_t.
        m_Materials[m_MaterialSlots++] = nullptr;
    }
    Material* material = KitNew<Material>("Material");
    if (material == nullptr)
        return nullptr;
    material->m_Physics = this;
    material->m_Index = uint16_t(slot);
    material->SetStaticFriction(staticFriction);
    material->SetDynamicFriction(dynamicFriction);
    material->SetRestitution(restitution);
    m_Materials[slot] = material;
    ++m_MaterialCount;
    return material;
}

uint32_t Physics::GetMaterials(Material** out, uint32_t capacity) const
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_MaterialSlots && count < capacity; ++i)
        if (m_Materials[i] != nullptr)
            out[count++] = m_Materials[i];
    return count;
}

void Physics::ReleaseMaterial(Material* material)
{
    m_Materials[material->m_Index] = nullptr;
    --m_MaterialCount;
    KitDelete(material);
}

void Physics::Release()
{
    // Deletes directly instead of calling Material::Release, which would skip the default
    // material. KitDelete ignores the empty slots.
    for (uint32_t i = 0; i < m_MaterialSlots; ++i)
        KitDelete(m_Materials[i]);
    m_Foundation->Deallocate(m_Materials);
    g_Physics = nullptr;
    KitDelete(this);
}
} // namespace physkit
