#pragma once
// SceneReference: a scene named by its path in the build, as the engine names scenes
// ("scenes/level_01"). Authored as the path string, or as {"scenePath": "..."}.
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace mw {
class LoadContext;
class SaveContext;
template <class T, class Enable>
struct FieldCodec;
}  // namespace mw

namespace mw::BaseTemplate {

struct SceneReference {
    std::string scenePath;

    SceneReference() = default;
    SceneReference(std::string path) : scenePath(std::move(path)) {}

    const std::string& ScenePath() const { return scenePath; }
    void SetScenePath(std::string path) { scenePath = std::move(path); }
    operator const std::string&() const { return scenePath; }

    friend bool operator==(const SceneReference&, const SceneReference&) = default;
};

}  // namespace mw::BaseTemplate

namespace mw {
template <>
struct FieldCodec<BaseTemplate::SceneReference, void> {
    static void Read(BaseTemplate::SceneReference& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const BaseTemplate::SceneReference& v, SaveContext& s);
};
}  // namespace mw
