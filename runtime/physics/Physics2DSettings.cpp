/*
 * Holds the 2-D physics settings and pushes them to where the simulation reads them. Values arrive
 * by Reset, by Transfer or through the setters; OnLoaded then copies gravity into the Box2D world
 * and the solver values into the shared tunables. The setters other than SetGravity change just
 * the stored value, so a solver value takes effect at the next ApplySolverSettings. Angles are
 * stored in degrees and converted to radians on the way out. The layer matrix is not copied
 * anywhere here; it is answered from on request.
 */
#include "runtime/physics/Physics2DSettings.h"

#include <algorithm>
#include <cstring>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/physics/Box2DTunables.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/PhysicsMaterial2D.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_OBJECT_CLASS(Physics2DSettings, &InitializePhysics2D, nullptr, &CleanupPhysics2D)
IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)

namespace
{
// The lower limit is above zero, so no value clamped with it can end up zero or negative.
constexpr float kLowLimit = 1e-4f;
constexpr float kHighLimit = 1e6f;
} // namespace

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerPtrFromTable(kManagerPhysics2DSettings));
}

// The layer matrix starts empty here. Until Reset, loading or SetLayerCollisionMask fills it,
// GetIgnoreLayerCollision finds no entry and reports that valid layers collide.
Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(kMemPhysics2D), m_Gravity(0, -9.81f)
{
}

Physics2DSettings::~Physics2DSettings() = default;

void Physics2DSettings::Reset()
{
    Super::Reset();
    // These values repeat the member initializers in the class, so a changed default has to be
    // changed in both places.
    m_Gravity = Vector2f(0, -9.81f);
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8;
    m_MaxTranslationSpeed = 100;
    m_MaxRotationSpeed = 360;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // Gravity is not pushed into the world here; that happens in OnLoaded or SetGravity.
    ApplySolverSettings();
    m_LayerCollisionMatrix.resize_uninitialized(kLayerCount);
    // The resize leaves the entries unset, so they must be filled. Bytes of 0xFF give each layer
    // the mask 0xFFFFFFFF, which lets it collide with all 32 layers.
    std::memset(m_LayerCollisionMatrix.data(), 0xFF, kLayerCount * sizeof(uint32_t));
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    // A loaded 0 becomes 0.0001 and 2000000 becomes 1000000, while ordinary values pass unchanged.
    for (float* value :
         {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
          &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
          &m_LinearSleepTolerance, &m_AngularSleepTolerance})
        *value = std::clamp(*value, kLowLimit, kHighLimit);
    // This one has its own upper limit of 1, because it becomes the polygon radius in
    // ApplySolverSettings.
    m_MinPenetrationForPenalty = std::clamp(m_MinPenetrationForPenalty, kLowLimit, 1.0f);
}

void Physics2DSettings::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // Does nothing while there is no world, whereas the solver values below are written
    // regardless, since the tunables do not belong to a world.
    ApplyGravity();
    ApplySolverSettings();
}

void Physics2DSettings::ApplySolverSettings()
{
    Box2DTunables& tunables = GetBox2DTunables();
    tunables.polygonRadius = m_MinPenetrationForPenalty;
    tunables.velocityThreshold = m_VelocityThreshold;
    tunables.maxLinearCorrection = m_MaxLinearCorrection;
    // The default of 8 degrees becomes about 0.1396 radians.
    tunables.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians2D;
    tunables.maxTranslation = m_MaxTranslationSpeed;
    // The squares are stored beside the plain limits and must be written together with them: a
    // speed of 100 gives 10000, and 360 degrees gives about 6.2832 radians and a square of about
    // 39.478.
    tunables.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tunables.maxRotation = m_MaxRotationSpeed * kDegreesToRadians2D;
    tunables.maxRotationSquared = tunables.maxRotation * tunables.maxRotation;
    tunables.baumgarte = m_BaumgarteScale;
    tunables.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tunables.timeToSleep = m_TimeToSleep;
    tunables.linearSleepTolerance = m_LinearSleepTolerance;
    tunables.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians2D;
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    m_Gravity = gravity;
    ApplyGravity();
}

void Physics2DSettings::ApplyGravity()
{
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return;
    // Box2D's SetGravity does not wake sleeping bodies, so without the loop below a resting body
    // would ignore the new gravity until something touched it.
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // With zero gravity nothing starts to pull, so sleeping bodies may stay asleep.
    if (m_Gravity.x == 0 && m_Gravity.y == 0)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0)
            body->SetAwake(true);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                            kLayerCount - 1);
        return false;
    }
    // Loaded data may hold fewer entries than layers: a missing entry collides with every layer.
    if (uint64_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A clear bit means the pair is ignored. If entry 3 is 0xFFFFFFDF, bit 5 is clear and the call
    // with (3, 5) returns true. The call with (5, 3) reads entry 5 instead, so both entries must
    // agree for the answer not to depend on the order.
    return (m_LayerCollisionMatrix[uint64_t(layer1)] & (1u << layer2)) == 0;
}

void Physics2DSettings::SetLayerCollisionMask(int layer, uint32_t mask)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    // A short matrix is first grown to 32 entries that collide with everything, so setting one
    // layer does not change the answer for the layers that had no entry.
    if (m_LayerCollisionMatrix.size() < uint64_t(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    m_LayerCollisionMatrix[uint64_t(layer)] = mask;
}

void Physics2DSettings::SetDefaultMaterial(PhysicsMaterial2D* material)
{
    m_DefaultMaterial = material;
}

void Physics2DSettings::SetIterations(int32_t velocity, int32_t position)
{
    m_VelocityIterations = std::max(velocity, 1);
    m_PositionIterations = std::max(position, 1);
}

template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A remapping pass is concerned with object references alone, and none follow. A new PPtr
    // field must be transferred above this check or it would not be remapped.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
        transfer.Transfer(m_PositionIterations, "m_PositionIterations");
        transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
        transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
        transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
        transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
        transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
        transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
        transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
        transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
        transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
        transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
        // Data of version 1 carries the two query switches under their older names. Writing always
        // takes the other branch, so saved data has the current names.
        if (TransferFunction::IsReading() && transfer.FieldVersionAtMost(1))
        {
            transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
            transfer.Transfer(m_QueriesStartInColliders, "m_RaycastsStartInColliders");
        }
        else
        {
            transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
            transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
        }
        transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
        // Three one-byte flags come before this point, so the stream is padded before the matrix.
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    }
}
INSTANTIATE_OBJECT_TRANSFER(Physics2DSettings)
