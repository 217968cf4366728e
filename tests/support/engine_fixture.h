#pragma once
// Shared test scaffolding: an engine over a temporary assets folder, a frame stepper, and a component
// that records the hooks it receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace mw::test {

// A unique folder under the system temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return _path; }
    // Writes `text` to Path()/relative, creating folders.
    void Write(const std::string& relative, const std::string& text) const;
    void WriteJson(const std::string& relative, const nlohmann::json& j) const { Write(relative, j.dump(2)); }

private:
    std::filesystem::path _path;
};

// An engine whose assets live in a fresh temporary folder.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine(std::make_unique<Engine>(assets.Path().string())) {}

    // Advances `n` frames of `dt` unscaled seconds.
    void Step(int n = 1, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine->Tick(dt);
    }
    // Advances frames until `seconds` of unscaled time have passed.
    void StepSeconds(double seconds, double dt = 1.0 / 60.0) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        Step(n, dt);
    }
    Scene& TestScene() {
        if (!engine->ActiveScene()) engine->CreateScene("Test");
        return *engine->ActiveScene();
    }

    TempDir assets;
    // Declared before the engine so it outlives the hooks the engine's teardown sends.
    std::vector<std::string> journal;
    std::unique_ptr<Engine> engine;
};

// Appends "<name>:<Hook>" to a shared journal for every hook it receives.
class Recorder : public Component {
    MW_COMPONENT(Recorder, Component)

public:
    static void Describe(TypeBuilder<Recorder>& t);

    std::vector<std::string>* journal = nullptr;
    std::string label = "r";
    int value = 0;

    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnDisable() override { Note("Disable"); }
    void OnStart() override { Note("Start"); }
    void OnFrame() override { Note("Frame"); }
    void OnPhysicsStep() override { Note("Physics"); }
    void OnLateFrame() override { Note("Late"); }
    void OnDestroyed() override { Note("Destroyed"); }
    void OnQuit() override { Note("Quit"); }

    static std::vector<std::string>* defaultJournal;

private:
    void Note(const char* hook) {
        auto* j = journal ? journal : defaultJournal;
        if (j) j->push_back(label + ":" + hook);
    }
};

}  // namespace mw::test
