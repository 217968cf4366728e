/*
 * Checks the effect building blocks: gradients and their JSON forms, trails, particle systems,
 * blend shapes and the mesh library. Gradient and mesh tests call the code directly, while
 * component tests set fields on a scene object and then step the engine or simulate by hand.
 * Time-based checks choose step counts that go just past a lifetime or duration, so changing those
 * settings means reworking the counts.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/scene_object.h"
#include "platform/render/gradient.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_codecs.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

// Compares with a tolerance in each channel, alpha included, because interpolated colours rarely
// match exactly.
bool Near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

// The marble trail: its colour at both ends, alpha 1 at 0, 0.4 at 0.5, 0 at 1.
TEST(GradientTest, EvaluatesColourAndAlphaKeysApart) {
    const Color blue{0.1f, 0.3f, 1, 1};
    Gradient g({{blue, 0}, {blue, 1}}, {{1, 0}, {0.4f, 0.5f}, {0, 1}});
    struct Case {
        float t;
        float alpha;
    };
    // Between keys the alpha is linear: 0.25 is halfway from 1 to 0.4, giving 0.7, and 0.75 is
    // halfway from 0.4 to 0, giving 0.2. Times -1 and 2 hold the end values.
    for (const Case c : {Case{-1, 1}, {0, 1}, {0.25f, 0.7f}, {0.5f, 0.4f}, {0.75f, 0.2f}, {1, 0}, {2, 0}}) {
        const Color v = g.Evaluate(c.t);
        EXPECT_NEAR(v.a, c.alpha, 1e-5) << c.t;
        EXPECT_NEAR(v.b, 1, 1e-6);
    }
    // Fixed mode does not mix: 0.3 lies between the keys at 0 and 0.5 and takes the colour of the
    // later one, green. The empty alpha list leaves alpha at 1.
    Gradient fixed({{Color{1, 0, 0, 1}, 0}, {Color{0, 1, 0, 1}, 0.5f}}, {}, GradientMode::Fixed);
    EXPECT_TRUE(Near(fixed.Evaluate(0.3f), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(Gradient().Evaluate(0.5f), Color::White()));
}

TEST(GradientTest, ReadsEveryJsonForm) {
    LoadContext ctx("test", nullptr);
    Gradient g;
    // A lone colour string becomes a constant gradient, so the sampled time makes no difference.
    FieldCodec<Gradient>::Read(g, nlohmann::json("#FF0000"), ctx);
    EXPECT_TRUE(Near(g.Evaluate(0.7f), {1, 0, 0, 1}));
    // Two colours in an array are the start and end, and may be written differently. Opaque red
    // and clear blue meet halfway at (0.5, 0, 0.5, 0.5).
    FieldCodec<Gradient>::Read(g, nlohmann::json::parse(R"(["#FF0000", [0, 0, 1, 0]])"), ctx);
    EXPECT_TRUE(Near(g.Evaluate(0.5f), {0.5f, 0, 0.5f, 0.5f}));
    FieldCodec<Gradient>::Read(g, nlohmann::json::parse(R"({"ColorKeys": [{"Color": "#00FF00", "Time": 0}],
        "AlphaKeys": [{"Alpha": 1, "Time": 0}, {"Alpha": 0, "Time": 1}]})"),
                               ctx);
    EXPECT_TRUE(Near(g.Evaluate(0.5f), {0, 1, 0, 0.5f}));
    SaveContext save;
    Gradient back;
    // Writing and reading back must give an equal gradient, keys included, not just similar
    // samples.
    FieldCodec<Gradient>::Read(back, FieldCodec<Gradient>::Write(g, save), ctx);
    EXPECT_EQ(back, g);
    EXPECT_THROW(FieldCodec<Gradient>::Read(g, nlohmann::json(3), ctx), FieldError);

    FloatRange r;
    // A single number sets both ends of the range; an array must hold two values, so the
    // one-element array further down throws.
    FieldCodec<FloatRange>::Read(r, nlohmann::json(2), ctx);
    EXPECT_EQ(r, FloatRange(2, 2));
    FieldCodec<FloatRange>::Read(r, nlohmann::json::parse("[1, 3]"), ctx);
    EXPECT_EQ(r, FloatRange(1, 3));
    EXPECT_THROW(FieldCodec<FloatRange>::Read(r, nlohmann::json::parse("[1]"), ctx), FieldError);
}

class EffectsTest : public test::EngineTest {};

TEST_F(EffectsTest, TrailKeepsPointsForItsTimeAndOnlyWhileEmitting) {
    SceneObject& o = engine->CreateObject("Marble");
    auto& trail = o.AddComponent<TrailRenderer>();
    trail.Time = 0.5f;
    trail.MinVertexDistance = 0.1f;
    // The object moves 0.05 per frame against a spacing of 0.1, so a point is added about every
    // 0.2 s. With a 0.5 s lifetime only a few survive, hence the range of 2 to 4.
    for (int i = 0; i < 10; ++i) {
        o.GetTransform().SetPosition({0, -0.05f * i, 0});  // 0.05 per frame: every other frame adds
        Step(1, 0.1);
    }
    // Points older than 0.5 s are gone; the rest are 0.1 apart or more.
    EXPECT_GE(trail.PositionCount(), 2);
    EXPECT_LE(trail.PositionCount(), 4);
    for (int i = 1; i < trail.PositionCount(); ++i)
        EXPECT_GE(glm::distance(trail.GetPosition(i), trail.GetPosition(i - 1)), 0.1f - 1e-5f);
    trail.Emitting = false;
    // A jump of 5 units would add a point if the trail were still emitting. The 0.6 s that follow
    // outlast the 0.5 s lifetime, so the trail empties.
    o.GetTransform().SetPosition({0, -5, 0});
    Step(6, 0.1);
    EXPECT_EQ(trail.PositionCount(), 0);
}

TEST_F(EffectsTest, BurstEmitsWithinItsCountsAndTheEffectEnds) {
    SceneObject& o = engine->CreateObject("collision_feedback");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.Duration = 0.2f;
    ps.StartLifetime = FloatRange(0.3f, 0.5f);
    ps.Bursts = {ParticleBurst{0, 12, 20, 1, 0.01f}};
    ps.StopAction = ParticleStopAction::Destroy;
    // Lets the test see the destruction: the handle turns false once the object is gone. After the
    // long step below, the plain references o and ps must not be used.
    Ref<SceneObject> ref(o);
    Step(1, 0.02);
    // The shortest lifetime is 0.3 s, so nothing has expired after one 0.02 s frame and the count
    // is still the burst's own, 12 to 20.
    EXPECT_GE(ps.ParticleCount(), 12);
    EXPECT_LE(ps.ParticleCount(), 20);
    EXPECT_TRUE(ps.IsAlive());
    // Forty frames are 0.8 s, beyond the 0.2 s duration plus the longest lifetime of 0.5 s.
    Step(40, 0.02);
    EXPECT_FALSE(ref) << "a finished effect with StopAction Destroy removes its object";
}

TEST_F(EffectsTest, SeededPlaysRepeatAndGravityPulls) {
    SceneObject& o = engine->CreateObject("Fx");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.Stop(true, true);  // it played on awake, before the settings below
    ps.Seed = 7;
    ps.GravityModifier = 1;
    // With no start speed, the velocity checked at the end comes from gravity alone.
    ps.StartSpeed = FloatRange(0);
    ps.Bursts = {ParticleBurst{0, 5, 50, 1, 0.01f}};
    ps.Play();
    ps.Simulate(0.1f);
    // A copy, not a reference, because the replay below overwrites the system's own particles.
    const auto first = ps.Particles();
    ps.Stop(true, true);
    ps.Play();
    ps.Simulate(0.1f);
    // The burst may emit anywhere from 5 to 50, so an equal count already shows that the seed
    // drives the random choice. The assert also keeps the indexing below in range.
    ASSERT_EQ(ps.Particles().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(ps.Particles()[i].position, first[i].position);
    // Brings the total to 0.6 s of falling; at 9.81 units per second squared that is about -5.9,
    // clear of the -4 limit.
    ps.Simulate(0.5f);
    for (const Particle& p : ps.Particles()) EXPECT_LT(p.velocity.y, -4.0f);
}

TEST_F(EffectsTest, LoopingEffectKeepsEmittingUntilStopped) {
    SceneObject& o = engine->CreateObject("Fx");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.Looping = true;
    ps.Duration = 0.2f;
    ps.StartLifetime = FloatRange(0.1f);
    ps.Bursts = {ParticleBurst{0, 3, 3, 1, 0.01f}};
    // Two and a half durations have passed, so a system that did not loop would have stopped
    // emitting by now.
    Step(25, 0.02);  // half a second: the burst came back each 0.2 s
    EXPECT_TRUE(ps.IsEmitting());
    ps.Stop();
    // Stopping without clearing lets live particles run out; 0.2 s is twice their 0.1 s lifetime.
    Step(10, 0.02);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(EffectsTest, PlayWithChildrenReachesChildSystems) {
    SceneObject& parent = engine->CreateObject("Parent");
    // The link between the systems is the transform hierarchy: playing the parent has to find this
    // one below it.
    SceneObject& child = engine->CreateObject("Child", &parent.GetTransform());
    auto& a = parent.AddComponent<ParticleSystem>();
    auto& b = child.AddComponent<ParticleSystem>();
    a.PlayOnAwake = b.PlayOnAwake = false;
    a.Play();
    EXPECT_TRUE(b.IsPlaying());
    a.Stop(true, true);
    EXPECT_FALSE(a.IsAlive());
}

TEST_F(EffectsTest, BlendShapeWeightsMorphTheDrawnMesh) {
    auto base = MeshFactory::Quad();
    BlendShape up;
    up.name = "open";
    // One delta per vertex, each moving it by -1 in z at full weight.
    up.deltaPositions.assign(base->positions.size(), glm::vec3(0, 0, -1));
    base->blendShapes.push_back(up);
    // Called after the shape is added and before the mesh is handed over as const.
    base->Finish();
    SceneObject& o = engine->CreateObject("Cover");
    auto& r = o.AddComponent<SkinnedMeshRenderer>();
    r.SetMesh(std::shared_ptr<const Mesh>(base));
    ASSERT_EQ(r.BlendShapeCount(), 1);
    EXPECT_EQ(r.DrawnMesh()->positions[0].z, 0);
    // Weights are percentages: 50 applies half of the -1 delta, giving z -0.5.
    r.SetBlendShapeWeight(0, 50);
    EXPECT_FLOAT_EQ(r.DrawnMesh()->positions[0].z, -0.5f);
    EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), 50);
    LogCapture log;
    // Only index 0 exists. A bad index is reported in the log and does not throw.
    r.SetBlendShapeWeight(3, 10);
    EXPECT_TRUE(log.Contains("no blend shape 3"));
    // Back at weight 0 the vertex returns to exactly 0, so the morph must start from the base mesh
    // and not add to the last result.
    r.SetBlendShapeWeight(0, 0);
    EXPECT_EQ(r.DrawnMesh()->positions[0].z, 0);
}

TEST(MeshTest, BuiltInShapesFaceOutwardsAndObjLoads) {
    for (const char* name : {"sphere", "box", "cylinder", "capsule", "quad", "tube", "tube_curved"}) {
        auto m = Meshes::Get(name);
        ASSERT_TRUE(m) << name;
        EXPECT_EQ(m->indices.size() % 3, 0u);
        // Every triangle winds counter-clockwise seen from the side its normals point to.
        int wrong = 0;
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            const auto a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
            // The edges are crossed in the order c then b, the reverse of the usual formula, to
            // suit the left-handed space. The result should point the same way as the vertex
            // normals.
            const glm::vec3 f =
                glm::cross(m->positions[c] - m->positions[a], m->positions[b] - m->positions[a]);
            // The normals are summed because curved shapes have different ones at the corners. The
            // small negative limit lets triangles of no area pass, as their cross product is zero.
            if (glm::dot(f, m->normals[a] + m->normals[b] + m->normals[c]) < -1e-6f) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << name;
    }
    EXPECT_NEAR(Meshes::Get("sphere")->BoundsMax().x, 0.5f, 1e-5);
    EXPECT_NEAR(Meshes::Get("tube")->BoundsMax().y, 0.5f, 1e-5);

    std::string error;
    // Two triangles share four vertices but use different materials, and each material group
    // becomes its own submesh.
    auto obj = Meshes::ParseObj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nusemtl a\nf 1 2 3\nusemtl b\nf 1 3 4\n",
                                &error);
    ASSERT_TRUE(obj) << error;
    EXPECT_EQ(obj->SubMeshCount(), 2u);
    EXPECT_EQ(obj->positions[1].x, -1) << "x is mirrored into the left-handed space";
    // Face index 9 with a single vertex must fail with a message and return null rather than a
    // partial mesh.
    EXPECT_FALSE(Meshes::ParseObj("v 0 0 0\nf 1 2 9\n", &error));
    EXPECT_NE(error.find("out of range"), std::string::npos);
    LogCapture log;
    // An unknown name gives null and a log entry, so callers have to check the result.
    EXPECT_FALSE(Meshes::Get("no_such_mesh"));
    EXPECT_TRUE(log.Contains("unknown mesh"));
}

}  // namespace
}  // namespace mw
