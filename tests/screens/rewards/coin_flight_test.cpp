// The coin burst of a currency panel: coins that landed are the next burst's coins.
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_types.h"
#include "screens/rewards/coins_translate_anim.h"
#include "screens/screens_registry.h"
#include "support/engine_fixture.h"

namespace mw::test {
namespace {

class CoinFlightTest : public EngineTest {
  protected:
    CoinFlightTest() {
        RegisterUiTypes();
        RegisterScreenTypes();
        SceneObject& target = engine->CreateObject<RectTransform>("Counter");
        target.GetComponent<RectTransform>()->SetAnchoredPosition({300, 900});
        SceneObject& panel = engine->CreateObject<RectTransform>("Panel");
        anim = &panel.AddComponent<CoinsTranslateAnim>();
        anim->_endPos = target.GetComponent<RectTransform>();
        Step();
    }

    std::size_t Coins() const { return anim->GetTransform().Children().size(); }

    CoinsTranslateAnim* anim = nullptr;
};

TEST_F(CoinFlightTest, LandedCoinsAreTheNextBurstsCoinsAndStartWhereNewOnesWould) {
    anim->PlayAnim(6);
    ASSERT_EQ(Coins(), 6u);
    EXPECT_EQ(anim->LiveCoins(), 6);
    std::vector<Transform*> first(anim->GetTransform().Children());
    Step(120);
    EXPECT_EQ(anim->LiveCoins(), 0) << "every coin landed";
    EXPECT_EQ(Coins(), 6u) << "landed coins are kept, hidden";
    for (Transform* c : first) EXPECT_FALSE(c->Owner().ActiveSelf());

    anim->PlayAnim(4);
    EXPECT_EQ(Coins(), 6u) << "four of the landed coins fly again";
    EXPECT_EQ(anim->LiveCoins(), 4);
    // A reused coin starts at the panel's centre, as a new one does, and bursts out from there.
    for (Transform* c : first)
        if (c->Owner().ActiveSelf())
            EXPECT_EQ(static_cast<RectTransform*>(c)->AnchoredPosition(), glm::vec2(0));

    // More than were kept: the kept ones and new ones, once the last burst has landed.
    Step(120);
    anim->PlayAnim(9);
    EXPECT_EQ(Coins(), 9u);
    EXPECT_EQ(anim->LiveCoins(), 9);
    Step(120);
    EXPECT_EQ(anim->LiveCoins(), 0);
}

}  // namespace
}  // namespace mw::test
