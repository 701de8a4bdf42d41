/*
 * Builds a cube and two closed shapes, a sphere and a pyramid, as vertex, normal and index lists
 * and hands them to the caller's mesh. The cube's tables already give the right winding. The
 * sphere and the pyramid pass through a shared helper that turns each triangle outward from a
 * point inside the shape. Sizes are fixed: a cube with edge 1, a sphere mesh that encloses the
 * unit sphere, and a pyramid from the origin to z = 1.
 */
#include "tools/databuilder/BuiltinMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "runtime/foundation/math/Vector3f.h"
#include "runtime/graphics/mesh/Mesh.h"

namespace databuilder
{
// Each face has four vertices of its own, 24 in all, because a corner shared by three faces could
// hold only one normal and the edges would shade as if rounded.
void BuildCube(Mesh& mesh)
{
    struct Face
    {
        // u and v span the face. The corner order below relies on this sign; a face that broke it
        // would wind the other way.
        Vector3f normal, u, v; // u x v = -normal
    };
    const Face faces[] = {
        {Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(-1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
    };
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> triangles;
    for (const Face& face : faces)
    {
        const uint32_t first = uint32_t(positions.size());
        const Vector3f centre = face.normal * 0.5f, u = face.u * 0.5f, v = face.v * 0.5f;
        // For the first face this gives (-0.5, -0.5), (-0.5, 0.5), (0.5, 0.5), (0.5, -0.5) in x
        // and y, all at z = -0.5.
        for (const Vector3f& corner : {centre - u - v, centre - u + v, centre + u + v, centre + u - v})
        {
            positions.push_back(corner);
            normals.push_back(face.normal);
        }
        // Two triangles share the diagonal from corner 0 to corner 2; `first` moves the indices on
        // to this face's vertices.
        for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
            triangles.push_back(first + corner);
    }
    mesh.SetName("Cube");
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    mesh.RecalculateBounds();
}

namespace
{
// A closed convex mesh of its triangles as they come, each turned so that its
// front winds clockwise seen from outside (`inside` is a point within it),
// with one normal per vertex.
void SetClosedMesh(Mesh& mesh, const char* name, const std::vector<Vector3f>& positions,
                   const std::vector<Vector3f>& normals, std::vector<uint32_t> triangles,
                   const Vector3f& inside = Vector3f(0, 0, 0))
{
    // The cross product must point the same way as the line from `inside` to the triangle's
    // centre. When it does not, swapping two indices reverses the winding. The test needs a convex
    // shape with `inside` strictly within it: a face whose plane passes through that point gives
    // about 0 and is not turned.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vector3f& a = positions[triangles[i]];
        const Vector3f& b = positions[triangles[i + 1]];
        const Vector3f& c = positions[triangles[i + 2]];
        if (Dot(Cross(b - a, c - a), (a + b + c) / 3.0f - inside) < 0.0f)
            std::swap(triangles[i + 1], triangles[i + 2]);
    }
    mesh.SetName(name);
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    mesh.SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    mesh.RecalculateBounds();
}
} // namespace

// Starts from an icosahedron and splits each triangle into four per level: 20 triangles and 12
// corners, then 80 and 42, then 320 and 162. The work is done in double and turned to float only
// at the end.
void BuildLightSphere(Mesh& mesh, const char* name, int subdivisions)
{
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<std::array<double, 3>> corners = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                                  {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                                  {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    auto normalize = [](std::array<double, 3> p)
    {
        const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        return std::array<double, 3>{p[0] / length, p[1] / length, p[2] / length};
    };
    for (auto& corner : corners)
        corner = normalize(corner);
    std::vector<uint32_t> triangles = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                       4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                       6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int level = 0; level < subdivisions; ++level)
    {
        // Maps an edge to the index of its midpoint, so the two triangles on that edge share one
        // vertex. A new map per level is enough, since the split edges do not occur again.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b)
        {
            // The smaller index goes first, as neighbouring triangles may walk the same edge in
            // opposite directions.
            const auto key = std::minmax(a, b);
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            // Pushed back out to the unit sphere; a plain midpoint would lie inside it and the
            // mesh would keep the icosahedron's flat faces.
            corners.push_back(normalize({corners[a][0] + corners[b][0], corners[a][1] + corners[b][1],
                                         corners[a][2] + corners[b][2]}));
            const uint32_t index = uint32_t(corners.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<uint32_t> finer;
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the one in the middle, all wound like the triangle they
            // replace.
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        triangles.swap(finer);
    }
    // The nearest face plane of the unit-radius mesh sets the radius.
    double nearest = 1.0;
    for (size_t i = 0; i < triangles.size(); i += 3)
    {
        const auto &a = corners[triangles[i]], &b = corners[triangles[i + 1]], &c = corners[triangles[i + 2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                     v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // |n . a| / |n| is the distance from the origin to the face's plane. With no subdivision
        // it is about 0.795, so the radius below becomes about 1.258.
        nearest = std::min(nearest, std::fabs(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]) / length);
    }
    // A hair over, so that float rounding never leaves a face inside.
    const double radius = 1.0 / nearest * (1.0 + 1e-5);
    std::vector<Vector3f> positions, normals;
    for (const auto& corner : corners)
    {
        // The normal is the unit direction, taken before scaling; only the position gets the
        // radius.
        normals.emplace_back(float(corner[0]), float(corner[1]), float(corner[2]));
        positions.emplace_back(float(corner[0] * radius), float(corner[1] * radius),
                               float(corner[2] * radius));
    }
    SetClosedMesh(mesh, name, positions, normals, std::move(triangles));
}

void BuildLightPyramid(Mesh& mesh)
{
    // The apex lies at the origin, the helper's default inner point. All four side planes pass
    // through it, so the winding test needs this other point, halfway to the base.
    const Vector3f apex(0, 0, 0), inside(0, 0, 0.5f);
    const Vector3f base[4] = {Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> triangles;
    for (int side = 0; side < 4; ++side)
    {
        const Vector3f& b = base[side];
        const Vector3f& c = base[(side + 1) % 4];
        Vector3f normal = Normalize(Cross(b - apex, c - apex));
        // For side 0 the cross product points along (0, 1, 1), into the pyramid, and is flipped to
        // (0, -1, -1) before its length of 1. The indices are left as they are here; SetClosedMesh
        // turns them.
        if (Dot(normal, (apex + b + c) / 3.0f - inside) < 0.0f)
            normal = -normal;
        // The apex is stored once per side, so that each side keeps its own flat normal; with the
        // base this makes 16 vertices.
        const uint32_t first = uint32_t(positions.size());
        for (const Vector3f& corner : {apex, b, c})
        {
            positions.push_back(corner);
            normals.push_back(normal);
        }
        triangles.insert(triangles.end(), {first, first + 1, first + 2});
    }
    const uint32_t first = uint32_t(positions.size());
    for (const Vector3f& corner : base)
    {
        positions.push_back(corner);
        normals.push_back(Vector3f(0, 0, 1));
    }
    triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    SetClosedMesh(mesh, "pyramid", positions, normals, std::move(triangles), inside);
}
} // namespace databuilder
