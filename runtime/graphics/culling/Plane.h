#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector3f.h"

// A plane as its normal and distance: a point p is on the inner side when
// dot(normal, p) + distance >= 0. Every plane set built here faces inwards;
// the six planes of a projection come as left, right, bottom, top, near, far.
struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};
static_assert(sizeof(Plane) == 16, "a plane is four packed floats");

enum FrustumPlaneIndex : int
{
    kPlaneFrustumLeft = 0,
    kPlaneFrustumRight = 1,
    kPlaneFrustumBottom = 2,
    kPlaneFrustumTop = 3,
    kPlaneFrustumNear = 4,
    kPlaneFrustumFar = 5,
    kPlaneFrustumCount = 6,
};

// Four planes regrouped for four-lane tests: all x, all y, all z, all
// distances. The spare lanes of a set's last block repeat its last plane, so
// they never reject what the real planes accept. 64 bytes.
struct alignas(16) SIMDPlaneBlock
{
    float x[4];
    float y[4];
    float z[4];
    float d[4];
};
static_assert(sizeof(SIMDPlaneBlock) == 64, "four lanes of four floats");

// A sphere as centre and radius.
struct Sphere
{
    Vector3f center;
    float radius = 0.0f;

    constexpr Sphere() = default;
    constexpr Sphere(const Vector3f& c, float r) : center(c), radius(r) {}
};
