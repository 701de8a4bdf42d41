// World space of a transform: values derived from its chain of fathers, the
// cached local-to-world matrix and the change notification.
#include <cmath>
#include <utility>

#include "runtime/foundation/containers/HeldNoticeList.h"
#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

namespace
{
// A value the signed zeros of an unrotated chain's matrices cannot change
// when added to it.
bool FiniteNonZero(const Vector3f& v)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v[i]) || v[i] == 0.0f)
            return false;
    return true;
}

// The lossy world scale of a chain with no turn on any level, as the
// inverse-rotation product below yields it bit for bit: its matrices are
// diagonal but for signed zeros, so each axis is its scales multiplied root
// first. False (nothing to trust) for a turned level, or where a product is
// zero or not finite and the zeros' signs or a NaN would tell.
bool UnrotatedScaleRootFirst(const Transform& transform, Vector3f& scale)
{
    const Quaternionf& q = transform.GetLocalRotation();
    if (!(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f))
        return false;
    const Vector3f& local = transform.GetLocalScale();
    if (const Transform* father = transform.GetParent())
    {
        if (!UnrotatedScaleRootFirst(*father, scale))
            return false;
        scale = Vector3f(scale.x * local.x, scale.y * local.y, scale.z * local.z);
    }
    else
        scale = local;
    return FiniteNonZero(scale);
}

// Per-axis reciprocal of a scale; 0 for an axis scaled (almost) to nothing.
float InverseScale(float s)
{
    return std::fabs(s) <= 1e-5f ? 0.0f : 1.0f / s;
}

Matrix3x3f RotationScaleMatrix(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    Matrix3x3f s;
    s.SetScale(scale);
    return r * s;
}

// Mirroring bit replaced by the parity of both; other bits OR-ed.
uint8_t CombineTypes(uint8_t a, uint8_t b)
{
    uint8_t type = uint8_t((a | b) & ~kOddNegativeScaleTransformType);
    type |= uint8_t((a ^ b) & kOddNegativeScaleTransformType);
    return type;
}

uint8_t DropUniformWhenNonUniform(uint8_t type)
{
    if (type & kNonUniformScaleTransformType)
        type &= uint8_t(~kUniformScaleTransformType);
    return type;
}
} // namespace

// ---- held notices

namespace transform_notice_detail
{
std::atomic<uint32_t> g_HeldCount{0};
std::atomic<uint32_t> g_HeldUnderGeneration{0};
} // namespace transform_notice_detail

namespace
{
// Transforms with a held notice, by their m_HeldNoticeIndex. Made on first
// use and never freed, as transforms may go after static clean-up.
HeldNoticeList<Transform>& Held()
{
    static HeldNoticeList<Transform>* held =
        TavroNew<HeldNoticeList<Transform>>(kMemDynamicArray, transform_notice_detail::g_HeldCount);
    return *held;
}
HeldNoticeHandlers<MessageHandlerFunction, 4> g_HeldHandlers;
} // namespace

void AllowHeldTransformNotices(MessageHandlerFunction handler)
{
    // Objects that kept their receivers judge them again.
    if (g_HeldHandlers.Allow(handler))
        MessageHandlerRegistry::NextReceiverGeneration();
}

bool IsHeldTransformNoticeHandler(MessageHandlerFunction handler)
{
    return g_HeldHandlers.Contains(handler);
}

bool Transform::NoticeCanWait() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->TransformNoticesCanWait();
}

void Transform::HoldNotice()
{
    using transform_notice_detail::g_HeldUnderGeneration;
    const uint32_t generation = MessageHandlerRegistry::GetReceiverGeneration();
    if (transform_notice_detail::g_HeldCount.load(std::memory_order_relaxed) == 0)
        g_HeldUnderGeneration.store(generation, std::memory_order_relaxed);
    else if (g_HeldUnderGeneration.load(std::memory_order_relaxed) != generation)
        g_HeldUnderGeneration.store(0, std::memory_order_relaxed);
    m_NoticeHeld = 1;
    Held().Hold(this, m_HeldNoticeIndex);
}

void Transform::DropHeldNotice()
{
    m_NoticeHeld = 0;
    m_HeldJudgedUnder = 0;
    Held().Drop(this, m_HeldNoticeIndex);
}

void Transform::SendHeldNotice()
{
    DropHeldNotice();
    // A notice sent since (a new father's, a parent change) took the bits.
    if (m_PendingChanges != 0)
        NotifyChanged(0);
}

// The notices go out in the order of the writes that held them; a handler
// that writes again holds a new one, sent in the same flush.
void FlushTransformNotices()
{
    if (!CurrentThreadIsMainThread())
        return;
    Held().Flush(
        [](Transform& transform)
        {
            transform.m_NoticeHeld = 0;
            transform.m_HeldJudgedUnder = 0;
            if (transform.m_PendingChanges != 0)
                transform.NotifyChanged(0);
        });
}

// ---- change notification

void Transform::NotifyChanged(uint32_t bits)
{
    uint32_t pending = m_PendingChanges;
    uint32_t all = pending | bits;
    uint32_t childBits = all | kPositionChanged | kChangedThroughAncestor;
    // A transform with changes of its own did not change only through an ancestor.
    uint32_t own = pending == 0 ? all : (all & ~uint32_t(kChangedThroughAncestor));
    m_PendingChanges = 0;
    // Left clean when already invalid (see LocalValuesChanged).
    if (m_WorldCacheValid != 0)
        m_WorldCacheValid = 0;

    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && (m_SendChangedMessages || (own & kParentChanged) != 0))
    {
        if (m_SendChangedMessages)
        {
            MessageData data;
            data.type = MessageIdentifier::kIntParameter;
            data.intValue = int32_t(own);
            gameObject->SendTransformChangedMessage(data);
        }
        if ((own & (kParentChanged | kSiblingOrderChanged)) != 0)
        {
            gameObject->RefreshActivation();
            MessageData data;
            gameObject->SendMessageToComponents(kOnTransformParentChanged, data);
        }
    }
    for (uint64_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->NotifyChanged(childBits);
}

// ---- world values

Quaternionf Transform::GetRotation() const
{
    Quaternionf q = m_LocalRotation;
    for (const Transform* f = m_Father; f != nullptr; f = f->m_Father)
        q = f->m_LocalRotation * q;
    return q;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* f = this; f != nullptr; f = f->m_Father)
        p = f->m_LocalPosition + RotateVectorByQuat(f->m_LocalRotation, Scale(f->m_LocalScale, p));
    return p;
}

Vector3f Transform::GetPosition() const
{
    Vector3f p = m_LocalPosition;
    for (const Transform* f = m_Father; f != nullptr; f = f->m_Father)
        p = f->m_LocalPosition + RotateVectorByQuat(f->m_LocalRotation, Scale(f->m_LocalScale, p));
    return p;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    for (const Transform* f = m_Father; f != nullptr; f = f->m_Father)
    {
        p = f->m_LocalPosition + RotateVectorByQuat(f->m_LocalRotation, Scale(f->m_LocalScale, p));
        q = f->m_LocalRotation * q;
    }
    position = p;
    rotation = q;
}

uint8_t Transform::GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    uint8_t type = m_LocalType;
    for (const Transform* f = m_Father; f != nullptr; f = f->m_Father)
    {
        p = f->m_LocalPosition + RotateVectorByQuat(f->m_LocalRotation, Scale(f->m_LocalScale, p));
        q = f->m_LocalRotation * q;
        type = CombineTypes(type, f->m_LocalType);
    }
    position = p;
    rotation = q;
    return DropUniformWhenNonUniform(type);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Vector3f w = m_Father != nullptr ? m_Father->InverseTransformPoint(point) : point;
    Vector3f v = InverseRotateVectorByQuat(m_LocalRotation, w - m_LocalPosition);
    if (m_LocalType != kNoScaleTransformType)
        v = Vector3f(v.x * InverseScale(m_LocalScale.x), v.y * InverseScale(m_LocalScale.y),
                     v.z * InverseScale(m_LocalScale.z));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    Quaternionf local = m_Father != nullptr ? InverseTurnThen(m_Father->GetRotation(), rotation) : rotation;
    SetLocalRotation(NormalizeSafeRotation(local));
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    SetLocalRotation(m_Father != nullptr ? InverseTurnThen(m_Father->GetRotation(), rotation) : rotation);
}

void Transform::SetPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Father != nullptr)
    {
        m_LocalPosition = m_Father->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafeRotation(InverseTurnThen(m_Father->GetRotation(), rotation));
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafeRotation(rotation);
    }
    LocalValuesChanged();
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationNoNotify(position, rotation);
    NotifyValuesChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionNoNotify(const Vector3f& position)
{
    m_LocalPosition = m_Father != nullptr ? m_Father->InverseTransformPoint(position) : position;
    LocalValuesChanged();
}

void Transform::SetRotationNoNotify(const Quaternionf& rotation)
{
    m_LocalRotation = m_Father != nullptr ? InverseTurnThen(m_Father->GetRotation(), rotation) : rotation;
    LocalValuesChanged();
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f local = RotationScaleMatrix(m_LocalRotation, m_LocalScale);
    if (m_Father == nullptr)
        return local;
    return m_Father->GetWorldRotationAndScale() * local;
}

Matrix3x3f Transform::GetWorldScale3x3() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(GetRotation(), inverseRotation);
    inverseRotation.Invert();
    return inverseRotation * GetWorldRotationAndScale();
}

Vector3f Transform::GetWorldScaleLossy() const
{
    // A collider asks this of its object for every box it builds; an
    // unturned chain (the interface's, a board's) skips the inversion of its
    // rotation and the matrix products.
    Vector3f unrotated;
    if (UnrotatedScaleRootFirst(*this, unrotated))
        return unrotated;
    Matrix3x3f m = GetWorldScale3x3();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::SetLocalScaleFromWorldRotationScale(const Matrix3x3f& worldRotationScale)
{
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    Matrix3x3f local = inverse * worldRotationScale;
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    ClassifyScale();
}

// ---- matrices

uint8_t Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    if (m_LocalType != kNoScaleTransformType)
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        out.SetTR(m_LocalPosition, m_LocalRotation);
    return m_LocalType;
}

uint8_t Transform::CombineTransformType(uint8_t bits, const Transform* t)
{
    if (bits & kOddNegativeScaleTransformType)
    {
        bits &= uint8_t(~kOddNegativeScaleTransformType);
        for (const Transform* x = t; x != nullptr; x = x->m_Father)
        {
            bits ^= uint8_t(x->m_LocalType & kOddNegativeScaleTransformType);
            bits |= uint8_t(x->m_LocalType & ~kOddNegativeScaleTransformType);
        }
    }
    return DropUniformWhenNonUniform(bits);
}

void Transform::ComputeWorldMatrixDeep(Matrix4x4f& out, uint8_t& type)
{
    if (m_WorldCacheValid)
    {
        out = WorldSlot();
        type = m_CachedWorldType;
        return;
    }
    // The product grows from this transform's local matrix upwards, in the
    // transform's own cache slot: two slots take turns as source and target.
    Matrix4x4f spare;
    Matrix4x4f* m = &WorldSlot();
    Matrix4x4f* other = &spare;
    *m = GetCachedLocalMatrix();
    m_WorldSlotHoldsLocal = m_Father == nullptr;
    uint8_t accumulated = m_LocalType;
    for (Transform* f = m_Father; f != nullptr; f = f->m_Father)
    {
        if (f->m_WorldCacheValid)
        {
            MultiplyMatrices4x4(&f->WorldSlot(), m, other);
            std::swap(m, other);
            accumulated |= f->m_CachedWorldType;
            break;
        }
        MultiplyMatrices4x4(&f->GetCachedLocalMatrix(), m, other);
        std::swap(m, other);
        accumulated |= f->m_LocalType;
    }
    if (m != &WorldSlot())
        WorldSlot() = *m;
    m_CachedWorldType = CombineTransformType(accumulated, this);
    m_WorldCacheValid = 1;
    out = WorldSlot();
    type = m_CachedWorldType;
}

void Transform::UpdateWorldMatrixCache()
{
    Transform* father = m_Father;
    uint8_t type = m_LocalType;
    if (father == nullptr)
    {
        if (!m_WorldSlotHoldsLocal)
        {
            GetLocalMatrix(WorldSlot());
            m_WorldSlotHoldsLocal = 1;
            m_HeldJudgedUnder = 0;
        }
    }
    else if (father->m_WorldCacheValid)
    {
        MultiplyMatrices4x4(&father->WorldSlot(), &GetCachedLocalMatrix(), &WorldSlot());
        m_WorldSlotHoldsLocal = 0;
        type = uint8_t(type | father->m_CachedWorldType);
    }
    else
    {
        UpdateWorldMatrixChain();
        return;
    }
    m_CachedWorldType = CombineTransformType(type, this);
    m_WorldCacheValid = 1;
}

// The chain up to the nearest valid cache is rebuilt top-down on a fixed
// stack of 32 slots, each product written straight into the transform's cache;
// a chain deeper than that computes the part above the 31st transform with
// the deep routine.
void Transform::UpdateWorldMatrixChain()
{
    constexpr int kSlots = 32;
    Transform* stack[kSlots];
    int count = 0;
    stack[count++] = this;
    Transform* base = nullptr;
    for (Transform* f = m_Father; f != nullptr; f = f->m_Father)
    {
        if (f->m_WorldCacheValid)
        {
            base = f;
            break;
        }
        if (count == kSlots - 1)
        {
            Matrix4x4f unused;
            uint8_t unusedType;
            f->ComputeWorldMatrixDeep(unused, unusedType);
            base = f;
            break;
        }
        stack[count++] = f;
    }
    for (int i = count - 1; i >= 0; --i)
    {
        Transform* x = stack[i];
        uint8_t type = x->m_LocalType;
        if (base != nullptr)
        {
            MultiplyMatrices4x4(&base->WorldSlot(), &x->GetCachedLocalMatrix(), &x->WorldSlot());
            x->m_WorldSlotHoldsLocal = 0;
            type = uint8_t(type | base->m_CachedWorldType);
        }
        else if (!x->m_WorldSlotHoldsLocal)
        {
            x->GetLocalMatrix(x->WorldSlot());
            x->m_WorldSlotHoldsLocal = 1;
            x->m_HeldJudgedUnder = 0;
        }
        x->m_CachedWorldType = CombineTransformType(type, x);
        x->m_WorldCacheValid = 1;
        base = x;
    }
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    GetWorldMatrixCached(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f inverseLocal;
    inverseLocal.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalType != kNoScaleTransformType)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(Vector3f(InverseScale(m_LocalScale.x), InverseScale(m_LocalScale.y),
                                       InverseScale(m_LocalScale.z)));
        Matrix4x4f product;
        MultiplyMatrices4x4(&inverseScale, &inverseLocal, &product);
        inverseLocal = product;
    }
    if (m_Father == nullptr)
        return inverseLocal;
    Matrix4x4f fatherInverse = m_Father->GetWorldToLocalMatrix();
    Matrix4x4f result;
    MultiplyMatrices4x4(&inverseLocal, &fatherInverse, &result);
    return result;
}

Matrix4x4f Transform::GetWorldTRMatrix() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

uint8_t Transform::GetWorldScaleMatrix(Matrix4x4f& out)
{
    Matrix4x4f world;
    uint8_t type = GetWorldMatrixCached(world);
    if ((type & (kUniformScaleTransformType | kNonUniformScaleTransformType)) == 0)
    {
        out = Matrix4x4f::identity;
        return type;
    }
    Matrix4x4f inverseTR = GetWorldToLocalMatrixNoScale();
    MultiplyMatrices4x4(&inverseTR, &world, &out);
    out.Get(0, 3) = 0.0f;
    out.Get(1, 3) = 0.0f;
    out.Get(2, 3) = 0.0f;
    return type;
}
