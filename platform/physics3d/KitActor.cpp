/*
 * Backs physics actors and shapes with Bullet: an Actor owns a btRigidBody and a btCompoundShape,
 * and its Shapes are the children of that compound. The body sits at the centre of mass, so actor
 * poses are converted on the way in and out, and children are shifted by the inverse of that
 * centre. A shape's place in the actor's list, its m_ChildIndex and its child index in the
 * compound must stay the same number; RebuildCompound restores this after a shape is removed or
 * rebuilt. SetMassAndUpdateInertia derives mass data from the shapes and feeds it through the
 * RigidDynamic setters to ApplyMassProperties.
 */
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics3d/KitCooking.h"
#include "platform/physics3d/KitInternal.h"
#include "platform/physics3d/KitScene.h"

namespace physkit
{
namespace
{
// Rounds up to the next multiple by integer division, so the alignment need not be a power of two.
// RoundUp(20, 16) is 35 / 16 * 16 = 32, and a size that is already a multiple stays as it is.
constexpr size_t RoundUp(size_t size, size_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

// The same bits as a default pose: no turn, no offset, no negative zero.
bool IsUntouchedPose(const Pose& pose)
{
    static const Pose untouched{};
    return std::memcmp(&pose, &untouched, sizeof(Pose)) == 0;
}

// Turns a pose relative to the actor into one relative to the body. With the centre of mass at (0,
// 1, 0), a shape at (0, 3, 0) becomes a child at (0, 2, 0).
btTransform ChildTransform(const Pose& centerOfMass, const Pose& local)
{
    // A shape without an offset on a body centred at its origin, as each
    // collider on an actor of its own is: the product below is then the
    // identity to the bit, and it is not worked out again for each one.
    if (IsUntouchedPose(centerOfMass) && IsUntouchedPose(local))
        return btTransform::getIdentity();
    // The body sits at the centre of mass, so every child is shifted by its inverse.
    return ToBullet(centerOfMass).inverse() * ToBullet(local);
}

// The turns of the last body placed on this thread: a pose's turn times its
// body's centre's turn, kept with the pose's own turn. The colliders of one
// object are placed one after another with the same turn, and each takes the
// same bits from here as it would from the products.
struct LastBodyTurn
{
    // The key: the two quaternions, compared bit for bit, so a hit can only return what the same
    // input produced.
    float pose[4];
    float centre[4];
    // The results, row by row: the pose's rotation alone, and that rotation times the centre's.
    float poseBasis[9];
    float bodyBasis[9];
    bool valid;
};
// One entry per thread, so no lock is needed. It starts zeroed with valid false, which makes the
// first placement on a thread compute its matrices.
thread_local LastBodyTurn t_LastBodyTurn{};

// Keeps the nine matrix elements and drops the fourth, unused component of each Bullet row.
// LoadBasis reads them back in the same row order, so the two must change together.
void StoreBasis(const btMatrix3x3& basis, float* out)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[row * 3 + column] = float(basis[row][column]);
}

btMatrix3x3 LoadBasis(const float* in)
{
    return btMatrix3x3(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8]);
}

constexpr size_t kCompoundAt = 0;
// The compound comes first and the body follows at its own alignment, both in one block. The
// offsets hold only if the block itself starts on a 16-byte boundary, which the assertion below
// ties to the two types.
constexpr size_t kBodyAt = RoundUp(sizeof(btCompoundShape), alignof(btRigidBody));
static_assert(alignof(btCompoundShape) <= 16 && alignof(btRigidBody) <= 16);
} // namespace

const size_t Actor::kBulletRoom = kBodyAt + sizeof(btRigidBody);
// Big enough for the largest of the three primitives that may be built in place. A new primitive
// type placed in the room has to be added here and to the alignment check below.
const size_t Shape::kPrimitiveRoom =
    std::max(sizeof(btBoxShape), std::max(sizeof(btSphereShape), sizeof(btCapsuleShapeX)));
static_assert(alignof(btBoxShape) <= 16 && alignof(btSphereShape) <= 16 && alignof(btCapsuleShapeX) <= 16);

// ---- shapes

Shape::~Shape()
{
    FreeBulletShape(m_BulletShape);
}

// Offers the room only when the current Bullet shape does not live in it, because the old shape
// must stay alive until its replacement is in the compound. Successive primitives therefore
// alternate: the first goes in the room, the second on the heap, the third in the room again.
void* Shape::FreeRoom(size_t size) const
{
    if (m_Room == nullptr || size > kPrimitiveRoom || static_cast<void*>(m_BulletShape) == m_Room)
        return nullptr;
    return m_Room;
}

// Destroys a Bullet shape in the way it was made. The compound must no longer use it, or must
// itself be about to go, when this is called.
void Shape::FreeBulletShape(btCollisionShape* shape) const
{
    if (shape == nullptr)
        return;
    // A height field sits in a compound of its own that places its first sample.
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
        if (auto* placed = static_cast<btCompoundShape*>(shape))
            for (int i = placed->getNumChildShapes() - 1; i >= 0; --i)
            {
                // The compound does not own its children, so the terrain is deleted by hand.
                // Walking from the last index keeps the remaining indices valid, since a removal
                // moves the last child into the gap.
                btCollisionShape* child = placed->getChildShape(i);
                placed->removeChildShapeByIndex(i);
                delete child;
            }
    // A shape in the room belongs to the Shape's own memory block, so only its destructor runs;
    // deleting it would hand the heap a pointer it never gave out. The destructor is virtual and
    // reaches the derived type.
    if (static_cast<void*>(shape) == m_Room)
        shape->~btCollisionShape();
    else
        delete shape;
}

// A primitive in the shape's room when it is free, else in a block of its own.
template <class T, class... Args> T* NewPrimitive(void* room, Args&&... args)
{
    return room != nullptr ? new (room) T(std::forward<Args>(args)...) : new T(std::forward<Args>(args)...);
}

// ---- shape lists

ShapeList::~ShapeList()
{
    // The heap block exists only once the list has outgrown its first storage.
    if (m_Heap != nullptr)
        GetFoundation()->Deallocate(m_Heap);
}

// Appends a shape, doubling the storage when it is full. If the allocation fails it returns false
// with the list unchanged, because the members are updated only after the copy.
bool ShapeList::push_back(Shape* shape)
{
    if (m_Size == m_Capacity)
    {
        const uint32_t capacity = m_Capacity * 2;
        auto** grown = static_cast<Shape**>(
            GetFoundation()->Allocate(capacity * sizeof(Shape*), "ShapeList", __FILE__, __LINE__));
        if (grown == nullptr)
            return false;
        std::copy(begin(), end(), grown);
        if (m_Heap != nullptr)
            GetFoundation()->Deallocate(m_Heap);
        m_Heap = grown;
        m_Capacity = capacity;
    }
    Items()[m_Size++] = shape;
    return true;
}

// Closes the gap by moving the later entries down one, which keeps their order. The pointer must
// come from this list and point at an existing entry. Child indices are stale afterwards until
// RebuildCompound runs.
void ShapeList::erase(Shape* const* at)
{
    Shape** items = Items();
    const size_t index = size_t(at - items);
    std::copy(items + index + 1, items + m_Size, items + index);
    --m_Size;
}

// Builds a Bullet shape from m_Geometry and swaps it in. Invalid or unsupported geometry leaves
// the existing Bullet shape in place and returns false, so a caller that changed m_Geometry has to
// put the old value back, as SetGeometry does.
bool Shape::BuildBulletShape()
{
    btCollisionShape* built = nullptr;
    const Geometry& g = m_Geometry;
    switch (g.type)
    {
    case kGeometrySphere:
        // The comparison with zero rejects NaN as well as zero and negative radii; isfinite is
        // there for infinity.
        if (g.radius > 0 && std::isfinite(g.radius))
            built = NewPrimitive<btSphereShape>(FreeRoom(sizeof(btSphereShape)), g.radius);
        break;
    case kGeometryCapsule:
        // A half height of zero is accepted and gives a sphere-like capsule. Bullet takes the full
        // distance between the cap centres along x, hence the doubling.
        if (g.radius > 0 && g.halfHeight >= 0 && std::isfinite(g.radius) && std::isfinite(g.halfHeight))
            built =
                NewPrimitive<btCapsuleShapeX>(FreeRoom(sizeof(btCapsuleShapeX)), g.radius, 2 * g.halfHeight);
        break;
    case kGeometryBox:
    {
        Vec3 h = g.halfExtents;
        if (h.x > 0 && h.y > 0 && h.z > 0 && std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.z))
        {
            auto* box = NewPrimitive<btBoxShape>(FreeRoom(sizeof(btBoxShape)), ToBullet(h));
            // The margin lies inside the box; a thin box keeps a thinner one.
            float smallest = std::min(h.x, std::min(h.y, h.z));
            // A smallest half extent of 0.02 gives a margin of 0.01; from 0.08 upwards the cap of
            // 0.04 applies.
            box->setMargin(std::min(0.04f, smallest * 0.5f));
            built = box;
        }
        break;
    }
    case kGeometryConvexMesh:
        if (g.convexMesh != nullptr)
        {
            // The stride is the size of a Vec3, so Bullet steps from vertex to vertex. The hull
            // copies the points, and the mesh scale is applied to the copy through the local
            // scaling.
            auto* hull = new btConvexHullShape(reinterpret_cast<const btScalar*>(g.convexMesh->GetVertices()),
                                               int(g.convexMesh->GetNbVertices()), sizeof(Vec3));
            hull->setLocalScaling(ToBullet(g.meshScale));
            hull->setMargin(0.001f);
            built = hull;
        }
        break;
    case kGeometryTriangleMesh:
        if (g.triangleMesh != nullptr)
            built = new btScaledBvhTriangleMeshShape(g.triangleMesh->GetBulletShape(), ToBullet(g.meshScale));
        break;
    case kGeometryHeightField:
        if (g.heightField != nullptr && g.heightScale != 0 && g.rowScale != 0 && g.columnScale != 0 &&
            std::isfinite(g.heightScale) && std::isfinite(g.rowScale) && std::isfinite(g.columnScale))
        {
            const HeightField& field = *g.heightField;
            // Rows run along x, columns along z and heights along y. Bullet reads the height
            // samples in place, so the field must stay alive as long as this terrain does.
            auto* terrain = new btHeightfieldTerrainShape(
                int(field.GetNbRows()), int(field.GetNbColumns()), field.GetBulletHeights(), 1.0f,
                field.GetMinHeight(), field.GetMaxHeight(), 1, PHY_FLOAT, false);
            terrain->setLocalScaling(btVector3(g.rowScale, g.heightScale, g.columnScale));
            // Bullet centres the field on its box; the kit's starts at its first sample.
            const btVector3 centre(float(field.GetNbRows() - 1) * 0.5f * g.rowScale,
                                   (field.GetMinHeight() + field.GetMaxHeight()) * 0.5f * g.heightScale,
                                   float(field.GetNbColumns() - 1) * 0.5f * g.columnScale);
            auto* placed = new btCompoundShape(false, 1);
            placed->addChildShape(btTransform(btQuaternion::getIdentity(), centre), terrain);
            built = placed;
        }
        break;
    default:
        break;
    }
    if (built == nullptr)
        return false;
    // Leads from the Bullet shape back to this Shape. For a height field it is set on the outer
    // compound, the one that becomes the actor's child.
    built->setUserPointer(this);
    // The old shape is freed last: the actor's compound holds a pointer to it until
    // RebuildCompound has put the new one in its place.
    btCollisionShape* old = m_BulletShape;
    m_BulletShape = built;
    // A shape on an actor swaps its child: the compound is rebuilt around it.
    if (m_Actor != nullptr && m_ChildIndex >= 0)
        m_Actor->RebuildCompound();
    FreeBulletShape(old);
    return true;
}

// The geometry is stored first because BuildBulletShape reads the member. On failure the earlier
// value returns, so the member and the Bullet shape still describe the same thing.
void Shape::SetGeometry(const Geometry& geometry)
{
    Geometry previous = m_Geometry;
    m_Geometry = geometry;
    if (!BuildBulletShape())
    {
        KIT_REPORT(kErrorInvalidParameter, "Shape::setGeometry: invalid geometry");
        m_Geometry = previous;
    }
}

// Moves the child in place without rebuilding the compound. The last argument makes the compound
// recompute its bounds, and the broadphase box is refreshed from them only when the actor is in a
// scene.
void Shape::SetLocalPose(const Pose& pose)
{
    m_LocalPose = pose;
    if (m_Actor != nullptr && m_ChildIndex >= 0)
    {
        m_Actor->m_Compound->updateChildTransform(m_ChildIndex, ChildTransform(m_Actor->m_CenterOfMass, pose),
                                                  true);
        if (m_Actor->m_Scene != nullptr)
            m_Actor->m_Scene->GetBulletWorld()->updateSingleAabb(m_Actor->m_Body);
    }
}

void Shape::SetFlags(uint32_t flags)
{
    // The exclusive or leaves just the bits that differ, so setting the same simulation flag again
    // costs no rebuild.
    bool simulationChanged = ((m_Flags ^ flags) & kShapeSimulation) != 0;
    m_Flags = flags;
    // Contacts Bullet already keeps for this shape would go on being solved.
    if (simulationChanged && m_Actor != nullptr && m_Actor->m_Scene != nullptr)
        m_Actor->RebuildCompound();
}

void Shape::SetMaterial(Material* material)
{
    m_Material = material;
}

// Zero, negative, NaN and infinite offsets are ignored without a report, and the previous value
// stays.
void Shape::SetContactOffset(float offset)
{
    if (offset > 0 && std::isfinite(offset))
        m_ContactOffset = offset;
}

// Local poses are relative to the actor's frame, not the body's, so this starts from
// GetGlobalPose. A shape without an actor yields its local pose.
Pose Shape::GetWorldPose() const
{
    if (m_Actor == nullptr)
        return m_LocalPose;
    return FromBullet(ToBullet(m_Actor->GetGlobalPose()) * ToBullet(m_LocalPose));
}

// ---- actors

Actor::Actor(ActorType type, const Pose& pose, void* bulletRoom) : m_Type(type)
{
    // A null room makes the actor allocate its own block and free it in the destructor. A room
    // passed in belongs to the caller and must be 16-byte aligned and at least kBulletRoom bytes.
    if (bulletRoom == nullptr)
        bulletRoom = m_OwnBulletRoom = btAlignedAlloc(kBulletRoom, 16);
    auto* room = static_cast<char*>(bulletRoom);
    m_Compound = new (room + kCompoundAt) btCompoundShape(true, 0);
    // Bullet treats a body of zero mass as static. A dynamic one starts with unit mass and inertia
    // until its setters are called.
    float mass = type == kActorRigidDynamic ? 1.0f : 0.0f;
    btVector3 inertia = type == kActorRigidDynamic ? btVector3(1, 1, 1) : btVector3(0, 0, 0);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, m_Compound, inertia);
    info.m_startWorldTransform = ToBullet(pose);
    info.m_friction = 0.5f;
    m_Body = new (room + kBodyAt) btRigidBody(info);
    m_Body->setUserPointer(this);
    // Every contact passes the contact-added callback, which combines the
    // materials and tags the point with the two shapes.
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

// The shapes go first, then the body, then the compound the body points to, and last the block
// that holds the two, if the actor owns it.
Actor::~Actor()
{
    for (Shape* shape : m_Shapes)
        KitDelete(shape);
    m_Body->~btRigidBody();
    m_Compound->~btCompoundShape();
    if (m_OwnBulletRoom != nullptr)
        btAlignedFree(m_OwnBulletRoom);
}

void Actor::Release()
{
    // The actor leaves the scene before it is deleted, since the world would otherwise keep a
    // pointer to a destroyed body. The actor must not be used after this call.
    if (m_Scene != nullptr)
        m_Scene->RemoveActor(*this, true);
    KitDelete(this);
}

Pose Actor::BodyPose() const
{
    return FromBullet(m_Body->getWorldTransform());
}

// Undoes the centre-of-mass offset: the body is at actor times centre, so the actor is at body
// times the inverse of the centre.
Pose Actor::GetGlobalPose() const
{
    return FromBullet(m_Body->getWorldTransform() * ToBullet(m_CenterOfMass).inverse());
}

void Actor::SetGlobalPose(const Pose& pose, bool wake)
{
    // ToBullet(pose) * ToBullet(m_CenterOfMass), its turns kept for the next
    // body placed with the same two turns.
    LastBodyTurn& last = t_LastBodyTurn;
    static_assert(sizeof(Quat) == sizeof(last.pose));
    // Compares bits instead of float values, so a quaternion differing only in the sign of a zero
    // is worked out anew. Positions are not part of the key, as they are applied afresh below.
    if (!last.valid || std::memcmp(last.pose, &pose.q, sizeof(Quat)) != 0 ||
        std::memcmp(last.centre, &m_CenterOfMass.q, sizeof(Quat)) != 0)
    {
        const btMatrix3x3 poseBasis(ToBullet(pose.q));
        StoreBasis(poseBasis, last.poseBasis);
        StoreBasis(poseBasis * btMatrix3x3(ToBullet(m_CenterOfMass.q)), last.bodyBasis);
        std::memcpy(last.pose, &pose.q, sizeof(Quat));
        std::memcpy(last.centre, &m_CenterOfMass.q, sizeof(Quat));
        last.valid = true;
    }
    const btTransform placed(LoadBasis(last.poseBasis), ToBullet(pose.p));
    // The body's origin is the centre of mass carried through the actor's pose. An unturned actor
    // at (5, 0, 0) with its centre at (0, 1, 0) puts the body at (5, 1, 0).
    const btTransform body(LoadBasis(last.bodyBasis), placed(ToBullet(m_CenterOfMass.p)));
    m_Body->setWorldTransform(body);
    // Without this the jump would look like motion: Bullet derives a kinematic body's velocity
    // from the difference between the interpolation transform and the current one.
    m_Body->setInterpolationWorldTransform(body);
    if (m_Scene != nullptr)
        m_Scene->GetBulletWorld()->updateSingleAabb(m_Body);
    if (wake && IsDynamic() && m_Scene != nullptr)
        m_Body->activate(true);
}

// Creates a shape, builds its Bullet shape and adds it as the last child. A null material selects
// the default one. It returns null when memory runs out or the geometry is invalid. The body's
// mass and centre are not recomputed here.
Shape* Actor::CreateShape(const Geometry& geometry, Material* material, uint32_t flags)
{
    // The shape with room for a primitive after it: one block for both.
    constexpr size_t roomAt = RoundUp(sizeof(Shape), 16);
    void* memory = GetFoundation()->Allocate(roomAt + Shape::kPrimitiveRoom, "Shape", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Shape* shape = new (memory) Shape(static_cast<char*>(memory) + roomAt);
    shape->m_Geometry = geometry;
    shape->m_Flags = flags;
    shape->m_Material = material != nullptr ? material : GetPhysics()->GetDefaultMaterial();
    // Runs while m_Actor is still unset, so BuildBulletShape does not try to rebuild a compound
    // that lacks this shape.
    if (!shape->BuildBulletShape())
    {
        KIT_REPORT(kErrorInvalidParameter, "Actor::createShape: invalid geometry");
        KitDelete(shape);
        return nullptr;
    }
    shape->m_Actor = this;
    // The new child's index is the present child count, which equals the list size as long as the
    // two run in step.
    shape->m_ChildIndex = m_Compound->getNumChildShapes();
    // The list grows before the compound is touched, so a failed allocation leaves no child
    // pointing at the deleted shape.
    if (!m_Shapes.push_back(shape))
    {
        KIT_REPORT(kErrorOutOfMemory, "Actor::createShape: no memory for the shape list");
        KitDelete(shape);
        return nullptr;
    }
    m_Compound->addChildShape(ChildTransform(m_CenterOfMass, shape->m_LocalPose), shape->m_BulletShape);
    if (m_Scene != nullptr)
        m_Scene->GetBulletWorld()->updateSingleAabb(m_Body);
    return shape;
}

// Removes the shape and deletes it, so the caller's pointer is dead after a successful call. A
// shape that is not in the list is reported and left alone.
void Actor::DetachShape(Shape* shape)
{
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), shape);
    if (it == m_Shapes.end())
    {
        KIT_REPORT(kErrorInvalidParameter, "Actor::detachShape: shape is not attached to this actor");
        return;
    }
    if (m_Scene != nullptr)
        m_Scene->OnShapeRemoved(shape);
    m_Shapes.erase(it);
    RebuildCompound();
    if (m_Scene != nullptr)
    {
        m_Scene->GetBulletWorld()->updateSingleAabb(m_Body);
        m_Body->activate(true);
    }
    KitDelete(shape);
}

// Copies one page of the list and returns its length. With 70 shapes and a capacity of 64, start 0
// yields 64 and start 64 yields 6; a start past the end yields 0.
uint32_t Actor::GetShapes(Shape** out, uint32_t capacity, uint32_t start) const
{
    uint32_t count = 0;
    for (size_t i = start; i < m_Shapes.size() && count < capacity; ++i)
        out[count++] = m_Shapes[i];
    return count;
}

// Empties the compound and refills it in list order, renumbering each shape on the way. This
// brings the indices back in line after an erase and picks up Bullet shapes that were replaced.
void Actor::RebuildCompound()
{
    while (m_Compound->getNumChildShapes() > 0)
        m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    for (size_t i = 0; i < m_Shapes.size(); ++i)
    {
        m_Shapes[i]->m_ChildIndex = int(i);
        m_Compound->addChildShape(ChildTransform(m_CenterOfMass, m_Shapes[i]->m_LocalPose),
                                  m_Shapes[i]->m_BulletShape);
    }
    // A body without a broadphase handle is not in the world yet, so it has no pairs to clean and
    // no box to update.
    if (m_Scene != nullptr && m_Body->getBroadphaseHandle() != nullptr)
    {
        // Cached pairs point at the old children.
        m_Scene->GetBulletWorld()->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            m_Body->getBroadphaseHandle(), m_Scene->GetBulletWorld()->getDispatcher());
        m_Scene->GetBulletWorld()->updateSingleAabb(m_Body);
    }
}

// Recomputes the children after the centre of mass moved. The loop index doubles as child index,
// so list and compound must be in step. Bounds are recomputed once at the end instead of once per
// child.
void Actor::RefreshChildTransforms()
{
    for (size_t i = 0; i < m_Shapes.size(); ++i)
        m_Compound->updateChildTransform(int(i), ChildTransform(m_CenterOfMass, m_Shapes[i]->m_LocalPose),
                                         false);
    m_Compound->recalculateLocalAabb();
}

// ---- dynamic bodies

RigidDynamic::RigidDynamic(const Pose& pose, void* bulletRoom) : Actor(kActorRigidDynamic, pose, bulletRoom)
{
    // Replaces Bullet's own defaults on the new body with the values held in the members.
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
    SetSleepThreshold(m_SleepThreshold);
}

// Pushes the stored mass and inertia to Bullet. Both members keep their values while the body is
// kinematic, so leaving that mode restores them. The world-space tensor is refreshed separately
// because setMassProps sets only the local one.
void RigidDynamic::ApplyMassProperties()
{
    // Bullet takes a zero inertia component as a zero inverse, which is what
    // the kit means by a zero component: that axis does not turn. A kinematic
    // body has infinite mass for the solver.
    if (m_Flags & kRigidBodyKinematic)
        m_Body->setMassProps(0, btVector3(0, 0, 0));
    else
        m_Body->setMassProps(m_Mass, ToBullet(m_Inertia));
    m_Body->updateInertiaTensor();
}

void RigidDynamic::SetMass(float mass)
{
    // Written as a negated comparison so that NaN fails too.
    if (!(mass > 0) || !std::isfinite(mass))
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setMass: mass must be positive");
        return;
    }
    m_Mass = mass;
    ApplyMassProperties();
}

void RigidDynamic::SetMassSpaceInertiaTensor(const Vec3& inertia)
{
    if (!(inertia.x >= 0 && inertia.y >= 0 && inertia.z >= 0))
    {
        KIT_REPORT(kErrorInvalidParameter,
                   "RigidDynamic::setMassSpaceInertiaTensor: components must be non-negative");
        return;
    }
    m_Inertia = inertia;
    ApplyMassProperties();
}

// Moves the centre of mass without moving the actor. With the actor at (5, 0, 0) and the centre
// going from the origin to (0, 1, 0), the body moves to (5, 1, 0) and a child at the actor's
// origin becomes (0, -1, 0), the same place in the world.
void RigidDynamic::SetCMassLocalPose(const Pose& pose)
{
    // The actor stays where it is; the body moves to the new centre.
    Pose actorPose = GetGlobalPose();
    m_CenterOfMass = pose;
    btTransform body = ToBullet(actorPose) * ToBullet(m_CenterOfMass);
    m_Body->setWorldTransform(body);
    m_Body->setInterpolationWorldTransform(body);
    RefreshChildTransforms();
    if (m_Scene != nullptr)
        m_Scene->GetBulletWorld()->updateSingleAabb(m_Body);
}

// This is the velocity of the body's origin, which is the centre of mass and not necessarily the
// actor's origin.
Vec3 RigidDynamic::GetLinearVelocity() const
{
    return FromBullet(m_Body->getLinearVelocity());
}

void RigidDynamic::SetLinearVelocity(const Vec3& velocity, bool wake)
{
    m_Body->setLinearVelocity(ToBullet(velocity));
    if (wake && m_Scene != nullptr)
        m_Body->activate(true);
}

Vec3 RigidDynamic::GetAngularVelocity() const
{
    return FromBullet(m_Body->getAngularVelocity());
}

void RigidDynamic::SetAngularVelocity(const Vec3& velocity, bool wake)
{
    m_Body->setAngularVelocity(ToBullet(velocity));
    if (wake && m_Scene != nullptr)
        m_Body->activate(true);
}

// Negative values become zero. Bullet limits damping to between 0 and 1 itself, so the member can
// hold a larger number than the body uses. Both dampings are passed each time because Bullet sets
// them together.
void RigidDynamic::SetLinearDamping(float damping)
{
    m_LinearDamping = damping < 0 ? 0 : damping;
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

void RigidDynamic::SetAngularDamping(float damping)
{
    m_AngularDamping = damping < 0 ? 0 : damping;
    m_Body->setDamping(m_LinearDamping, m_AngularDamping);
}

// Expects one flag per call, since the branches below compare for equality. A call that changes
// nothing returns early and so avoids taking the body out of the world and back.
void RigidDynamic::SetRigidBodyFlag(RigidBodyFlags flag, bool on)
{
    uint32_t before = m_Flags;
    m_Flags = on ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag));
    if (before == m_Flags)
        return;
    if (flag == kRigidBodyKinematic)
    {
        int collisionFlags = m_Body->getCollisionFlags();
        if (on)
        {
            m_Body->setCollisionFlags(collisionFlags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Keeps a kinematic body from falling asleep. The state is sticky: a plain
            // setActivationState does not leave it, which is why the way back uses
            // forceActivationState.
            m_Body->setActivationState(DISABLE_DEACTIVATION);
            m_Body->setLinearVelocity(btVector3(0, 0, 0));
            m_Body->setAngularVelocity(btVector3(0, 0, 0));
        }
        else
        {
            m_Body->setCollisionFlags(collisionFlags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            m_Body->forceActivationState(ACTIVE_TAG);
            // A target left from the kinematic phase must not apply if the body becomes kinematic
            // again.
            m_HasTarget = false;
        }
        // Has to come before the body rejoins the world, because the mass decides Bullet's static
        // flag, and the flags decide how the world files the body.
        ApplyMassProperties();
        if (m_Scene != nullptr)
        {
            // The world files bodies as static, kinematic or dynamic when they join.
            Scene* scene = m_Scene;
            scene->GetBulletWorld()->removeRigidBody(m_Body);
            scene->GetBulletWorld()->addRigidBody(m_Body);
            if (m_Flags & kRigidBodyDisableGravity)
                m_Body->setGravity(btVector3(0, 0, 0));
        }
    }
    else if (flag == kRigidBodyDisableGravity)
    {
        if (on)
        {
            // The flag keeps the world from assigning its gravity to this body; the zero below
            // clears what was assigned earlier.
            m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            m_Body->setGravity(btVector3(0, 0, 0));
        }
        else
        {
            m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            if (m_Scene != nullptr)
                m_Body->setGravity(ToBullet(m_Scene->GetGravity()));
        }
    }
    else if (flag == kRigidBodyEnableCCD)
    {
        // Swept spheres a little smaller than the body stop it tunnelling.
        btVector3 center;
        btScalar radius = 0;
        // The radius is taken from the compound as it is at this moment. A radius of 1 gives a
        // threshold of 0.5, the motion in one step beyond which Bullet sweeps, and a swept sphere
        // of 0.4. Zeros switch the sweep off.
        m_Compound->getBoundingSphere(center, radius);
        m_Body->setCcdMotionThreshold(on ? radius * 0.5f : 0.0f);
        m_Body->setCcdSweptSphereRadius(on ? radius * 0.4f : 0.0f);
    }
}

// Leaves the output untouched when no target is set, so the return value has to be checked first.
bool RigidDynamic::GetKinematicTarget(Pose& target) const
{
    if (!m_HasTarget)
        return false;
    target = m_Target;
    return true;
}

// Only records the target and does not move the body here. A later call replaces an earlier one.
void RigidDynamic::SetKinematicTarget(const Pose& target)
{
    if (!(m_Flags & kRigidBodyKinematic) || m_Scene == nullptr)
    {
        KIT_REPORT(kErrorInvalidOperation,
                   "RigidDynamic::setKinematicTarget: body must be kinematic and in a scene");
        return;
    }
    m_Target = target;
    m_HasTarget = true;
}

void RigidDynamic::SetSolverIterationCounts(uint32_t position, uint32_t velocity)
{
    // Stored values stay within 1 to 255: 0 becomes 1 and 1000 becomes 255.
    m_PositionIterations = std::clamp<uint32_t>(position, 1, 255);
    m_VelocityIterations = std::clamp<uint32_t>(velocity, 1, 255);
}

void RigidDynamic::GetSolverIterationCounts(uint32_t& position, uint32_t& velocity) const
{
    position = m_PositionIterations;
    velocity = m_VelocityIterations;
}

void RigidDynamic::SetSleepThreshold(float threshold)
{
    // The kit's threshold is a kinetic energy per unit mass; Bullet's are speeds.
    m_SleepThreshold = threshold < 0 ? 0 : threshold;
    // Solves energy per unit mass = v * v / 2 for v: a threshold of 0.5 gives a speed of 1. The
    // same number serves as linear and angular limit.
    float speed = std::sqrt(2 * m_SleepThreshold);
    m_Body->setSleepingThresholds(speed, speed);
}

// A body outside a scene counts as sleeping, whatever its Bullet state is.
bool RigidDynamic::IsSleeping() const
{
    return m_Scene == nullptr || m_Body->getActivationState() == ISLAND_SLEEPING;
}

void RigidDynamic::WakeUp()
{
    if (m_Scene != nullptr && !(m_Flags & kRigidBodyKinematic))
        m_Body->activate(true);
}

void RigidDynamic::PutToSleep()
{
    if (m_Scene == nullptr || (m_Flags & kRigidBodyKinematic))
        return;
    // Velocities are cleared first, so that a later wake-up does not resume the old motion.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->setActivationState(ISLAND_SLEEPING);
}

// Applies the vector at the centre of mass, so it causes no turning. For a mass of 2 and a vector
// of length 10, an impulse adds 5 to the speed at once, a velocity change adds 10, and an
// acceleration becomes a force of 20 that acts over the next step.
void RigidDynamic::AddForce(const Vec3& force, ForceMode mode, bool wake)
{
    if (m_Scene == nullptr || (m_Flags & kRigidBodyKinematic))
    {
        KIT_REPORT(kErrorInvalidOperation, "RigidDynamic::addForce: body must be dynamic and in a scene");
        return;
    }
    btVector3 f = ToBullet(force);
    switch (mode)
    {
    case kForce:
        m_Body->applyCentralForce(f);
        break;
    case kImpulse:
        m_Body->applyCentralImpulse(f);
        break;
    case kVelocityChange:
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f);
        break;
    case kAcceleration:
        // Bullet divides a force by the mass, so multiplying by it here leaves an acceleration
        // that does not depend on mass.
        m_Body->applyCentralForce(f * m_Mass);
        break;
    }
    if (wake)
        m_Body->activate(true);
}

// ---- mass properties

namespace
{
// Volume and inertia per unit density of one shape, about its own centre in its own frame.
bool ShapeMass(const Shape& shape, float& volume, btVector3& inertia, btVector3& localCenter)
{
    const Geometry& g = shape.GetGeometry();
    constexpr float kPi = 3.14159265358979f;
    localCenter.setValue(0, 0, 0);
    switch (g.type)
    {
    case kGeometrySphere:
    {
        float r = g.radius;
        volume = 4.0f / 3.0f * kPi * r * r * r;
        float i = 0.4f * volume * r * r;
        inertia.setValue(i, i, i);
        return true;
    }
    case kGeometryBox:
    {
        // Full edge lengths. Half extents of 1 give edges of 2, a volume of 8 and an inertia of 8
        // / 12 * (4 + 4) = 5.33 about each axis.
        btVector3 e = 2 * ToBullet(g.halfExtents);
        volume = float(e.x() * e.y() * e.z());
        inertia.setValue(volume / 12 * (e.y() * e.y() + e.z() * e.z()),
                         volume / 12 * (e.x() * e.x() + e.z() * e.z()),
                         volume / 12 * (e.x() * e.x() + e.y() * e.y()));
        return true;
    }
    case kGeometryCapsule:
    {
        float r = g.radius, l = 2 * g.halfHeight;
        float cylinder = kPi * r * r * l;
        float sphere = 4.0f / 3.0f * kPi * r * r * r;
        volume = cylinder + sphere;
        float axial = cylinder * r * r / 2 + sphere * 0.4f * r * r;
        // The two caps together make one sphere, but each sits at an end of the cylinder; the l
        // terms move them there, with a half ball's centroid 3r / 8 from its flat side. For r = 1
        // and l = 2 this gives about 12.67 across, against 4.82 along the axis.
        float across =
            cylinder * (3 * r * r + l * l) / 12 + sphere * (0.4f * r * r + l * l / 4 + 3 * l * r / 8);
        inertia.setValue(axial, across, across);
        return true;
    }
    case kGeometryConvexMesh:
    {
        // The hull's bounding box stands in for the hull.
        btVector3 minimum, maximum;
        // The bounds already include the mesh scale and the hull's margin. The box need not be
        // centred on the mesh origin, which is why this case sets localCenter.
        shape.GetBulletShape()->getAabb(btTransform::getIdentity(), minimum, maximum);
        btVector3 e = maximum - minimum;
        localCenter = (minimum + maximum) * 0.5f;
        volume = float(e.x() * e.y() * e.z());
        inertia.setValue(volume / 12 * (e.y() * e.y() + e.z() * e.z()),
                         volume / 12 * (e.x() * e.x() + e.z() * e.z()),
                         volume / 12 * (e.x() * e.x() + e.y() * e.y()));
        return volume > 0;
    }
    default:
        return false;
    }
}
} // namespace

bool SetMassAndUpdateInertia(RigidDynamic& actor, float mass, const Vec3* massLocalPose,
                             bool simulationShapesOnly)
{
    if (!(mass > 0))
        return false;
    struct Part
    {
        float volume;
        btVector3 inertia;
        btTransform pose;
    };
    std::vector<Part> parts;
    float total = 0;
    btVector3 weighted(0, 0, 0);
    // Shapes are fetched in pages of 64, so the array stays on the stack however many the actor
    // has.
    Shape* shapes[64];
    for (uint32_t start = 0; start < actor.GetNbShapes(); start += 64)
    {
        uint32_t n = actor.GetShapes(shapes, 64, start);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (simulationShapesOnly && !(shapes[i]->GetFlags() & kShapeSimulation))
                continue;
            Part part;
            btVector3 center;
            if (!ShapeMass(*shapes[i], part.volume, part.inertia, center) || !(part.volume > 0))
                continue;
            // The part's frame is moved to its own centre, since its inertia is given about that
            // point.
            part.pose =
                ToBullet(shapes[i]->GetLocalPose()) * btTransform(btQuaternion::getIdentity(), center);
            total += part.volume;
            // Volume weights the centres: a volume of 1 at x = 0 and one of 3 at x = 4 sum to 12,
            // and 12 / 4 puts the centre at x = 3.
            weighted += part.pose.getOrigin() * part.volume;
            parts.push_back(part);
        }
    }
    // A given centre overrides the computed one. With no volume the weighted sum is still zero and
    // is used as it is, which avoids dividing by zero.
    btVector3 com =
        massLocalPose != nullptr ? ToBullet(*massLocalPose) : (total > 0 ? weighted / total : weighted);
    // With nothing to integrate, the mass itself serves as inertia on each axis, so the body can
    // still turn.
    if (total <= 0)
    {
        actor.SetCMassLocalPose(Pose{Quat{}, FromBullet(com)});
        actor.SetMassSpaceInertiaTensor(Vec3{mass, mass, mass});
        actor.SetMass(mass);
        return false;
    }
    // A mass of 8 over a total volume of 4 gives a density of 2, which scales the unit-density
    // inertias below.
    float density = mass / total;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts)
    {
        btMatrix3x3 r = part.pose.getBasis();
        btMatrix3x3 local(part.inertia.x(), 0, 0, 0, part.inertia.y(), 0, 0, 0, part.inertia.z());
        // Turns the part's diagonal inertia into the actor's axes.
        btMatrix3x3 rotated = r * local * r.transpose();
        btVector3 d = part.pose.getOrigin() - com;
        float d2 = float(d.dot(d));
        // The parallel axis term, d2 times the identity minus the outer product of d. An offset of
        // (2, 0, 0) gives the diagonal 0, 4, 4: nothing is added about the axis the part was moved
        // along.
        btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                          d2 - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                          d2 - d.z() * d.z());
        for (int row = 0; row < 3; ++row)
            tensor[row] += (rotated[row] + shift[row] * part.volume) * density;
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // Bullet stores only a diagonal inertia, so the tensor is reduced to its principal axes.
    // Afterwards the tensor holds the moments and axes the rotation, which becomes the turn of the
    // centre-of-mass pose.
    tensor.diagonalize(axes, btScalar(1e-9), 32);
    btQuaternion rotation;
    axes.getRotation(rotation);
    actor.SetCMassLocalPose(Pose{FromBullet(rotation.normalized()), FromBullet(com)});
    // Rounding can leave a tiny negative moment, which the setter would reject; the absolute value
    // prevents that.
    actor.SetMassSpaceInertiaTensor(
        Vec3{std::fabs(float(tensor[0][0])), std::fabs(float(tensor[1][1])), std::fabs(float(tensor[2][2]))});
    actor.SetMass(mass);
    return true;
}

namespace
{
// An actor with its body and compound in one block: a static actor is made
// for every collider without a body, often dozens at once.
template <class T> T* NewActor(const char* typeName, const Pose& pose)
{
    // The Bullet room starts at the next multiple of 16 after the object. The actor is given this
    // room, so it does not allocate one of its own, and the memory goes when the actor's block is
    // freed. Returns null if the allocation fails.
    constexpr size_t roomAt = RoundUp(sizeof(T), 16);
    void* memory = GetFoundation()->Allocate(roomAt + Actor::kBulletRoom, typeName, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) T(pose, static_cast<char*>(memory) + roomAt) : nullptr;
}
} // namespace

RigidStatic* Physics::CreateRigidStatic(const Pose& pose)
{
    return NewActor<RigidStatic>("RigidStatic", pose);
}

RigidDynamic* Physics::CreateRigidDynamic(const Pose& pose)
{
    return NewActor<RigidDynamic>("RigidDynamic", pose);
}
} // namespace physkit
