#pragma once

// Shared by the kit's sources only: Bullet, conversions and the kit's own
// allocation through the foundation.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <new>
#include <utility>

#include "platform/physics3d/KitFoundation.h"
#include "platform/physics3d/KitTypes.h"

namespace physkit
{
inline btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBullet(const Quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform ToBullet(const Pose& pose)
{
    return btTransform(ToBullet(pose.q), ToBullet(pose.p));
}
inline Vec3 FromBullet(const btVector3& v)
{
    return Vec3{float(v.x()), float(v.y()), float(v.z())};
}
inline Quat FromBullet(const btQuaternion& q)
{
    return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
inline Pose FromBullet(const btTransform& t)
{
    return Pose{FromBullet(t.getRotation()), FromBullet(t.getOrigin())};
}

// Kit objects come from the foundation's allocator, like Bullet's own.
template <class T, class... Args> T* KitNew(const char* typeName, Args&&... args)
{
    void* memory = GetFoundation()->Allocate(sizeof(T), typeName, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}
template <class T> void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    GetFoundation()->Deallocate(object);
}

#define KIT_REPORT(code, ...)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (::physkit::GetFoundation() != nullptr)                                                           \
            ::physkit::GetFoundation()->Report((code), __FILE__, __LINE__, __VA_ARGS__);                     \
    } while (0)

// Installs the contact and compound callbacks of the kit (foundation creation).
void InstallCollisionCallbacks();
void RemoveCollisionCallbacks();
} // namespace physkit
