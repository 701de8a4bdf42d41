#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "runtime/gi/LightProbes.h"

// Probe cells as a bake would write them, from probe positions and closed
// tetrahedra: each closed cell's weight matrix, the neighbours across shared
// faces, one open cell per hull face (swept along hull rays pointing away
// from the probes' centre) with the coefficients of its sweep equation.
namespace probecells
{
struct D3
{
    double x, y, z;
};
inline D3 Of(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
inline D3 Sub(D3 a, D3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double Dot(D3 a, D3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline D3 Cross(D3 a, D3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline D3 Add(D3 a, D3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Coefficients of det(Q1 - Q0, Q2 - Q0, p - Q0) = 0 with Qi = Pi + t Ri, as
// rows (p coefficients, constant) of the cell's matrix.
inline void SetSweepEquation(Tetrahedron& cell, const std::vector<Vector3f>& positions,
                             const std::vector<Vector3f>& rays)
{
    const D3 p0 = Of(positions[size_t(cell.indices[0])]);
    const D3 e1 = Sub(Of(positions[size_t(cell.indices[1])]), p0);
    const D3 e2 = Sub(Of(positions[size_t(cell.indices[2])]), p0);
    const D3 r0 = Of(rays[size_t(cell.indices[0])]);
    const D3 f1 = Sub(Of(rays[size_t(cell.indices[1])]), r0);
    const D3 f2 = Sub(Of(rays[size_t(cell.indices[2])]), r0);
    const D3 c0 = Cross(e1, e2);
    const D3 c1 = Add(Cross(e1, f2), Cross(f1, e2));
    const D3 c2 = Cross(f1, f2);
    // det = g.C0 + t (g.C1 - R0.C0) + t^2 (g.C2 - R0.C1) - t^3 R0.C2, g = p - P0.
    const double lead = -Dot(r0, c2);
    const bool cubic = std::fabs(lead) > 1e-6;
    const double scale = cubic ? 1.0 / lead : 1.0;
    const D3 rows[3] = {c2, c1, c0};
    const double constants[3] = {-Dot(p0, c2) - Dot(r0, c1), -Dot(p0, c1) - Dot(r0, c0), -Dot(p0, c0)};
    for (int row = 0; row < 3; ++row)
    {
        cell.matrix.Get(row, 0) = float(rows[row].x * scale);
        cell.matrix.Get(row, 1) = float(rows[row].y * scale);
        cell.matrix.Get(row, 2) = float(rows[row].z * scale);
        cell.matrix.Get(row, 3) = float(constants[row] * scale);
    }
    cell.indices[3] = cubic ? -1 : -2;
}

inline LightProbeData Build(const std::vector<Vector3f>& positions,
                            const std::vector<std::array<int, 4>>& closed)
{
    LightProbeData data;
    std::vector<Tetrahedron> cells;
    std::map<std::array<int, 3>, std::pair<int, int>> faces; // sorted corners -> (cell, opposite corner)
    for (const std::array<int, 4>& corners : closed)
    {
        Tetrahedron cell;
        for (int i = 0; i < 4; ++i)
            cell.indices[i] = corners[size_t(i)];
        // The weight matrix: the inverse of the columns Pi - P3.
        const D3 p3 = Of(positions[size_t(corners[3])]);
        const D3 a = Sub(Of(positions[size_t(corners[0])]), p3);
        const D3 b = Sub(Of(positions[size_t(corners[1])]), p3);
        const D3 c = Sub(Of(positions[size_t(corners[2])]), p3);
        const double det = Dot(a, Cross(b, c));
        const D3 rows[3] = {Cross(b, c), Cross(c, a), Cross(a, b)};
        for (int row = 0; row < 3; ++row)
        {
            cell.matrix.Get(row, 0) = float(rows[row].x / det);
            cell.matrix.Get(row, 1) = float(rows[row].y / det);
            cell.matrix.Get(row, 2) = float(rows[row].z / det);
        }
        cells.push_back(cell);
    }
    for (int index = 0; index < int(cells.size()); ++index)
        for (int i = 0; i < 4; ++i)
        {
            std::array<int, 3> key;
            int n = 0;
            for (int j = 0; j < 4; ++j)
                if (j != i)
                    key[size_t(n++)] = cells[size_t(index)].indices[j];
            std::sort(key.begin(), key.end());
            auto found = faces.find(key);
            if (found == faces.end())
            {
                faces[key] = {index, i};
                continue;
            }
            cells[size_t(index)].neighbors[i] = found->second.first;
            cells[size_t(found->second.first)].neighbors[found->second.second] = index;
            faces.erase(found);
        }

    // Hull rays: away from the probes' centre, on the probes of hull faces.
    D3 centre{0, 0, 0};
    for (const Vector3f& p : positions)
        centre = Add(centre, Of(p));
    centre = {centre.x / double(positions.size()), centre.y / double(positions.size()),
              centre.z / double(positions.size())};
    std::vector<Vector3f> rays(positions.size(), Vector3f(0, 0, 0));
    for (const auto& face : faces)
        for (int corner : face.first)
        {
            const D3 out = Sub(Of(positions[size_t(corner)]), centre);
            const double length = std::sqrt(Dot(out, out));
            rays[size_t(corner)] =
                Vector3f(float(out.x / length), float(out.y / length), float(out.z / length));
        }

    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges; // edge -> (open cell, opposite)
    for (const auto& face : faces)
    {
        const auto [inner, opposite] = face.second;
        Tetrahedron open;
        int n = 0;
        for (int j = 0; j < 4; ++j)
            if (j != opposite)
                open.indices[n++] = cells[size_t(inner)].indices[j];
        // The face's normal (P2 - P0) x (P1 - P0) points away from the cell.
        const D3 p0 = Of(positions[size_t(open.indices[0])]);
        const D3 normal = Cross(Sub(Of(positions[size_t(open.indices[2])]), p0),
                                Sub(Of(positions[size_t(open.indices[1])]), p0));
        const D3 inside = Sub(Of(positions[size_t(cells[size_t(inner)].indices[opposite])]), p0);
        if (Dot(inside, normal) > 0)
            std::swap(open.indices[1], open.indices[2]);
        SetSweepEquation(open, positions, rays);
        open.neighbors[3] = inner;
        const int index = int(cells.size());
        cells[size_t(inner)].neighbors[opposite] = index;
        for (int i = 0; i < 3; ++i)
        {
            int a = open.indices[(i + 1) % 3], b = open.indices[(i + 2) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back({index, i});
        }
        cells.push_back(open);
    }
    for (const auto& edge : edges)
        if (edge.second.size() == 2)
        {
            cells[size_t(edge.second[0].first)].neighbors[edge.second[0].second] = edge.second[1].first;
            cells[size_t(edge.second[1].first)].neighbors[edge.second[1].second] = edge.second[0].first;
        }

    data.m_Tetrahedralization.m_Tetrahedra.assign(cells.data(), cells.data() + cells.size());
    data.m_Tetrahedralization.m_HullRays.assign(rays.data(), rays.data() + rays.size());
    data.m_Positions.assign(positions.data(), positions.data() + positions.size());
    return data;
}

// A grid of n x n x n probes one unit apart, each cube split into six
// tetrahedra around its main diagonal.
inline LightProbeData Grid(int n, std::vector<Vector3f>* positionsOut = nullptr)
{
    std::vector<Vector3f> positions;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                positions.push_back(Vector3f(float(x), float(y), float(z)));
    auto at = [n](int x, int y, int z) { return x + n * (y + n * z); };
    std::vector<std::array<int, 4>> closed;
    const int paths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int z = 0; z + 1 < n; ++z)
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x)
                for (const auto& path : paths)
                {
                    int c[3] = {x, y, z};
                    std::array<int, 4> corners;
                    corners[0] = at(c[0], c[1], c[2]);
                    for (int step = 0; step < 3; ++step)
                    {
                        ++c[path[step]];
                        corners[size_t(step + 1)] = at(c[0], c[1], c[2]);
                    }
                    closed.push_back(corners);
                }
    if (positionsOut != nullptr)
        *positionsOut = positions;
    return Build(positions, closed);
}
} // namespace probecells
