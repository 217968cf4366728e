#pragma once
// Mesh: triangle geometry on the CPU (the renderer uploads it and re-uploads when Version() grows),
// with sub-meshes (one material each) and blend shapes (morph targets as per-vertex deltas).
// Built-in shapes are made in code; "meshes/..." names load Wavefront OBJ files from assets/.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace mw {

class AssetDatabase;

struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

struct BlendShape {
    std::string name;
    std::vector<glm::vec3> deltaPositions;  // one per vertex
    std::vector<glm::vec3> deltaNormals;    // one per vertex, or empty
};

class Mesh {
  public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
    std::vector<SubMesh> subMeshes;      // empty means one sub-mesh over all indices
    std::vector<BlendShape> blendShapes;
    // Fewer triangles of the same shape, drawn where the GL is drawn in software (the built-in
    // sphere and tubes have one). Copies do not keep it: an edited copy is another shape. The
    // lighter shape's own lighter one, where it has one, casts its shadow there: a software GL pays
    // for every triangle it sets up (in every one of its threads), and a shadow map shows only an
    // outline.
    std::shared_ptr<const Mesh> lighter;

    std::size_t SubMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
    SubMesh GetSubMesh(std::size_t i) const;

    // Call after editing the arrays: fills missing normals/uvs, recomputes the bounds, bumps the version.
    void Finish();
    void RecalculateNormals();
    glm::vec3 BoundsMin() const { return _boundsMin; }
    glm::vec3 BoundsMax() const { return _boundsMax; }
    // Grows on every Finish(); the GPU copy follows it.
    std::uint64_t Version() const { return _version; }
    // Process-unique, stable for the mesh's life (copies get their own).
    std::uint64_t Id() const { return _id; }
    // Index of the blend shape of that name, or -1.
    int BlendShapeIndex(std::string_view shapeName) const;

  private:
    glm::vec3 _boundsMin{0};
    glm::vec3 _boundsMax{0};
    std::uint64_t _version = 1;
    std::uint64_t _id;
};

// Shapes made in code. Sizes are Unity-like unit shapes centred on the origin.
namespace MeshFactory {
// Radius 0.5.
std::shared_ptr<Mesh> Sphere(int segments = 48, int rings = 24);
// 1 x 1 x 1.
std::shared_ptr<Mesh> Box();
// Radius 0.5, height 2, along y.
std::shared_ptr<Mesh> Cylinder(int segments = 32);
// Radius 0.5, height 2 (caps included), along y.
std::shared_ptr<Mesh> Capsule(int segments = 32, int capRings = 8);
// 1 x 1 in the xy plane, facing -z (towards a camera in front of the board).
std::shared_ptr<Mesh> Quad();
// A hollow tube along y from -length/2 to length/2 with rounded lips: outer radius, wall thickness;
// lipSteps bands round each lip (2: a flat rim).
std::shared_ptr<Mesh> Tube(float length = 1, float radius = 0.5f, float thickness = 0.08f, int segments = 32,
                           int lipSteps = 8);
// A hollow tube bent in the xy plane around the origin: its axis runs on the circle of bendRadius
// from (bendRadius, 0, 0) counter-clockwise over angleDegrees.
std::shared_ptr<Mesh> CurvedTube(float bendRadius = 1, float angleDegrees = 90, float radius = 0.5f,
                                 float thickness = 0.08f, int segments = 32, int steps = 24,
                                 int lipSteps = 8);
}  // namespace MeshFactory

// The full path of assets/<relative> when it stays inside assets/ (no "..", no links out);
// otherwise nullopt with an error line.
std::optional<std::filesystem::path> ConfineAssetFile(AssetDatabase& assets, std::string_view relative);

class Meshes {
  public:
    // A built-in shape ("sphere", "box" or "cube", "cylinder", "capsule", "quad", "tube",
    // "tube_curved" (90 degrees), "tube_curved_45", "tube_curved_180"), a mesh added with Add, or an
    // OBJ file under assets/ ("meshes/rock" reads assets/meshes/rock.obj). Shared and cached;
    // nullptr with one error line when unknown or unreadable.
    static std::shared_ptr<const Mesh> Get(std::string_view name, AssetDatabase* assets = nullptr);
    // Makes a mesh known by name (replaces one of the same name).
    static void Add(std::string name, std::shared_ptr<const Mesh> mesh);
    // Parses OBJ text (v, vt, vn, f with polygons, usemtl starts a sub-mesh). nullptr when it holds
    // no triangle; `error` says why.
    static std::shared_ptr<Mesh> ParseObj(std::string_view text, std::string* error = nullptr);
};

}  // namespace mw
