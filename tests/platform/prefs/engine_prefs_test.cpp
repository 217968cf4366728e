/*
 * Checks when the engine writes its preference store to disk: after a delay in ordinary frames,
 * before a scene load, and at shutdown once the other modules have quit. One test takes a single
 * engine through these moments in order, so each step starts from what the last one saved. A
 * second store opened on the same folder shows what has really reached the file.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/engine_module.h"
#include "platform/prefs/preference_store.h"
#include "support/engine_fixture.h"

namespace mw {
namespace {

// A module that saves something of its own on the way out, as the services and the ads do.
class SavesOnQuit : public EngineModule {
  public:
    explicit SavesOnQuit(Engine& engine) : _engine(engine) {}
    void Quit() override { _engine.Prefs().SetInt("saved_on_quit", 1); }

  private:
    Engine& _engine;
};

class EnginePrefsTest : public test::EngineTest {
  protected:
    // Opens a new store on each call, so the answer comes from the file and not from the engine's
    // memory; -1 means the key is not saved there.
    int OnDisk(const char* key) { return PreferenceStore(data.Path()).GetInt(key, -1); }
    test::TempDir data;
};

TEST_F(EnginePrefsTest, TheStoreIsWrittenWhenDueBeforeEveryLoadAndLastAtQuit) {
    engine->Prefs().SetInt("memory_only", 3);
    engine->SetPrefs(std::make_unique<PreferenceStore>(data.Path()));
    EXPECT_FALSE(engine->Prefs().HasKey("memory_only")) << "the application's store replaces the first one";

    engine->Prefs().SetInt("Currency", 250);
    StepSeconds(0.5);
    EXPECT_EQ(OnDisk("Currency"), -1) << "not written before the auto-save delay";
    StepSeconds(0.6);
    EXPECT_EQ(OnDisk("Currency"), 250);

    assets.WriteJson("scenes/next.scene.json", {{"objects", nlohmann::json::array()}});
    engine->Prefs().SetInt("Currency", 300);
    engine->LoadScene("scenes/next");
    Step(1);
    EXPECT_EQ(OnDisk("Currency"), 300) << "flushed before the load";

    engine->GetModule<SavesOnQuit>();
    engine->Shutdown();
    EXPECT_EQ(OnDisk("saved_on_quit"), 1) << "the store flushes after every other module's Quit";
}

}  // namespace
}  // namespace mw
