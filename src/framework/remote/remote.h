#pragma once
// Remote: string values for a designer-chosen list of keys, read from the analytics service's
// remote configuration, kept across scene loads and in the preference store, and announced when
// they arrive. Lives in the entry scene; a later copy of that scene brings a duplicate, which
// destroys its own object.
//
// Until the configuration is ready the map holds the values stored by an earlier run (when any key
// ever received a value) or "None" for the two banned-level keys. OnRemoteFetched is raised on the
// first frame the configuration is ready, and on every frame after until some key receives a
// non-empty value.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/state/mono_singleton.h"
#include "platform/core/event.h"

namespace mw::BaseTemplate {

class Remote : public MonoSingleton<Remote> {
    MW_COMPONENT(Remote, MonoSingleton<Remote>)

  public:
    using ValueMap = std::map<std::string, std::string, std::less<>>;
    static void Describe(TypeBuilder<Remote>& t);

    const ValueMap& RemoteValues() const { return _remotes; }
    // The value of `key`, or `def` when the map has none.
    std::string Value(std::string_view key, std::string_view def = "") const;
    bool HaveKey(std::string_view key) const { return _remotes.find(key) != _remotes.end(); }
    bool IsFetched() const { return _isFetched; }

    // Raised on the frame the values arrive (see above). Main thread, during OnFrame.
    Event<> OnRemoteFetched;

    void OnCreate() override;
    void OnFrame() override;

    // Designer values.
    std::vector<std::string> _keysToFetch{"banned_lvl1", "banned_lvl2"};
    bool _initializeAnalytics = true;

  private:
    bool _isFetched = false;
    ValueMap _remotes;
};

}  // namespace mw::BaseTemplate
