/*
 * Builds the vertices of one particle system for one camera. FillGeometrySettings copies camera
 * and emitter state into the job's settings, and CaptureParticleSystem takes a storage reference
 * so the job can outlive the system. The job function then derives matrices, sorts, copies colours
 * and sizes and lets the modules change the copies; after that it writes four vertices per
 * particle or calls the mesh writer. The attribute arrays and the storage share one index, so
 * particles must not be reordered once the copy is made. Each run ends by freeing the job.
 */
#include "runtime/particles/ParticleGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/particles/ParticleModules.h"
#include "runtime/particles/ParticleSorting.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr float kQuarterTurn = 1.5707964f;

// Vectors of length 1e-5 or less become zero instead of being divided by almost nothing.
// Zero-sized quads rely on this: their normals fall back to the facing part alone rather than to
// NaN.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}

// The 3x3 part of m times diag(x, y, z) as a 4x4 without translation.
Matrix4x4f AxesScaled(const Matrix4x4f& m, const Vector3f& scale)
{
    Matrix4x4f out = m;
    out[12] = out[13] = out[14] = 0.0f;
    out.Scale(scale);
    return out;
}

// Only the translation is cleared; any scale in the 3x3 part stays.
Matrix4x4f RotationOnly(const Matrix4x4f& m)
{
    Matrix4x4f out = m;
    out[12] = out[13] = out[14] = 0.0f;
    return out;
}

// The rotation R = Ry Rx Rz of the angles, as a 4x4.
Matrix4x4f EulerMatrix(float x, float y, float z)
{
    Matrix4x4f out;
    QuaternionToMatrix4x4(EulerToQuaternion(Vector3f(x, y, z), kOrderZXY), out);
    return out;
}

// One tile of the texture sheet in UV space: left, bottom, right and top edge.
struct SheetRect
{
    float uL, vB, uR, vT;
};

// Frames run left to right from the top row down, while v grows upward, hence the subtraction from
// 1. On a 4 by 2 sheet frame 5 is column 1, row 1: u 0.25 to 0.5, v 0 to 0.5.
SheetRect FrameRect(const ParticleGeometrySettings& s, int frame)
{
    int column = s.tilesX != 0 ? frame % s.tilesX : frame;
    int row = s.tilesX != 0 ? frame / s.tilesX : 0;
    SheetRect r;
    r.uL = float(column) * s.invTilesX;
    r.vB = 1.0f - s.invTilesY - float(row) * s.invTilesY;
    r.uR = r.uL + s.invTilesX;
    r.vT = r.vB + s.invTilesY;
    return r;
}

// Corners come in the order top left, top right, bottom right, bottom left of the texture.
// WriteQuadIndices joins corners 0 and 2 as the shared diagonal, so every caller must keep this
// order.
void WriteQuad(ParticleQuadVertex* q, const Vector3f corners[4], const Vector3f normals[4], ColorRGBA color,
               const SheetRect& now, const SheetRect& next, float blend)
{
    const float u[4] = {now.uL, now.uR, now.uR, now.uL};
    const float v[4] = {now.vT, now.vT, now.vB, now.vB};
    const float nu[4] = {next.uL, next.uR, next.uR, next.uL};
    const float nv[4] = {next.vT, next.vT, next.vB, next.vB};
    for (int k = 0; k < 4; ++k)
    {
        q[k].position = corners[k];
        q[k].normal = normals[k];
        q[k].color = color;
        q[k].uv = Vector2f(u[k], v[k]);
        q[k].nextUV = Vector4f(nu[k], nv[k], blend, 0.0f);
    }
}

// Corners 2 and 3 lie opposite 0 and 1, so their bend is the negated one. The results are not
// normalized; their length follows from the facing and bend factors of PrepareParticleAttributes.
void Normals(const ParticleGeometrySettings& s, const Vector3f& b0, const Vector3f& b1, Vector3f out[4])
{
    Vector3f n0 = NormalizedOrZero(b0) * s.bend, n1 = NormalizedOrZero(b1) * s.bend;
    out[0] = s.facing + n0;
    out[1] = s.facing + n1;
    out[2] = s.facing - n0;
    out[3] = s.facing - n1;
}
} // namespace

// One block holds all arrays, each with 4 bytes per particle: 100 particles with frames take 1200
// bytes, sizes starting at 400 and frames at 800. The contents stay uninitialized until
// PrepareParticleAttributes. A block already held is not freed here, so call Free before
// allocating again.
void ParticleRenderAttributes::Allocate(uint64_t n, bool withFrames)
{
    count = n;
    if (n == 0)
        return;
    uint64_t arrays = withFrames ? 3 : 2;
    block = TAVRO_MALLOC(kMemTempJobAlloc, size_t(n * 4 * arrays));
    colors = static_cast<ColorRGBA*>(block);
    sizes = reinterpret_cast<float*>(static_cast<uint8_t*>(block) + n * 4);
    frames = withFrames ? reinterpret_cast<float*>(static_cast<uint8_t*>(block) + n * 8) : nullptr;
}

// The cleared pointers make a second call, or a call without an allocation, harmless.
void ParticleRenderAttributes::Free()
{
    if (block != nullptr)
        TAVRO_FREE(kMemTempJobAlloc, block);
    block = nullptr;
    colors = nullptr;
    sizes = nullptr;
    frames = nullptr;
}

// The modules are borrowed by pointer, not copied, and have no count of their own: the storage's
// reference count keeps them alive too. Each capture needs exactly one ReleaseParticleGeometryJob.
void CaptureParticleSystem(ParticleGeometryJob& job, ParticleSystem& system)
{
    job.storage = &system.GetParticles();
    job.storage->AddReference();
    job.modules.color = &system.GetColorModule();
    job.modules.colorBySpeed = &system.GetColorBySpeedModule();
    job.modules.initial = &system.GetInitialModule();
    job.modules.rotation = &system.GetRotationModule();
    job.modules.rotationBySpeed = &system.GetRotationBySpeedModule();
    job.modules.size = &system.GetSizeModule();
    job.modules.sizeBySpeed = &system.GetSizeBySpeedModule();
    job.modules.uv = &system.GetUVModule();
}

// The job must come from new, and the pointer is dead on return. A job without storage, such as an
// index-only one, skips the reference part.
void ReleaseParticleGeometryJob(ParticleGeometryJob* job)
{
    ReleaseMeshParticleLayout(job->layout);
    // True means this was the last reference, so nobody else can still be reading the modules.
    if (job->storage != nullptr && job->storage->ReleaseReference())
    {
        // The system went while the job ran: the job frees what it shared.
        delete job->modules.color;
        delete job->modules.colorBySpeed;
        delete job->modules.initial;
        delete job->modules.rotation;
        delete job->modules.rotationBySpeed;
        delete job->modules.size;
        delete job->modules.sizeBySpeed;
        delete job->modules.uv;
        delete job->storage;
    }
    job->storage = nullptr;
    job->attributes.Free();
    delete job;
}

void FillGeometrySettings(const ParticleRendererSettings& renderer, ParticleSystem& system,
                          const ParticleCameraView& camera, ParticleGeometrySettings& out)
{
    if (renderer.renderMode == kParticleMesh)
        EnsureChannels(system);
    ParticleUpdateState& state = system.GetState();
    // The matrix and the particle scale used below are read from this state, so it is refreshed
    // first.
    system.UpdateTransformState(state);
    // The size limits are linear in view depth z: limit = f * z + c. An orthographic camera uses
    // only the constant part and a perspective one only the slope, so the vertex loops need no
    // branch on the projection.
    out.fMin = out.fMax = out.cMin = out.cMax = 0.0f;
    float x = camera.viewWidth;
    if (camera.orthographic)
    {
        out.cMin = renderer.minParticleSize * x;
        out.cMax = renderer.maxParticleSize * x;
    }
    else
    {
        // viewWidth is measured at the far plane, so dividing by its distance gives the width per
        // unit of depth; the sign is negative because z is negative in front of the camera. With
        // width 100, far 1000 and a maximum of 0.5, fMax is -0.05, and at z = -20 a particle may
        // be 1 unit wide. A far plane of 0 counts as 1 to avoid the division by zero.
        float far = camera.farClip != 0.0f ? camera.farClip : 1.0f;
        out.fMin = renderer.minParticleSize * -x / far;
        out.fMax = renderer.maxParticleSize * -x / far;
    }
    out.worldToCamera = camera.worldToCamera;
    if (system.GetSettings().moveWithTransform)
        out.particleToWorld = state.localToWorld;
    else
        out.particleToWorld.SetIdentity();
    Transform* transform = system.GetEmitterTransform();
    Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
    QuaternionToMatrix4x4(rotation, out.emitterRotation);
    out.cameraVelocity = camera.velocity;
    out.particleScale = state.particleScale;
    int tilesX = 1, tilesY = 1;
    system.GetUVTiles(tilesX, tilesY);
    // At least one tile each way keeps the reciprocals and the frame count in
    // PrepareParticleAttributes finite and non-zero.
    out.tilesX = std::max(tilesX, 1);
    out.tilesY = std::max(tilesY, 1);
}

namespace
{
// Tells whether one rotation matrix can serve all particles. The settings are tested before the
// particles because that is cheap; a start rotation that is not a plain constant answers false
// even if the values happen to agree. False only costs speed, as the vertex code can turn each
// particle by itself. An empty storage gives true, so callers must check the count before reading
// particle 0.
bool RotationIsUniform(const ParticleGeometryJob& job)
{
    const InitialModule* initial = job.modules.initial;
    if (initial != nullptr && initial->enabled)
    {
        if (initial->startRotation.minMaxState != MinMaxCurve::kScalar)
            return false;
        if (initial->rotation3D && (initial->startRotationX.minMaxState != MinMaxCurve::kScalar ||
                                    initial->startRotationY.minMaxState != MinMaxCurve::kScalar))
            return false;
    }
    if ((job.modules.rotation != nullptr && job.modules.rotation->enabled) ||
        (job.modules.rotationBySpeed != nullptr && job.modules.rotationBySpeed->enabled))
        return false;
    const ParticleStorage& p = *job.storage;
    for (uint64_t i = 1; i < p.GetCount(); ++i)
    {
        if (p.rotation[i] != p.rotation[0])
            return false;
        if (p.keeps3DRotation && (p.rotationX[i] != p.rotationX[0] || p.rotationY[i] != p.rotationY[0]))
            return false;
    }
    return true;
}
} // namespace

// Runs once per job: the camera velocity is converted in place, and a second run would convert it
// again.
void PrepareParticleAttributes(ParticleGeometryJob& job)
{
    ParticleGeometrySettings& s = job.settings;
    ParticleStorage& particles = *job.storage;
    const ParticleRendererSettings& r = job.renderer;
    s.particleToCamera = s.worldToCamera;
    s.particleToCamera *= s.particleToWorld;
    // A matrix without an inverse is replaced by identity, so the later steps still have defined
    // values.
    if (!InvertMatrixAffine(s.worldToCamera, s.cameraToWorld))
        s.cameraToWorld.SetIdentity();
    s.cameraVelocity = s.worldToCamera.MultiplyVector3(s.cameraVelocity);
    // Sorting comes before the copies below, so that attribute i and particle i stay the same
    // particle.
    if (r.sortMode != kParticleSortNone && particles.GetCount() > 1)
    {
        Matrix4x4f inverse;
        if (!InvertMatrixAffine(s.particleToCamera, inverse))
            inverse.SetIdentity();
        SortParticles(s.particleToCamera, inverse, particles, r.sortMode);
    }
    // The arrays were sized separately from the storage, so the smaller count bounds every access.
    uint64_t n = std::min<uint64_t>(particles.GetCount(), job.attributes.count);
    ParticleRenderAttributes& a = job.attributes;
    for (uint64_t i = 0; i < n; ++i)
    {
        a.colors[i] = particles.color[i];
        a.sizes[i] = particles.size[i];
    }
    // The modules work on top of the base values and in this order: over lifetime first, then by
    // speed, which sees the result of the first.
    const ParticleRenderModules& m = job.modules;
    if (m.color != nullptr && m.color->enabled)
        m.color->Apply(particles, a.colors, 0, n);
    if (m.colorBySpeed != nullptr && m.colorBySpeed->enabled)
        m.colorBySpeed->Apply(particles, a.colors, 0, n);
    if (m.size != nullptr && m.size->enabled)
        m.size->Update(particles, a.sizes, 0, n);
    if (m.sizeBySpeed != nullptr && m.sizeBySpeed->enabled)
        m.sizeBySpeed->Update(particles, a.sizes, 0, n);
    if (a.frames != nullptr)
    {
        if (m.uv != nullptr && m.uv->enabled)
            m.uv->Update(particles, a.frames, 0, n);
        else
            std::fill(a.frames, a.frames + n, 0.0f);
    }
    s.frameCount = s.tilesX * s.tilesY;
    s.invTilesX = 1.0f / float(s.tilesX);
    s.invTilesY = 1.0f / float(s.tilesY);
    s.sheetEnabled = a.frames != nullptr;

    // The default pair spans the world's ground plane, as horizontal billboards need.
    Vector3f right0(-1, 0, 0), up0(0, 0, 1);
    if (r.renderMode == kParticleVerticalBillboard)
    {
        up0 = Vector3f(0, 1, 0);
        Vector3f forward = s.worldToCamera.MultiplyVector3(Vector3f(0, 0, 1));
        Vector3f cross = Cross(Vector3f(0, 1, 0), forward);
        // Parallel vectors have no cross product to normalize; a zero right vector then flattens
        // the quads to lines.
        right0 = Magnitude(cross) > 1e-5f ? Normalize(cross) : Vector3f::zero;
    }
    // Both are kept in camera space, because the vertex code multiplies them by the camera axes to
    // return to world space.
    s.right = s.worldToCamera.MultiplyVector3(right0);
    s.up = s.worldToCamera.MultiplyVector3(up0);
    // normalDirection shares the normal between facing (sine) and the outward bend (cosine). At 1
    // the bend is practically 0 and all four normals face the same way; at 0 only the bend is left
    // and each corner's normal points away from the centre.
    float angle = r.normalDirection * kQuarterTurn;
    s.bend = std::cos(angle) * (r.renderMode == kParticleBillboard ? 0.70710677f : 1.0f);
    Vector3f facing;
    if (r.renderMode == kParticleHorizontalBillboard || r.renderMode == kParticleVerticalBillboard)
        facing = NormalizedOrZero(Cross(s.right, s.up));
    else
        facing = s.cameraToWorld.MultiplyVector3(Vector3f(0, 0, 1));
    s.facing = facing * std::sin(angle);
    s.uniformRotation = RotationIsUniform(job);
}

// Needs the derived settings and attributes of PrepareParticleAttributes, and room in out for four
// vertices per particle.
void GenerateBillboardVertices(const ParticleGeometrySettings& s, const ParticleRendererSettings& r,
                               const ParticleStorage& particles, const ParticleRenderAttributes& a,
                               ParticleQuadVertex* out)
{
    const uint64_t n = std::min<uint64_t>(particles.GetCount(), a.count);
    const Vector3f scale(s.particleScale.x, s.particleScale.z, s.particleScale.y);
    // Alignment to world or emitter axes applies to plain billboards only; the other modes keep
    // the camera axes.
    const Matrix4x4f cameraAxes = RotationOnly(s.cameraToWorld);
    Matrix4x4f axes = cameraAxes;
    if (r.renderMode == kParticleBillboard && r.renderAlignment == kParticleAlignWorldAxes)
        axes.SetIdentity();
    else if (r.renderMode == kParticleBillboard && r.renderAlignment == kParticleAlignEmitterAxes)
        axes = RotationOnly(s.emitterRotation);
    const Matrix4x4f m = AxesScaled(axes, scale);
    // The test is on the squared length, so a pivot shorter than about 0.003 counts as none.
    const bool pivoted = SqrMagnitude(r.pivot) > 1e-5f;
    const bool threeD = particles.keeps3DRotation;
    Matrix4x4f uniform = m;
    // The count check matters because an empty storage also reports a uniform rotation. The angles
    // are negated, so positive rotations turn clockwise in the quad's own plane.
    if (s.uniformRotation && n > 0)
    {
        uniform *= threeD
                       ? EulerMatrix(-particles.rotationX[0], -particles.rotationY[0], -particles.rotation[0])
                       : EulerMatrix(0, 0, -particles.rotation[0]);
    }
    // Only the depth is needed in camera space, so one matrix row is enough instead of a full
    // transform.
    const Vector3f depthRow(s.particleToCamera.Get(2, 0), s.particleToCamera.Get(2, 1),
                            s.particleToCamera.Get(2, 2));
    const float depthOffset = s.particleToCamera.Get(2, 3);
    if (r.renderMode == kParticleBillboard && s.uniformRotation && !pivoted && !s.sheetEnabled)
    {
        // The common case: one turn for all, so the corner directions and
        // their normals are the same for every particle of non-zero size.
        const Vector3f u0 = uniform.MultiplyVector3(Vector3f(-1, 1, 0));
        const Vector3f u1 = uniform.MultiplyVector3(Vector3f(1, 1, 0));
        // The shared normals assume a quad with some extent. A collapsed one gets the facing
        // vector alone, the same result the general loop reaches through NormalizedOrZero.
        Vector3f normals[4], flat[4] = {s.facing, s.facing, s.facing, s.facing};
        Normals(s, u0, u1, normals);
        const SheetRect whole{0, 0, 1, 1};
        for (uint64_t i = 0; i < n; ++i)
        {
            const Vector3f& p = particles.position[i];
            const Vector3f c = s.particleToWorld.MultiplyPoint3(p);
            const float z = Dot(depthRow, p) + depthOffset;
            // h is half the clamped size. With limits 0.1 and 1, a size of 3 gives 1.5 from the
            // lower test, then 0.5 from the upper one. A negative lower limit, from a positive z
            // with a non-zero minimum, collapses the quad to a point; a negative upper limit is
            // ignored.
            float lo = s.fMin * z + s.cMin, hi = s.fMax * z + s.cMax;
            float h = lo >= 0.0f ? std::max(lo, a.sizes[i]) * 0.5f : 0.0f;
            if (hi >= 0.0f && hi * 0.5f < h)
                h = hi * 0.5f;
            const Vector3f off0 = u0 * h, off1 = u1 * h;
            const Vector3f corners[4] = {c + off0, c + off1, c - off0, c - off1};
            WriteQuad(out + i * 4, corners, h > 0.0f ? normals : flat, a.colors[i], whole, whole, 0.0f);
        }
        return;
    }
    for (uint64_t i = 0; i < n; ++i)
    {
        const Vector3f& p = particles.position[i];
        const float size = a.sizes[i];
        const Vector3f c = s.particleToWorld.MultiplyPoint3(p);
        const float z = Dot(depthRow, p) + depthOffset;
        float lo = s.fMin * z + s.cMin, hi = s.fMax * z + s.cMax;
        float h = lo >= 0.0f ? std::max(lo, size) * 0.5f : 0.0f;
        if (hi >= 0.0f && hi * 0.5f < h)
            h = hi * 0.5f;

        SheetRect now{0, 0, 1, 1}, next{0, 0, 1, 1};
        float blend = 0.0f;
        if (s.sheetEnabled)
        {
            // The attribute is a fraction of the whole sheet: 0.3 of 8 frames is 2.4, so frame 2
            // is shown, blended by 0.4 towards frame 3.
            float frames = a.frames[i] * float(s.frameCount);
            int f = int(frames);
            blend = frames - float(f);
            now = FrameRect(s, f);
            // The frame after the last is the first again.
            next = FrameRect(s, s.frameCount > 0 ? (f + 1) % s.frameCount : 0);
        }
        Vector3f corners[4], normals[4];
        const float theta = particles.rotation[i];
        switch (r.renderMode)
        {
        case kParticleStretched:
        {
            // The trail is built in camera space, where the eye is the origin, so positions can
            // double as view directions.
            Vector3f pc = s.worldToCamera.MultiplyPoint3(c);
            Vector3f velocity = particles.velocity[i] + particles.animatedVelocity[i];
            Vector3f vc =
                s.particleToCamera.MultiplyVector3(velocity) - s.cameraVelocity * r.cameraVelocityScale;
            float squared = SqrMagnitude(vc);
            // A particle practically at rest has no direction; zero here drops the length and
            // pivot terms instead of dividing by zero.
            float invL = squared <= 1e-5f ? 0.0f : 1.0f / std::sqrt(squared);
            if (pivoted)
                pc += vc * (invL * r.pivot.y * size);
            // The tail lies behind the head by a part that grows with speed and a part that grows
            // with size. At speed 3, velocityScale 0.1, lengthScale 2 and size 0.5 that is 0.3 + 1
            // = 1.3 units.
            Vector3f q = pc - vc * (r.velocityScale + r.lengthScale * size * invL);
            // The cross product is perpendicular to both the trail and the line of sight, which
            // turns the flat side to the viewer. Motion straight along the line of sight gives
            // zero, and the quad then has no width.
            Vector3f side = Cross(q, pc);
            side.z = 0.0f;
            Vector3f w = NormalizedOrZero(side) * h;
            Vector3f head = s.cameraToWorld.MultiplyPoint3(pc), tail = s.cameraToWorld.MultiplyPoint3(q);
            if (pivoted)
            {
                Vector3f shift = cameraAxes.MultiplyVector3(NormalizedOrZero(side) * (r.pivot.x * size));
                head += shift;
                tail += shift;
            }
            Vector3f off = m.MultiplyVector3(w);
            // The texture's left edge lies at the head and its right edge at the tail.
            corners[0] = head + off;
            corners[1] = tail + off;
            corners[2] = tail - off;
            corners[3] = head - off;
            // The same offset is passed twice, so normals bend across the width only, not along
            // the trail.
            Normals(s, off, off, normals);
            break;
        }
        case kParticleHorizontalBillboard:
        case kParticleVerticalBillboard:
        {
            // The extra eighth of a turn points the offsets at the corners rather than the edges.
            // They are half diagonals of length h before scaling.
            float phi = theta + 0.7853981f;
            float cs = std::cos(phi), sn = std::sin(phi);
            Vector3f off0 = m.MultiplyVector3((s.right * cs + s.up * sn) * h);
            Vector3f off1 = m.MultiplyVector3((s.up * cs - s.right * sn) * h);
            Vector3f centre = c;
            // This shift ignores theta: here the pivot does not turn with the particle, unlike in
            // the default case.
            if (pivoted)
                centre += m.MultiplyVector3(s.right * (-r.pivot.x * size) + s.up * (r.pivot.y * size) +
                                            NormalizedOrZero(Cross(s.right, s.up)) * (r.pivot.z * size));
            corners[0] = centre + off0;
            corners[1] = centre + off1;
            corners[2] = centre - off0;
            corners[3] = centre - off1;
            Normals(s, off0, off1, normals);
            break;
        }
        default:
        {
            Matrix4x4f turn = m;
            // folded means that turn already contains the rotation. The flat per-particle case
            // leaves it out, because sine and cosine alone are cheaper than another matrix.
            bool folded = s.uniformRotation || threeD;
            if (s.uniformRotation)
                turn = uniform;
            else if (threeD)
                turn *= EulerMatrix(-particles.rotationX[i], -particles.rotationY[i], -theta);
            if (pivoted)
            {
                // The pivot offset has to turn along with the corners, so the flat rotation goes
                // into the matrix after all.
                if (!folded)
                    turn *= EulerMatrix(0, 0, -theta);
                Vector3f o(r.pivot.x * size, r.pivot.y * size, r.pivot.z * size);
                Vector3f k0 = turn.MultiplyVector3(o + Vector3f(-h, h, 0));
                Vector3f k1 = turn.MultiplyVector3(o + Vector3f(h, h, 0));
                Vector3f k2 = turn.MultiplyVector3(o + Vector3f(h, -h, 0));
                Vector3f k3 = turn.MultiplyVector3(o + Vector3f(-h, -h, 0));
                corners[0] = c + k0;
                corners[1] = c + k1;
                corners[2] = c + k2;
                corners[3] = c + k3;
                Normals(s, k0, k1, normals);
                break;
            }
            Vector3f off0, off1;
            if (folded)
            {
                off0 = turn.MultiplyVector3(Vector3f(-h, h, 0));
                off1 = turn.MultiplyVector3(Vector3f(h, h, 0));
            }
            else
            {
                // This is the clockwise turn by theta written out. At 0 the offsets are (-h, h)
                // and (h, h); at a quarter turn they are (h, h) and (h, -h), so the top left
                // corner has moved to the top right.
                float sa = h * std::sin(theta), cb = h * std::cos(theta);
                off0 = m.MultiplyVector3(Vector3f(sa - cb, sa + cb, 0));
                off1 = m.MultiplyVector3(Vector3f(sa + cb, cb - sa, 0));
            }
            corners[0] = c + off0;
            corners[1] = c + off1;
            corners[2] = c - off0;
            corners[3] = c - off1;
            Normals(s, off0, off1, normals);
            break;
        }
        }
        WriteQuad(out + i * 4, corners, normals, a.colors[i], now, next, blend);
    }
}

// Four vertices serve six indices, so the limit is two thirds of the count, rounded down to whole
// quads: 36 indices give 24 vertices and 6 quads, while 10 give one quad and leave the last 4
// entries untouched. The 16-bit values hold for up to kMaxQuadsPerRange quads, whose last vertex
// is 65535.
void WriteQuadIndices(uint16_t* out, uint32_t indexCount)
{
    uint32_t limit = (indexCount * 2 / 3) / 4 * 4;
    for (uint32_t q = 0; 4 * q < limit; ++q)
    {
        uint16_t b = uint16_t(4 * q);
        uint16_t* i = out + 6 * q;
        i[0] = b;
        i[1] = uint16_t(b + 1);
        i[2] = uint16_t(b + 2);
        i[3] = b;
        i[4] = uint16_t(b + 2);
        i[5] = uint16_t(b + 3);
    }
}

// The job is released on every path, even when there was nothing to write, so the caller must not
// touch it afterwards.
void RunParticleGeometryJob(void* output)
{
    ParticleGeometryJob* job = static_cast<ParticleGeometryJob*>(output);
    if (job->output.vertices != nullptr && job->storage != nullptr)
    {
        PrepareParticleAttributes(*job);
        // The layout's mesh count decides here, not the render mode. Both writers depend on the
        // preparation above.
        if (job->layout.meshCount == 0)
            GenerateBillboardVertices(job->settings, job->renderer, *job->storage, job->attributes,
                                      static_cast<ParticleQuadVertex*>(job->output.vertices));
        else
            WriteMeshParticles(*job);
    }
    else if (job->indexOnly && job->output.indices != nullptr)
        WriteQuadIndices(job->output.indices, job->output.indexSizeOrCount);
    ReleaseParticleGeometryJob(job);
}
