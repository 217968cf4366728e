// Sparks and end bursts come from the scene's pool: reused once played out, reset on reuse.
#include "framework/pooling/pooled_effects.h"
#include "framework/pooling/pooling_manager.h"
#include "platform/core/scene_object.h"
#include "platform/render/particle_system.h"
#include "puzzle/marbles/pieces_fixture.h"

namespace mw::test {
namespace {

using BaseTemplate::PooledEffects;
using BaseTemplate::PoolingManager;

// Having a PoolingManager in the scene is what sends the effects through a pool here. It is
// created in the constructor, before a marble can spawn anything.
class PooledEffectsTest : public PiecesTest {
  protected:
    PooledEffectsTest() { pools = &engine->CreateObject("Pools").AddComponent<PoolingManager>(); }

    // Free and active objects together are all that the pool owns, so the sum grows only if
    // something new is built. It is 0 while the pool does not exist.
    std::size_t PoolCount() const {
        const auto* pool =
            pools->FindPool(PooledEffects::PoolName(*Resources::LoadPrefab("collision_feedback")));
        return pool ? pool->FreeStack.size() + pool->ActiveList.size() : 0;
    }

    PoolingManager* pools = nullptr;
};

TEST_F(PooledEffectsTest, PlayedOutSparksAreReusedWithTheirNewPlaceAndBurst) {
    BeginPlay(false);
    Marble& m = AddMarble("m", {0, 0, 0}, MColors::Blue, {{"MinMaxBurstParticle", {{"x", 10}, {"y", 20}}}});
    m.SpawnParticle({1, 2, 0}, 1);
    // A live effect hangs under the manager's object, hence the path through Pools.
    SceneObject* first = engine->ActiveScene()->Find("Pools/m_parts");
    ASSERT_NE(first, nullptr);
    // The raw pointer can't tell whether its object was destroyed, so the Ref is checked before
    // first is used again.
    Ref<SceneObject> firstRef(first);
    m.SpawnParticle({-1, 0, 0}, 1);
    EXPECT_EQ(pools->FindPool(PooledEffects::PoolName(*Resources::LoadPrefab("collision_feedback")))
                  ->ActiveList.size(),
              2u)
        << "a live effect is not handed out twice";
    Frames(3);
    ASSERT_GT(first->GetComponent<ParticleSystem>()->ParticleCount(), 0);

    // Long enough for both effects to play out and go back.
    Seconds(1.5);
    ASSERT_TRUE(firstRef) << "played out, kept";
    EXPECT_FALSE(first->ActiveSelf()) << "back in the pool";

    // Half strength on a maximum of 20 gives 10. The earlier bursts used full strength, so a
    // leftover burst would show 20.
    m.SpawnParticle({5, 0, 0}, 0.5f);
    const auto* pool = pools->FindPool(PooledEffects::PoolName(*Resources::LoadPrefab("collision_feedback")));
    ASSERT_EQ(pool->ActiveList.size(), 1u);
    // Two objects went back, and either may be handed out again, so the test takes whichever is
    // active and does not insist on first.
    SceneObject* reused = &pool->ActiveList.front()->Owner();
    ParticleSystem* ps = reused->GetComponent<ParticleSystem>();
    EXPECT_EQ(PoolCount(), static_cast<std::size_t>(PooledEffects::kPoolSize)) << "nothing new was built";
    EXPECT_TRUE(reused->ActiveSelf());
    EXPECT_EQ(reused->GetTransform().Position(), glm::vec3(5, 0, 0));
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->Bursts[0].MaxCount, 10);
    EXPECT_EQ(ps->StopAction, ParticleStopAction::None) << "the pool, not the effect, decides its end";
}

TEST_F(PooledEffectsTest, SteadySparksNeedNoNewObjects) {
    BeginPlay(false);
    Marble& m = AddMarble("m", {0, 0, 0}, MColors::Blue, {{"MinMaxBurstParticle", {{"x", 4}, {"y", 8}}}});
    // Thirty sparks over 7.5 s, one each quarter second. Each has to return to the pool when it
    // has played out, or the live ones would pile up and the total could rise above kPoolSize.
    for (int i = 0; i < 30; ++i) {
        m.SpawnParticle({0, 0, 0}, 1);
        Seconds(0.25);
    }
    EXPECT_EQ(PoolCount(), static_cast<std::size_t>(PooledEffects::kPoolSize))
        << "four at most alive at once";
}

}  // namespace
}  // namespace mw::test
