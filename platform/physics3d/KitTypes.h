#pragma once

#include <cstdint>

// Plain value types of the physics kit. The kit knows nothing of the engine:
// positions, rotations and poses are its own small structs, laid out as three
// or four floats so that a caller can copy its own vector types in and out.
namespace physkit
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
};

// Unit quaternion (x, y, z, w).
struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
};

// A rigid placement: rotation, then translation (28 bytes).
struct Pose
{
    Quat q;
    Vec3 p;
};

// The four words every shape carries for the simulation filter and for queries.
struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

// Geometry kinds; the numbers are the kit's geometry enumeration.
enum GeometryType : int
{
    kGeometrySphere = 0,
    kGeometryPlane = 1,
    kGeometryCapsule = 2,
    kGeometryBox = 3,
    kGeometryConvexMesh = 4,
    kGeometryTriangleMesh = 5,
    kGeometryHeightField = 6,
};

class ConvexMesh;
class HeightField;
class TriangleMesh;

// A shape's geometry. A capsule lies along its own X axis; meshes take a
// scale (no scale rotation).
struct Geometry
{
    GeometryType type = kGeometrySphere;
    float radius = 0.5f;     // sphere, capsule
    float halfHeight = 0.5f; // capsule: half the length of its cylinder
    Vec3 halfExtents;        // box
    Vec3 meshScale{1, 1, 1}; // convex and triangle mesh
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;
    // Height field: sample (row, column) lies at (row x rowScale, height x
    // heightScale, column x columnScale) of the shape. Static actors only.
    HeightField* heightField = nullptr;
    float heightScale = 1, rowScale = 1, columnScale = 1;

    static Geometry Sphere(float r)
    {
        Geometry g;
        g.type = kGeometrySphere;
        g.radius = r;
        return g;
    }
    static Geometry Box(Vec3 half)
    {
        Geometry g;
        g.type = kGeometryBox;
        g.halfExtents = half;
        return g;
    }
    static Geometry HeightFieldOf(HeightField* field, float heightScale, float rowScale, float columnScale)
    {
        Geometry g;
        g.type = kGeometryHeightField;
        g.heightField = field;
        g.heightScale = heightScale;
        g.rowScale = rowScale;
        g.columnScale = columnScale;
        return g;
    }
    static Geometry Capsule(float r, float half)
    {
        Geometry g;
        g.type = kGeometryCapsule;
        g.radius = r;
        g.halfHeight = half;
        return g;
    }
};

// Shape flags.
enum ShapeFlags : uint32_t
{
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
    kShapeVisualization = 8,
};

// Filter attributes handed to the filter function beside the filter words.
enum FilterAttributes : uint32_t
{
    kFilterAttributeKinematic = 0x1,
    kFilterAttributeStatic = 0x2,
    kFilterAttributeDynamic = 0x4,
    kFilterAttributeTrigger = 0x20,
};

// What the filter function answers.
enum FilterFlags : uint16_t
{
    kFilterDefault = 0,
    kFilterKill = 1,
    kFilterSuppress = 2,
};

// Pair flags the filter function asks for.
enum PairFlags : uint16_t
{
    kPairSolveContact = 0x1,
    kPairModifyContacts = 0x2,
    kPairNotifyTouchFound = 0x4,
    kPairNotifyTouchPersists = 0x8,
    kPairNotifyTouchLost = 0x10,
    kPairNotifyContactPoints = 0x200,
    kPairDetectDiscreteContact = 0x400,
    kPairDetectCCDContact = 0x800,
};

// The filter function of a scene: both shapes' attributes and simulation filter
// words; writes the pair flags unless it suppresses the pair.
using FilterShader = uint16_t (*)(uint32_t attributes0, const FilterData& data0, uint32_t attributes1,
                                  const FilterData& data1, uint16_t& pairFlags);

// Error codes of the error callback.
enum ErrorCode : int
{
    kErrorDebugInfo = 1,
    kErrorDebugWarning = 2,
    kErrorInvalidParameter = 4,
    kErrorInvalidOperation = 8,
    kErrorOutOfMemory = 16,
    kErrorInternal = 32,
    kErrorAbort = 64,
    kErrorPerfWarning = 128,
};

// Combine modes of materials, in rising priority: of two materials the one
// with the higher mode decides.
enum CombineMode : int
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

// Force modes of AddForce.
enum ForceMode : int
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};
} // namespace physkit
