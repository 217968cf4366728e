/*
 * Builds, loads and caches triangle meshes. Meshes::Get looks in the cache, then among the
 * built-in shapes, then for an OBJ file under the assets folder, and keeps what it finds. The
 * round shapes come from revolving a profile (Lathe) or sweeping rings along a path (Sweep); Named
 * then corrects their triangle order and finishes them. ParseObj builds its own vertices and
 * triangle order but ends in the same Finish, which fills in missing normals and uvs and sets the
 * bounds.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/log.h"

namespace mw {
namespace {
// Counts from 1, so no mesh gets id 0.
std::uint64_t g_nextMeshId = 1;

// Makes every triangle face the way its vertex normals point (counter-clockwise seen from that
// side in our left-handed space), so the generators need not get each winding right by hand.
void FixWinding(Mesh& m) {
    // Needs one normal per position already in place. For the quad's first triangle,
    // cross((1,1,0), (1,0,0)) is (0,0,-1), the same way as its normals, so it stays. A triangle
    // with no area, as at a sphere's pole, gives about zero and looks the same in either order.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const glm::vec3 face = glm::cross(m.positions[c] - m.positions[a], m.positions[b] - m.positions[a]);
        const glm::vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        if (glm::dot(face, n) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// A point at distance r from the axis and height y; nr and ny are its normal's parts away from the
// axis and along it.
struct ProfilePoint {
    float r, y, nr, ny;
};

// Revolves a profile (top to bottom) around the y axis.
void Lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    // Indices start from the vertices already in the mesh, so several parts can be added to one
    // mesh.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const int n = static_cast<int>(profile.size());
    for (int k = 0; k < n; ++k) {
        // The last column repeats the first position with u = 1 instead of 0; sharing one vertex
        // would squeeze the whole texture backwards into the last facet. A row therefore has
        // segments + 1 vertices: nine rows of 16 segments make 153 vertices and 256 triangles.
        for (int j = 0; j <= segments; ++j) {
            const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(phi), s = std::sin(phi);
            const ProfilePoint& p = profile[k];
            m.positions.push_back({p.r * c, p.y, p.r * s});
            m.normals.push_back(glm::normalize(glm::vec3(p.nr * c, p.ny, p.nr * s)));
            m.uvs.push_back({static_cast<float>(j) / static_cast<float>(segments),
                             1.0f - static_cast<float>(k) / static_cast<float>(std::max(1, n - 1))});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int k = 0; k + 1 < n; ++k) {
        for (int j = 0; j < segments; ++j) {
            // a and b are neighbours in row k, c and d the ones below them in row k + 1; the two
            // triangles share the edge from a to d.
            const std::uint32_t a = base + k * row + j, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
        }
    }
}

// A fan around a centre vertex. It has rim vertices of its own, because the wall's normals point
// sideways and sharing them would shade the edge round. Both caps use the same index order;
// FixWinding turns the one that faces the wrong way, going by ny.
void AddCap(Mesh& m, float y, float radius, float ny, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.positions.size());
    m.positions.push_back({0, y, 0});
    m.normals.push_back({0, ny, 0});
    m.uvs.push_back({0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
        m.positions.push_back({radius * std::cos(phi), y, radius * std::sin(phi)});
        m.normals.push_back({0, ny, 0});
        m.uvs.push_back({0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    for (int j = 0; j < segments; ++j)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + j, centre + 2 + j});
}

// One circle of the swept surface: u says where on the path it sits, radius how far from the path,
// axial how far it is shifted along the tangent. nr and na are the normal's parts across and along
// the path.
struct Ring {
    float u, radius, axial, nr, na;
};

// Sweeps rings around a path: at parameter u the path gives a point, its tangent and two unit
// vectors across it. The ring list is closed (the last connects to the first).
template <class Path>
void Sweep(Mesh& m, const std::vector<Ring>& rings, int segments, Path path) {
    // Every ring gets segments + 1 vertices, with the seam doubled as in Lathe.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const int n = static_cast<int>(rings.size());
    for (int k = 0; k < n; ++k) {
        glm::vec3 p, t, e1, e2;
        path(rings[k].u, p, t, e1, e2);
        for (int j = 0; j <= segments; ++j) {
            const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
            const glm::vec3 dir = e1 * std::cos(phi) + e2 * std::sin(phi);
            m.positions.push_back(p + t * rings[k].axial + dir * rings[k].radius);
            m.normals.push_back(glm::normalize(dir * rings[k].nr + t * rings[k].na));
            m.uvs.push_back({static_cast<float>(j) / static_cast<float>(segments),
                             static_cast<float>(k) / static_cast<float>(n)});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int k = 0; k < n; ++k) {
        // The wrap joins the last ring to the first, which closes the surface with no separate end
        // pieces.
        const int next = (k + 1) % n;
        for (int j = 0; j < segments; ++j) {
            const std::uint32_t a = base + k * row + j, b = a + 1;
            const std::uint32_t c = base + next * row + j, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
        }
    }
}

// Lists the rings in one loop around the wall's cross-section: up the outside, over the lip at u =
// 1, down the inside, back under the lip at u = 0. That makes 2 * (steps + lipSteps) rings. With
// radius 0.5 and thickness 0.08 the walls lie at 0.5 and 0.42, and with lipSteps 2 each lip has
// one middle ring at radius 0.46, shifted 0.04 beyond the path's end.
std::vector<Ring> TubeRings(float radius, float thickness, int steps, int lipSteps) {
    const float h = thickness * 0.5f;
    const float mid = radius - h;
    std::vector<Ring> rings;
    for (int s = 0; s <= steps; ++s) rings.push_back({float(s) / float(steps), radius, 0, 1, 0});
    // Both ends of the half circle are left out, since the wall rings already lie there.
    for (int i = 1; i < lipSteps; ++i) {
        const float th = glm::pi<float>() * float(i) / float(lipSteps);
        rings.push_back({1, mid + h * std::cos(th), h * std::sin(th), std::cos(th), std::sin(th)});
    }
    // The inner wall runs backwards so that the loop carries on from the lip; its normals point at
    // the path.
    for (int s = steps; s >= 0; --s) rings.push_back({float(s) / float(steps), radius - thickness, 0, -1, 0});
    for (int i = 1; i < lipSteps; ++i) {
        // Angles from pi to 2 pi have a negative sine, so this lip bulges out before the path's
        // start.
        const float th = glm::pi<float>() + glm::pi<float>() * float(i) / float(lipSteps);
        rings.push_back({0, mid + h * std::cos(th), h * std::sin(th), std::cos(th), std::sin(th)});
    }
    return rings;
}

std::shared_ptr<Mesh> Named(std::shared_ptr<Mesh> m, std::string name) {
    m->name = std::move(name);
    // Winding is corrected by the generator's own normals, so every generator must fill them in
    // before coming here.
    FixWinding(*m);
    m->Finish();
    return m;
}

struct MeshCache {
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> meshes;
};
MeshCache& Cache() {
    static MeshCache c;
    return c;
}

// A built-in shape with its lighter version, and that one's own for shadows: the marbles (sixty of
// them at 2,300 triangles each outweigh the rest of a board), the walls' capsules and the tubes, the
// board's largest meshes. A software GL draws a marble some forty pixels across and its shadow some
// forty texels: sixteen facets round read as round there, ten in the shadow; a tube's lip is two
// pixels thick, so a flat rim shows the same.
std::shared_ptr<const Mesh> WithLighter(std::shared_ptr<Mesh> full, std::shared_ptr<Mesh> lighter,
                                        std::shared_ptr<const Mesh> shadow = nullptr) {
    // The shadow mesh is attached first: the next line moves lighter away and leaves it null. The
    // result is a chain, full to lighter to shadow, each step reached through the lighter member.
    lighter->lighter = std::move(shadow);
    full->lighter = std::move(lighter);
    return full;
}

std::shared_ptr<const Mesh> MakeBuiltIn(std::string_view name) {
    using namespace MeshFactory;
    if (name == "sphere") return WithLighter(Sphere(), Sphere(16, 8), Sphere(10, 5));
    if (name == "box" || name == "cube") return MeshFactory::Box();
    if (name == "cylinder") return WithLighter(Cylinder(), Cylinder(16), Cylinder(8));
    // The walls: two dozen capsules on a board, seen from the side, where a dozen facets read as round.
    if (name == "capsule") return WithLighter(Capsule(), Capsule(12, 3), Capsule(8, 2));
    if (name == "quad") return MeshFactory::Quad();
    if (name == "tube") return WithLighter(Tube(), Tube(1, 0.5f, 0.08f, 16, 2), Tube(1, 0.5f, 0.08f, 8, 2));
    // The shadow version has half the bend steps of the lighter one but at least 2: for 90
    // degrees, 12 and 6.
    const auto curved = [](float angle, int steps) {
        return WithLighter(CurvedTube(1, angle), CurvedTube(1, angle, 0.5f, 0.08f, 16, steps, 2),
                           CurvedTube(1, angle, 0.5f, 0.08f, 8, std::max(2, steps / 2), 2));
    };
    if (name == "tube_curved") return curved(90, 12);
    if (name == "tube_curved_45") return curved(45, 8);
    if (name == "tube_curved_180") return curved(180, 16);
    // Null tells Get to try the name as a file.
    return nullptr;
}

bool ParseFloat(std::string_view s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // The whole token must be a number: "1.5x" stops short of the end and is refused. from_chars
    // also refuses a leading plus sign and ignores the locale.
    return ec == std::errc() && p == end;
}
}  // namespace

Mesh::Mesh() : _id(g_nextMeshId++) {}
// A copy gets an id of its own and does not take over lighter, so editing the copy cannot leave it
// paired with a simpler mesh of the old shape.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      positions(o.positions),
      normals(o.normals),
      uvs(o.uvs),
      indices(o.indices),
      subMeshes(o.subMeshes),
      blendShapes(o.blendShapes),
      _boundsMin(o._boundsMin),
      _boundsMax(o._boundsMax),
      _version(o._version),
      _id(g_nextMeshId++) {}
Mesh& Mesh::operator=(const Mesh& o) {
    // Without this, assigning a mesh to itself would drop its lighter version.
    if (this == &o) return *this;
    name = o.name;
    positions = o.positions;
    normals = o.normals;
    uvs = o.uvs;
    indices = o.indices;
    subMeshes = o.subMeshes;
    blendShapes = o.blendShapes;
    // The old lighter mesh was made for the geometry just replaced. The id stays and the version
    // goes up, which marks this as the same mesh with new contents.
    lighter.reset();
    _boundsMin = o._boundsMin;
    _boundsMax = o._boundsMax;
    ++_version;
    return *this;
}

SubMesh Mesh::GetSubMesh(std::size_t i) const {
    // A mesh without submeshes counts as one that spans all indices. An i past the end gives the
    // last submesh, so the result is always a range of this mesh.
    if (subMeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
    return subMeshes[std::min(i, subMeshes.size() - 1)];
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // The cross product is as long as twice the triangle's area, so large triangles weigh more
        // in a shared vertex's normal. The order of its operands matches FixWinding; swapping them
        // would turn every normal inward.
        const glm::vec3 n = glm::cross(positions[c] - positions[a], positions[b] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // Vertices that no triangle uses, or whose triangles have no area or cancel out, would
        // divide by about zero; they get an upward normal.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
}

// Must run after the geometry is filled in or changed. A normal count that differs from the
// position count means they are all computed afresh, while short uvs keep what they have and are
// padded with zeros.
void Mesh::Finish() {
    if (normals.size() != positions.size()) RecalculateNormals();
    if (uvs.size() != positions.size()) uvs.resize(positions.size(), glm::vec2(0));
    if (positions.empty()) {
        _boundsMin = _boundsMax = glm::vec3(0);
    } else {
        _boundsMin = _boundsMax = positions[0];
        for (const auto& p : positions) {
            _boundsMin = glm::min(_boundsMin, p);
            _boundsMax = glm::max(_boundsMax, p);
        }
    }
    // Raised on every call, so a change of geometry can be told from the version without comparing
    // vertices.
    ++_version;
}

int Mesh::BlendShapeIndex(std::string_view shapeName) const {
    // The first shape wins if two share a name; -1 means none has it.
    for (std::size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

namespace MeshFactory {

std::shared_ptr<Mesh> Sphere(int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        // Angles run from the top pole to the bottom one. On a sphere the normal is the direction
        // from the centre, so sine and cosine serve both, halved for the position to give a
        // diameter of 1.
        const float th = glm::pi<float>() * float(i) / float(rings);
        profile.push_back({0.5f * std::sin(th), 0.5f * std::cos(th), std::sin(th), std::cos(th)});
    }
    Lathe(*m, profile, segments);
    return Named(m, "sphere");
}

std::shared_ptr<Mesh> Box() {
    auto m = std::make_shared<Mesh>();
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Any axis at right angles to n will do: x for the top and bottom, y for the sides. For n
        // = (1,0,0), u is (0,1,0) and v is (0,0,1), so the first corner is (0.5, -0.5, -0.5). Each
        // face has four vertices of its own, 24 in all, which keeps the edges sharp.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners) {
            m->positions.push_back(0.5f * (n + u * c.x + v * c.y));
            m->normals.push_back(n);
            m->uvs.push_back({c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f});
        }
        // Going from u to v turns the opposite way from what FixWinding wants, so it swaps every
        // one of these triangles.
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return Named(m, "box");
}

std::shared_ptr<Mesh> Cylinder(int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    // Two rows with sideways normals make the wall, from y = 1 to y = -1, so the cylinder is 2
    // high and 1 across.
    Lathe(*m, {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}}, segments);
    AddCap(*m, 1, 0.5f, 1, segments);
    AddCap(*m, -1, 0.5f, -1, segments);
    return Named(m, "cylinder");
}

std::shared_ptr<Mesh> Capsule(int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(2, capRings);
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> profile;
    // The upper half sphere is centred at y = 0.5, the lower at -0.5, so the capsule reaches from
    // 1 to -1. Both have a ring at their equator, and the strip Lathe puts between those two rings
    // is the straight wall. Capsule(12, 3) has 8 rows and 168 triangles.
    for (int i = 0; i <= capRings; ++i) {
        const float th = glm::half_pi<float>() * float(i) / float(capRings);
        profile.push_back({0.5f * std::sin(th), 0.5f + 0.5f * std::cos(th), std::sin(th), std::cos(th)});
    }
    for (int i = 0; i <= capRings; ++i) {
        const float th = glm::half_pi<float>() + glm::half_pi<float>() * float(i) / float(capRings);
        profile.push_back({0.5f * std::sin(th), -0.5f + 0.5f * std::cos(th), std::sin(th), std::cos(th)});
    }
    Lathe(*m, profile, segments);
    return Named(m, "capsule");
}

std::shared_ptr<Mesh> Quad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    // The visible side faces -z.
    m->normals.assign(4, glm::vec3(0, 0, -1));
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return Named(m, "quad");
}

std::shared_ptr<Mesh> Tube(float length, float radius, float thickness, int segments, int lipSteps) {
    radius = std::max(1e-3f, radius);
    // A wall no thicker than the radius keeps the inner radius from going below zero.
    thickness = std::clamp(thickness, 1e-3f, radius);
    length = std::max(thickness, length);
    auto m = std::make_shared<Mesh>();
    const float h = thickness * 0.5f;
    // The lips add h beyond each end, so the path is that much shorter. For length 1 and thickness
    // 0.08 it runs from -0.46 to 0.46 and the tube still ends at exactly 0.5. Raising length to at
    // least thickness above keeps y0 from passing y1.
    const float y0 = -length * 0.5f + h, y1 = length * 0.5f - h;
    Sweep(*m, TubeRings(radius, thickness, 1, std::max(2, lipSteps)), std::max(3, segments),
          [&](float u, glm::vec3& p, glm::vec3& t, glm::vec3& e1, glm::vec3& e2) {
              p = {0, y0 + (y1 - y0) * u, 0};
              t = {0, 1, 0};
              e1 = {1, 0, 0};
              e2 = {0, 0, 1};
          });
    return Named(m, "tube");
}

std::shared_ptr<Mesh> CurvedTube(float bendRadius, float angleDegrees, float radius, float thickness,
                                 int segments, int steps, int lipSteps) {
    radius = std::max(1e-3f, radius);
    thickness = std::clamp(thickness, 1e-3f, radius);
    // With a smaller bend radius the tube's inner side would cross the centre of the bend.
    bendRadius = std::max(radius, bendRadius);
    const float total = glm::radians(std::clamp(angleDegrees, 1.0f, 360.0f));
    // The lips stick out half a wall beyond the path; start and end the path that much inside.
    const float trim = std::min(total * 0.25f, thickness * 0.5f / bendRadius);
    auto m = std::make_shared<Mesh>();
    Sweep(*m, TubeRings(radius, thickness, std::max(2, steps), std::max(2, lipSteps)), std::max(3, segments),
          [&](float u, glm::vec3& p, glm::vec3& t, glm::vec3& e1, glm::vec3& e2) {
              // The path starts on the +x side and bends towards +y. e1 points away from the
              // bend's centre, and e2 is the z axis, at right angles to the plane of the bend.
              const float a = trim + (total - 2 * trim) * u;
              e1 = {std::cos(a), std::sin(a), 0};
              p = e1 * bendRadius;
              t = {-std::sin(a), std::cos(a), 0};
              e2 = {0, 0, 1};
          });
    return Named(m, "tube_curved");
}

}  // namespace MeshFactory

std::optional<std::filesystem::path> ConfineAssetFile(AssetDatabase& assets, std::string_view relative) {
    // Confine checks a path inside one folder of assets/: use the first component as that folder.
    const std::size_t slash = relative.find('/');
    // "models/a/b.obj" becomes folder "models" and path "a/b.obj". With no slash, or with one in
    // front, there is no folder name to take, so the check is made against "." instead.
    if (slash == std::string_view::npos || slash == 0) return assets.Confine(".", relative);
    return assets.Confine(relative.substr(0, slash), relative.substr(slash + 1));
}

std::shared_ptr<const Mesh> Meshes::Get(std::string_view name, AssetDatabase* assets) {
    MeshCache& cache = Cache();
    // The cache comes first, so a mesh given to Add under a built-in name takes its place.
    if (auto it = cache.meshes.find(name); it != cache.meshes.end()) return it->second;
    std::shared_ptr<const Mesh> mesh = MakeBuiltIn(name);
    // Only a name with a slash is taken for a file, and the database is needed only then. Failures
    // are not cached: the next call with the same name tries again and logs again.
    if (!mesh && name.find('/') != std::string_view::npos) {
        if (!assets) {
            Log::Error("Meshes : no asset database to load \"" + std::string(name) + "\"");
            return nullptr;
        }
        auto path = ConfineAssetFile(*assets, std::string(name) + ".obj");
        if (!path) return nullptr;
        std::ifstream in(*path, std::ios::binary);
        if (!in) {
            Log::Error("Meshes : cannot read \"" + path->string() + "\"");
            return nullptr;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto parsed = ParseObj(text.str(), &error);
        if (!parsed) {
            Log::Error("Meshes : " + path->string() + ": " + error);
            return nullptr;
        }
        parsed->name = std::string(name);
        mesh = parsed;
    }
    if (!mesh) {
        Log::Error("Meshes : unknown mesh \"" + std::string(name) + "\"");
        return nullptr;
    }
    cache.meshes.emplace(std::string(name), mesh);
    return mesh;
}

void Meshes::Add(std::string name, std::shared_ptr<const Mesh> mesh) {
    // Replaces any mesh of that name. Those who got the old one from Get still hold it through
    // their own pointer.
    Cache().meshes[std::move(name)] = std::move(mesh);
}

std::shared_ptr<Mesh> Meshes::ParseObj(std::string_view text, std::string* error) {
    std::vector<glm::vec3> v, vn;
    std::vector<glm::vec2> vt;
    auto mesh = std::make_shared<Mesh>();
    // OBJ corners index position, uv and normal separately, but a Mesh has one index for all
    // three. Each distinct triple becomes one vertex: a cube corner used with three normals
    // becomes three vertices, and a repeated triple is reused.
    std::map<std::tuple<int, int, int>, std::uint32_t> unique;
    std::vector<std::string_view> tokens;
    std::vector<std::uint32_t> face;
    bool hasNormals = true;
    int lineNo = 0;
    auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    auto resolve = [](int idx, std::size_t count) -> int {
        // OBJ counts from 1, and negative numbers count back from the newest entry: with 8
        // vertices read, 8 and -1 both give 7. An index of 0 gives -1, which the position check
        // refuses.
        if (idx < 0) return static_cast<int>(count) + idx;
        return idx - 1;
    };
    std::size_t pos = 0;
    // A last line without a newline is still read: end becomes the text's size, and pos then goes
    // past it.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        tokens.clear();
        for (std::size_t i = 0; i < line.size();) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            std::size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            // Carriage returns count as spaces, so files with Windows line ends need no special
            // care.
            if (j > i) tokens.push_back(line.substr(i, j - i));
            i = j;
        }
        if (tokens.empty()) continue;
        const std::string_view kind = tokens[0];
        auto floats = [&](int n, float* out) {
            // The keyword is a token too, hence n + 1. Numbers after the first n are ignored, such
            // as a fourth one on a vertex line.
            if (static_cast<int>(tokens.size()) < n + 1) return false;
            for (int i = 0; i < n; ++i)
                if (!ParseFloat(tokens[i + 1], out[i])) return false;
            return true;
        };
        if (kind == "v") {
            float f[3];
            if (!floats(3, f)) return fail("bad vertex");
            // OBJ files are right-handed; mirror x into our left-handed space.
            v.push_back({-f[0], f[1], f[2]});
        } else if (kind == "vt") {
            float f[2];
            if (!floats(2, f)) return fail("bad texture coordinate");
            vt.push_back({f[0], f[1]});
        } else if (kind == "vn") {
            float f[3];
            if (!floats(3, f)) return fail("bad normal");
            vn.push_back({-f[0], f[1], f[2]});
        } else if (kind == "usemtl") {
            // Ends the open submesh here and starts another; the material's name is not kept. If
            // faces came before the first usemtl, say 6 indices, they get a submesh {0, 6} of
            // their own, and the new one starts as {6, 0}. Its count is filled in by the next
            // usemtl or after the loop.
            const auto start = static_cast<std::uint32_t>(mesh->indices.size());
            if (!mesh->subMeshes.empty())
                mesh->subMeshes.back().indexCount = start - mesh->subMeshes.back().indexStart;
            else if (start > 0)
                mesh->subMeshes.push_back({0, start});
            mesh->subMeshes.push_back({start, 0});
        } else if (kind == "f") {
            face.clear();
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                int idx[3] = {0, 0, 0};
                std::string_view t = tokens[i];
                // Takes "7", "7/2", "7//5" and "7/2/5". An empty or absent part leaves its 0,
                // which below means no uv or no normal.
                for (int part = 0; part < 3 && !t.empty(); ++part) {
                    const std::size_t slash = t.find('/');
                    std::string_view num = t.substr(0, slash);
                    if (!num.empty()) {
                        auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), idx[part]);
                        if (ec != std::errc() || p != num.data() + num.size()) return fail("bad face index");
                    }
                    if (slash == std::string_view::npos) break;
                    t = t.substr(slash + 1);
                }
                const int pi = resolve(idx[0], v.size());
                const int ti = idx[1] ? resolve(idx[1], vt.size()) : -1;
                const int ni = idx[2] ? resolve(idx[2], vn.size()) : -1;
                // Checked against what has been read so far, so a face cannot refer to a vertex
                // further down the file.
                if (pi < 0 || pi >= static_cast<int>(v.size()) || ti >= static_cast<int>(vt.size()) ||
                    ni >= static_cast<int>(vn.size()))
                    return fail("face index out of range");
                // One corner without a normal is enough to have all of the mesh's normals computed
                // instead.
                if (ni < 0) hasNormals = false;
                auto key = std::make_tuple(pi, ti, ni);
                auto it = unique.find(key);
                if (it == unique.end()) {
                    const auto id = static_cast<std::uint32_t>(mesh->positions.size());
                    mesh->positions.push_back(v[pi]);
                    mesh->uvs.push_back(ti >= 0 ? vt[ti] : glm::vec2(0));
                    mesh->normals.push_back(ni >= 0 ? vn[ni] : glm::vec3(0));
                    it = unique.emplace(key, id).first;
                }
                face.push_back(it->second);
            }
            // The fan starts at the first corner, which suits convex faces: corners A B C D give A
            // C B and A D C.
            if (face.size() < 3) return fail("a face needs three vertices");
            // Mirroring flipped the winding; emit the fan reversed.
            for (std::size_t i = 1; i + 1 < face.size(); ++i)
                mesh->indices.insert(mesh->indices.end(), {face[0], face[i + 1], face[i]});
        }
    }
    // A file with only vertices fails, and the message has no line number because no single line
    // is at fault.
    if (mesh->indices.empty()) {
        if (error) *error = "no faces";
        return nullptr;
    }
    if (!mesh->subMeshes.empty())
        mesh->subMeshes.back().indexCount =
            static_cast<std::uint32_t>(mesh->indices.size()) - mesh->subMeshes.back().indexStart;
    // Runs after the last count is filled in, since an open submesh still has 0. Two usemtl lines
    // in a row leave an empty submesh; removing it moves later ones down, so their numbers count
    // only groups with faces.
    std::erase_if(mesh->subMeshes, [](const SubMesh& s) { return s.indexCount == 0; });
    // An empty list no longer matches the positions, and that is what makes Finish compute
    // normals.
    if (!hasNormals) mesh->normals.clear();
    mesh->Finish();
    return mesh;
}

}  // namespace mw
