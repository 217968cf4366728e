#pragma once
// Event<Args...>: an ordered list of subscribers. Raising calls them in subscription order.
// Subscribing during a raise adds a subscriber that is first called by the next raise;
// unsubscribing during a raise takes effect at once (a removed subscriber is not called).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace mw {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    SubscriptionId Subscribe(Callback fn) {
        SubscriptionId id = ++_nextId;
        _subs.push_back({id, std::move(fn)});
        return id;
    }
    void Unsubscribe(SubscriptionId id) {
        for (auto& s : _subs) {
            if (s.id == id) s.id = 0;
        }
        if (_raising == 0) Compact();
    }
    void Clear() {
        for (auto& s : _subs) s.id = 0;
        if (_raising == 0) Compact();
    }
    bool HasSubscribers() const {
        for (auto& s : _subs)
            if (s.id != 0) return true;
        return false;
    }
    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& s : _subs) n += s.id != 0;
        return n;
    }

    void Raise(Args... args) {
        ++_raising;
        const std::size_t count = _subs.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (_subs[i].id == 0) continue;
            // Copy: the callback may unsubscribe itself, which must not destroy the running function.
            Callback fn = _subs[i].fn;
            fn(args...);
        }
        if (--_raising == 0) Compact();
    }

private:
    struct Sub {
        SubscriptionId id;
        Callback fn;
    };
    void Compact() {
        std::erase_if(_subs, [](const Sub& s) { return s.id == 0; });
    }
    std::vector<Sub> _subs;
    SubscriptionId _nextId = 0;
    int _raising = 0;
};

}  // namespace mw
