#pragma once
// TweenRunner: the engine module that owns and advances every tween and sequence (see tween.h for
// the contract). Runs in AfterFrame after the scheduler and the routine runner.
#include <cstddef>
#include <memory>

#include "platform/core/engine_module.h"
#include "platform/tween/tween.h"

namespace mw {

class Engine;

class TweenRunner : public EngineModule {
  public:
    static constexpr int kOrder = 300;

    explicit TweenRunner(Engine& engine);
    ~TweenRunner() override;
    int Order() const override { return kOrder; }

    TweenHandle Create(Object* target, detail::TweenKind kind, detail::TweenGetter getter,
                       detail::TweenSetter setter, const glm::vec4& to, float duration);
    SequenceHandle CreateSequence(Object* target);
    int KillTarget(const Object* target, bool complete);
    bool IsTweening(const Object* target) const;
    // Running top-level tweens and sequences.
    std::size_t ActiveCount() const;
    // Makes room for `count` more tweens up front (creation then allocates no slots).
    void Reserve(std::size_t count);
    // Keeps a copy of the curve for the tweens that ease by an equal one (see Tween::PrepareEase).
    void ShareCurve(const AnimationCurve& curve);

    void AfterFrame() override;

    struct Impl;  // the pool; defined in tween_runner.cpp

  private:
    friend class TweenHandle;
    friend class SequenceHandle;
    std::unique_ptr<Impl> _impl;
};

}  // namespace mw
