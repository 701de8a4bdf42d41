/*
 * Steps the 2-D world and carries the results into transforms. A step marks the starting pose of
 * interpolated bodies, runs the library, collects still-body overlaps, writes awake bodies back
 * bucket by bucket and only then sends collision messages, so receivers see the new poses. Between
 * steps, interpolation overwrites the transforms with blended or extrapolated poses but leaves
 * each body's physics pose alone. The list of interpolated bodies is rebuilt during the write-back
 * when the dirty flag is set. Collider reactions to transform changes are off while poses are
 * written.
 */
#include "runtime/physics/Physics2DManager.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/PhysicsQuery2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// Half angles, as quaternions need: a quarter turn (pi / 2) gives z = w = 0.7071.
Quaternionf QuaternionAboutZ(float angle)
{
    return Quaternionf(0, 0, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

Transform* TransformOfBody2D(Rigidbody2D& body)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

// The writing flag stays up across both writes, so whatever the transform change triggers runs
// while the body is marked. The pose is stored on the body as well as in the transform.
void WriteBodyPose2D(Rigidbody2D& body, Transform& transform, const Pose2D& pose)
{
    body.SetWriting(true);
    transform.SetPositionAndRotation(pose.position, pose.rotation);
    body.SetTransformPose(pose);
    body.SetWriting(false);
}
} // namespace

// The cast is unchecked: the installed manager must be of this class, or null.
Physics2DManager* FindPhysics2DManager()
{
    return static_cast<Physics2DManager*>(GetPhysics2DManager());
}

void Physics2DFixedStep()
{
    if (IPhysics2DManager* manager = GetPhysics2DManager())
        manager->Simulate();
}

void Physics2DAfterFixedSteps()
{
    if (IPhysics2DManager* manager = GetPhysics2DManager())
        manager->Interpolate();
}

Physics2DManager::Physics2DManager() : m_ColliderClasses(kMemPhysics)
{
    CollectDerivedClassIDs(Collider2D::kClassID, m_ColliderClasses, true);
}

Physics2DManager::~Physics2DManager()
{
    m_InterpolationList.clear();
    for (List<Rigidbody2D>& list : m_DepthLists)
        list.clear();
}

void Physics2DManager::AddRigidbody(Rigidbody2D& body)
{
    Transform* transform = TransformOfBody2D(body);
    // Depth 70 goes to bucket 63, and a body without a transform to bucket 0.
    int depth = transform != nullptr ? int(std::min<uint32_t>(transform->GetDepth(), kDepthLists - 1)) : 0;
    m_DepthLists[depth].push_back(body.GetDepthNode());
    m_InterpolationListDirty = true;
}

// Unlinks the body from both lists at once, so no later walk can reach it.
void Physics2DManager::RemoveRigidbody(Rigidbody2D& body)
{
    body.GetDepthNode().RemoveFromList();
    body.GetInterpolationNode().RemoveFromList();
    m_InterpolationListDirty = true;
}

void Physics2DManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    if (MessageHandlerRegistry* registry = GetMessageHandlerRegistry())
        for (int32_t classID : m_ColliderClasses)
            SetMessageHandledByClass(*registry, classID, kOnTransformChanged.messageID, enabled);
    m_ColliderTransformMessagesOn = enabled;
}

void Physics2DManager::Simulate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
        Simulate(time->GetFixedDeltaTime());
}

void Physics2DManager::Simulate(float timeStep)
{
    b2World* world = GetBox2DWorld();
    // The library locks the world during its step, so a call made from a contact callback returns
    // here instead of stepping again.
    if (world == nullptr || world->IsLocked())
        return;
    // Must run before the step, while the bodies still hold the poses that blending starts from.
    // Bodies set not to interpolate drop theirs, so no stale start pose remains.
    for (ListNode<Rigidbody2D>* n = m_InterpolationList.begin_node(); n != m_InterpolationList.end_node();
         n = n->next)
    {
        Rigidbody2D& body = *n->GetData();
        if (!body.IsBodyActive())
            continue;
        if (body.GetInterpolation() != Rigidbody2D::kInterpolateNone)
            body.MarkPreviousPose();
        else
            body.ClearPreviousPose();
    }

    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    world->Step(timeStep, settings != nullptr ? settings->GetVelocityIterations() : 8,
                settings != nullptr ? settings->GetPositionIterations() : 3);
    // Comes before the messages go out, so that these overlaps are reported in the same step.
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->TrackStillBodyOverlaps(*world);
    PhysicsQuery2D::WorldStepped();

    SetColliderTransformMessagesEnabled(false);
    // The nodes are linked again in the loop below, in bucket order, so interpolation also visits
    // shallower buckets first.
    if (m_InterpolationListDirty)
        m_InterpolationList.clear();
    for (List<Rigidbody2D>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody2D>* n = list.begin_node(); n != list.end_node();)
        {
            Rigidbody2D& body = *n->GetData();
            n = n->next;
            if (!body.IsBodyActive())
                continue;
            body.RestoreHeldAngularVelocity();
            if (m_InterpolationListDirty && body.GetInterpolation() != Rigidbody2D::kInterpolateNone)
                m_InterpolationList.push_back(body.GetInterpolationNode());
            // Checked after the list is refilled: a sleeping body is still filed for interpolation
            // and needs no rebuild when it wakes.
            if (body.IsSleeping() || body.GetBody() == nullptr)
                continue;
            WriteBack(body);
        }
    }
    m_InterpolationListDirty = false;
    SetColliderTransformMessagesEnabled(true);

    // The earlier value is put back afterwards, so a caller that had already forbidden destruction
    // keeps it forbidden.
    bool forbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->SendMessages();
    SetImmediateDestroyForbidden(forbidden);
}

void Physics2DManager::WriteBack(Rigidbody2D& body)
{
    Transform* transform = TransformOfBody2D(body);
    if (transform == nullptr)
        return;
    b2Body* box = body.GetBody();
    b2Vec2 position = box->GetPosition();
    float angle = box->GetAngle();
    // One NaN or infinity is enough to reset the body. The values are then read again, so that the
    // pose is built from the state after the reset.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(angle))
    {
        body.ResetNonFiniteBody();
        position = box->GetPosition();
        angle = box->GetAngle();
    }
    Pose2D pose;
    Quaternionf current;
    transform->GetPositionAndRotation(pose.position, current);
    // A quaternion and its negation are the same rotation. Keeping w from being negative holds the
    // half angle below within -pi / 2 to pi / 2.
    if (current.w < 0)
        current = -current;
    // This is half the turn about z. With z = w = 0.7071 it is pi / 4, a turn of 90 degrees, so a
    // body at 120 degrees turns the transform by another 30.
    float tilt = std::atan2(current.z, current.w);
    // Turns about z by the body's angle less the transform's own, so that the
    // tilt about x and y stays.
    Quaternionf turn = QuaternionAboutZ(angle) * Inverse(QuaternionAboutZ(2.0f * tilt));
    pose.rotation = turn * current;
    pose.position = Vector3f(position.x, position.y, pose.position.z);
    WriteBodyPose2D(body, *transform, pose);
    // Kept apart from the transform because interpolation overwrites the transform and needs this
    // pose as its end point.
    body.SetPhysicsPose(pose);
}

void Physics2DManager::Interpolate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    float elapsed = float(time->GetCurTime()) - float(time->GetFixedTime());
    Interpolate(elapsed, time->GetFixedDeltaTime());
}

void Physics2DManager::Interpolate(float elapsed, float fixedTimeStep)
{
    if (m_InterpolationList.empty())
        return;
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    SetColliderTransformMessagesEnabled(false);
    if (registry != nullptr)
        SetMessageHandledByClass(*registry, Rigidbody2D::kClassID, kOnTransformChanged.messageID, false);
    // With 0.005 s elapsed of a 0.02 s step, s is 0.25. A late frame stops at the physics pose,
    // and a zero step goes straight to it.
    float s = fixedTimeStep > 0 ? std::min(elapsed / fixedTimeStep, 1.0f) : 1.0f;
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(s >= 0))
        s = 0;
    for (ListNode<Rigidbody2D>* n = m_InterpolationList.begin_node(); n != m_InterpolationList.end_node();
         n = n->next)
    {
        Rigidbody2D& body = *n->GetData();
        if (!body.IsBodyActive() || body.GetInterpolation() == Rigidbody2D::kInterpolateNone ||
            !body.HasPreviousPose() || body.IsSleeping())
            continue;
        Transform* transform = TransformOfBody2D(body);
        if (transform == nullptr)
            continue;
        const Pose2D& physics = body.GetPhysicsPose();
        const Pose2D& previous = body.GetPreviousPose();
        Pose2D pose;
        if (body.GetInterpolation() == Rigidbody2D::kInterpolate)
        {
            pose.position = s * physics.position + (1 - s) * previous.position;
            pose.rotation = Slerp(previous.rotation, physics.rotation, s);
        }
        else
        {
            // Extrapolation uses the elapsed time itself, not the capped fraction: at velocity 2
            // and 0.01 s, the body is drawn 0.02 ahead.
            Vector2f velocity = body.GetVelocity();
            pose.position = physics.position + Vector3f(elapsed * velocity.x, elapsed * velocity.y, 0);
            float omega = body.GetAngularVelocityDegrees() * kDegreesToRadians2D;
            pose.rotation = std::fabs(omega) > 1e-5f ? QuaternionAboutZ(elapsed * omega) * physics.rotation
                                                     : physics.rotation;
        }
        // Depth comes from the transform, so a z set since the last step survives.
        pose.position.z = transform->GetPosition().z;
        WriteBodyPose2D(body, *transform, pose);
    }
    if (registry != nullptr)
        SetMessageHandledByClass(*registry, Rigidbody2D::kClassID, kOnTransformChanged.messageID, true);
    SetColliderTransformMessagesEnabled(true);
}

// Takes the first entry of the hit list. On a miss, hit is left untouched.
bool Physics2DManager::Raycast(const PhysicsRay& ray, uint32_t layerMask, RaycastHit2D& hit, float distance)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (PhysicsQuery2D::GetRayIntersection(ray, distance, layerMask, hits) == 0)
        return false;
    hit = hits[0];
    return true;
}

// The attached body's object wins over the collider's own, so a collider on a child object reports
// the object that carries the body.
GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Rigidbody2D* body = hit.collider->GetAttachedRigidbody(false))
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

int Physics2DManager::CastParticleRays(const ParticleCollisionQuery* rays, int rayCount, BatchHit* hits,
                                       uint32_t layerMask, int limit)
{
    return PhysicsQuery2D::CastParticleRays(rays, rayCount, hits, layerMask, limit);
}
