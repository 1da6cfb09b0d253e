#include "Engine/Render/Primitives.h"

#include "Engine/Render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace Engine::Primitives
{
namespace
{

constexpr float TWO_PI = 6.28318531f;

// Collects triangles; flat faces get their own vertices, smooth ones share.
struct Builder
{
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;

    uint32_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv = Vector2(0.0f))
    {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<uint32_t>(positions.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    // A flat polygon, fanned from its first corner; corners counter-clockwise seen from outside.
    void FlatPolygon(std::initializer_list<Vector3> corners)
    {
        const std::vector<Vector3> c(corners);
        const Vector3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
        const uint32_t first = static_cast<uint32_t>(positions.size());
        for (const Vector3& p : c)
            Vertex(p, n);
        for (uint32_t i = 1; i + 1 < c.size(); ++i)
            Triangle(first, first + i, first + i + 1);
    }
    std::shared_ptr<Mesh> Finish(const char* name)
    {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->SetPositions(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetUVs(std::move(uvs));
        mesh->SetIndices(std::move(indices));
        return mesh;
    }
};

} // namespace

std::shared_ptr<Mesh> Box(const Vector3& size)
{
    const Vector3 h = size * 0.5f;
    Builder b;
    b.FlatPolygon({{h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}});     // +x
    b.FlatPolygon({{-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}}); // -x
    b.FlatPolygon({{-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}});     // +y
    b.FlatPolygon({{-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}}); // -y
    b.FlatPolygon({{h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}});     // +z
    b.FlatPolygon({{-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}}); // -z
    return b.Finish("Box");
}

std::shared_ptr<Mesh> Sphere(float radius, int subdivisions)
{
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3& p : v)
        p = glm::normalize(p);
    std::vector<std::array<uint32_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int s = 0; s < std::clamp(subdivisions, 0, 6); ++s)
    {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b)
        {
            const auto key = std::minmax(a, b);
            if (auto it = middles.find(key); it != middles.end())
                return it->second;
            v.push_back(glm::normalize(v[a] + v[b]));
            return middles[key] = static_cast<uint32_t>(v.size() - 1);
        };
        std::vector<std::array<uint32_t, 3>> next;
        for (const auto& f : faces)
        {
            const uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            next.insert(next.end(), {{f[0], ab, ca}, {f[1], bc, ab}, {f[2], ca, bc}, {ab, bc, ca}});
        }
        faces = std::move(next);
    }
    Builder b;
    for (const Vector3& n : v)
        b.Vertex(n * radius, n, {0.5f + std::atan2(n.z, n.x) / TWO_PI, 0.5f - std::asin(n.y) / 3.14159265f});
    for (const auto& f : faces)
        b.Triangle(f[0], f[1], f[2]);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments)
{
    segments = std::max(segments, 3);
    const auto n = static_cast<uint32_t>(segments);
    const float h = height * 0.5f;
    Builder b;
    // Neighbouring faces share their vertices where their normals agree: the smooth side's
    // rings, and each flat cap's rim (a convex polygon, fanned from its first corner). Software
    // GL shades every vertex it is given, so fewer of them draw the same picture faster.
    std::vector<Vector3> around(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float a = TWO_PI * static_cast<float>(i) / static_cast<float>(segments);
        around[i] = Vector3(std::cos(a), 0, std::sin(a));
    }
    const uint32_t side = static_cast<uint32_t>(b.positions.size());
    for (const Vector3& d : around)
    {
        b.Vertex(d * radius + Vector3(0, -h, 0), d);
        b.Vertex(d * radius + Vector3(0, h, 0), d);
    }
    const uint32_t top = static_cast<uint32_t>(b.positions.size());
    for (const Vector3& d : around)
        b.Vertex(d * radius + Vector3(0, h, 0), Vectors::Up);
    const uint32_t bottom = static_cast<uint32_t>(b.positions.size());
    for (const Vector3& d : around)
        b.Vertex(d * radius + Vector3(0, -h, 0), Vectors::Down);
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t j = (i + 1) % n;
        const uint32_t s0 = side + 2 * i, s1 = side + 2 * j, s2 = side + 2 * j + 1, s3 = side + 2 * i + 1;
        // Angles grow from +x towards +z, which is clockwise seen from above: wind accordingly.
        b.Triangle(s0, s2, s1);
        b.Triangle(s0, s3, s2);
    }
    for (uint32_t k = 1; k + 1 < n; ++k)
    {
        b.Triangle(top, top + k + 1, top + k);
        b.Triangle(bottom, bottom + k, bottom + k + 1);
    }
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Hull(float length, float width, float height, float bowLength)
{
    bowLength = std::clamp(bowLength, 0.0f, length);
    const float hl = length * 0.5f, hw = width * 0.5f, hh = height * 0.5f;
    const float keel = 0.6f; // the keel is this fraction of the deck's width
    const float bowStart = hl - bowLength;
    // Deck outline (y = +hh) and keel outline (y = -hh), counter-clockwise seen from above
    // is stern-left, bow-left... listed here from the stern round by the right side.
    const Vector3 dSR{hw, hh, -hl}, dBR{hw, hh, bowStart}, dTip{0, hh, hl}, dBL{-hw, hh, bowStart},
        dSL{-hw, hh, -hl};
    const Vector3 kSR{hw * keel, -hh, -hl}, kBR{hw * keel, -hh, bowStart},
        kTip{0, -hh, hl - bowLength * 0.3f}, kBL{-hw * keel, -hh, bowStart}, kSL{-hw * keel, -hh, -hl};
    Builder b;
    b.FlatPolygon({dSL, dBL, dTip, dBR, dSR}); // deck, facing up
    b.FlatPolygon({kSR, kBR, kTip, kBL, kSL}); // keel, facing down
    b.FlatPolygon({kSL, dSL, dSR, kSR});       // stern
    b.FlatPolygon({kSR, dSR, dBR, kBR});       // right side
    b.FlatPolygon({kBR, dBR, dTip, kTip});     // right bow
    b.FlatPolygon({kTip, dTip, dBL, kBL});     // left bow
    b.FlatPolygon({kBL, dBL, dSL, kSL});       // left side
    return b.Finish("Hull");
}

std::shared_ptr<Mesh> SawBlade(float radius, int teeth, float toothDepth, float thickness)
{
    teeth = std::max(teeth, 3);
    const float h = thickness * 0.5f;
    const int corners = teeth * 2; // a tooth tip and a notch each
    std::vector<Vector3> rim;
    for (int i = 0; i < corners; ++i)
    {
        // Tips lean forward a little so the blade reads as a saw, not a star.
        const float a =
            TWO_PI * (static_cast<float>(i) + (i % 2 ? 0.0f : 0.35f)) / static_cast<float>(corners);
        const float r = i % 2 ? radius - toothDepth : radius;
        rim.emplace_back(std::cos(a) * r, 0.0f, std::sin(a) * r);
    }
    Builder b;
    // The faces share their rims (one normal each); the edge between two corners is a flat quad.
    // Flat shaded (Mesh::SetFlatShaded): the edge's quads share their corners, each corner
    // carrying the normal of the quad whose triangles end at it, and the faces' triangles end
    // at a rim corner of their face.
    const auto c = static_cast<uint32_t>(corners);
    const uint32_t top = b.Vertex({0, h, 0}, Vectors::Up), bottom = b.Vertex({0, -h, 0}, Vectors::Down);
    const uint32_t topRim = static_cast<uint32_t>(b.positions.size());
    for (const Vector3& p : rim)
        b.Vertex(p + Vector3(0, h, 0), Vectors::Up);
    const uint32_t bottomRim = static_cast<uint32_t>(b.positions.size());
    for (const Vector3& p : rim)
        b.Vertex(p - Vector3(0, h, 0), Vectors::Down);
    const uint32_t edge = static_cast<uint32_t>(b.positions.size()); // corner k: low 2k, high 2k + 1
    if (h > 0.0f)
        for (uint32_t k = 0; k < c; ++k)
        {
            const Vector3 p0 = rim[(k + c - 1) % c], p1 = rim[k];
            const Vector3 low = p0 - Vector3(0, h, 0), high = p0 + Vector3(0, h, 0);
            const Vector3 n = glm::normalize(glm::cross(high - low, p1 + Vector3(0, h, 0) - low));
            b.Vertex(p1 - Vector3(0, h, 0), n);
            b.Vertex(p1 + Vector3(0, h, 0), n);
        }
    for (uint32_t i = 0; i < c; ++i)
    {
        const uint32_t j = (i + 1) % c;
        b.Triangle(top, topRim + j, topRim + i);
        b.Triangle(bottom, bottomRim + i, bottomRim + j);
        if (h > 0.0f)
        {
            b.Triangle(edge + 2 * i, edge + 2 * i + 1, edge + 2 * j + 1);
            b.Triangle(edge + 2 * i, edge + 2 * j + 1, edge + 2 * j);
        }
    }
    // The same blade without its top face and without its bottom one: seen from one side the
    // other face is culled anyway (the renderer picks the variant, see MeshFaces).
    const auto withoutFace = [&](uint32_t centre)
    {
        Builder v = b;
        v.indices.clear();
        for (size_t t = 0; t < b.indices.size(); t += 3)
            if (b.indices[t] != centre)
                v.indices.insert(v.indices.end(), b.indices.begin() + static_cast<std::ptrdiff_t>(t),
                                 b.indices.begin() + static_cast<std::ptrdiff_t>(t) + 3);
        auto variant = v.Finish("SawBlade");
        variant->SetFlatShaded(true);
        return variant;
    };
    MeshFaces faces{withoutFace(top), withoutFace(bottom), {}};
    // Three tips a third of the way round each other, wound as the top face's triangles (down
    // the corners): a large triangle, so that its winding on screen is clear.
    const uint32_t third = static_cast<uint32_t>(teeth / 3) * 2;
    faces.firstFace[0] = rim[2 * third] + Vector3(0, h, 0);
    faces.firstFace[1] = rim[third] + Vector3(0, h, 0);
    faces.firstFace[2] = rim[0] + Vector3(0, h, 0);
    auto mesh = b.Finish("SawBlade");
    mesh->SetFlatShaded(true);
    mesh->SetFaces(std::move(faces));
    return mesh;
}

std::shared_ptr<Mesh> PlaneGrid(float sizeX, float sizeZ, int cellsX, int cellsZ, int tileCells)
{
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    Builder b;
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x)
        {
            const float u = static_cast<float>(x) / static_cast<float>(cellsX);
            const float v = static_cast<float>(z) / static_cast<float>(cellsZ);
            b.Vertex({(u - 0.5f) * sizeX, 0.0f, (v - 0.5f) * sizeZ}, Vectors::Up, {u, v});
        }
    const int tile = tileCells > 0 ? tileCells : std::max(cellsX, cellsZ);
    const uint32_t row = static_cast<uint32_t>(cellsX + 1);
    std::vector<MeshCluster> clusters;
    for (int z0 = 0; z0 < cellsZ; z0 += tile)
        for (int x0 = 0; x0 < cellsX; x0 += tile)
        {
            const int z1 = std::min(z0 + tile, cellsZ), x1 = std::min(x0 + tile, cellsX);
            const auto start = static_cast<uint32_t>(b.indices.size());
            for (int z = z0; z < z1; ++z)
                for (int x = x0; x < x1; ++x)
                {
                    const uint32_t i = static_cast<uint32_t>(z) * row + static_cast<uint32_t>(x);
                    // Counter-clockwise seen from above (+y) means x then -z... keep the normal up.
                    b.Triangle(i, i + row, i + 1);
                    b.Triangle(i + 1, i + row, i + row + 1);
                }
            const Vector3 low = b.positions[static_cast<size_t>(z0) * row + static_cast<size_t>(x0)];
            const Vector3 high = b.positions[static_cast<size_t>(z1) * row + static_cast<size_t>(x1)];
            clusters.push_back({start, static_cast<uint32_t>(b.indices.size()) - start, {low, high}});
        }
    auto mesh = b.Finish("PlaneGrid");
    if (tileCells > 0)
        mesh->SetClusters(std::move(clusters));
    return mesh;
}

} // namespace Engine::Primitives
