#pragma once
// Tweens: a value of a target object driven from its current value to an end value over a duration.
//
//   Tween::LocalMove(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutSine).SetDelay(0.2f).OnComplete([] {...});
//   Tween::To<float>(image, [image] { return image->Alpha(); }, [image](float a) { image->SetAlpha(a); },
//                    1.0f, 0.5f).SetUnscaled();
//   auto seq = Tween::Sequence(needle);
//   seq.Append(Tween::LocalRotate(needle, {0, 0, 85}, 1)).AppendInterval(0.2f).AppendCallback([] {...});
//
// Contract:
// - Tweens run in TweenRunner's AfterFrame, after scheduled calls and routines, on the game clock
//   (SetUnscaled: the unscaled clock, which keeps running at time scale 0).
// - A tween made during a frame takes its first step in that frame's pass without advancing: it
//   captures its start value (after its delay) then, and advances from the next frame on. So a
//   1-second tween made between two frames reaches its end on the 60th frame at 60 fps.
// - The target is held by handle: once it is destroyed the tween ends silently (no OnComplete), and
//   the getter and setter are never called again. Bind the tween to the object the setter touches.
// - Settings (ease, delay, loops, clock, relative, callbacks) are made right after creation, before
//   the first frame; a tween added to a sequence must be fully set up before it is added.
// - Completion applies the end value (the start value after an even number of yoyo loops), then
//   calls OnComplete once. Killing calls nothing.
// - Value tweens default to Ease::OutQuad, sequences to Ease::Linear. Loops: 1 by default, -1 forever.
// - Storage is pooled: a running tween allocates nothing per frame; functions are stored at creation.
// - Main thread only. Handles stay valid (answering "inactive") after their tween ends, for as long as
//   the engine lives.
#include <cstdint>
#include <functional>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/color.h"
#include "platform/tween/ease.h"

namespace mw {

class Object;
class Transform;
class TweenRunner;
class AnimationCurve;

enum class LoopType : std::uint8_t {
    Restart,  // every loop runs start -> end
    Yoyo,     // odd loops run back end -> start
};

namespace detail {
enum class TweenKind : std::uint8_t {
    Float,
    Vec2,
    Vec3,
    Vec4,
    Color,
    Quat,   // spherical interpolation, shortest way
    Euler,  // degrees, each axis the shortest way (relative: exactly the given turn)
};

// Values travel as vec4 inside the runner.
template <class T>
struct TweenTraits;
template <>
struct TweenTraits<float> {
    static constexpr TweenKind kind = TweenKind::Float;
    static glm::vec4 Pack(float v) { return {v, 0, 0, 0}; }
    static float Unpack(const glm::vec4& v) { return v.x; }
};
template <>
struct TweenTraits<glm::vec2> {
    static constexpr TweenKind kind = TweenKind::Vec2;
    static glm::vec4 Pack(const glm::vec2& v) { return {v, 0, 0}; }
    static glm::vec2 Unpack(const glm::vec4& v) { return {v.x, v.y}; }
};
template <>
struct TweenTraits<glm::vec3> {
    static constexpr TweenKind kind = TweenKind::Vec3;
    static glm::vec4 Pack(const glm::vec3& v) { return {v, 0}; }
    static glm::vec3 Unpack(const glm::vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct TweenTraits<glm::vec4> {
    static constexpr TweenKind kind = TweenKind::Vec4;
    static glm::vec4 Pack(const glm::vec4& v) { return v; }
    static glm::vec4 Unpack(const glm::vec4& v) { return v; }
};
template <>
struct TweenTraits<Color> {
    static constexpr TweenKind kind = TweenKind::Color;
    static glm::vec4 Pack(const Color& c) { return {c.r, c.g, c.b, c.a}; }
    static Color Unpack(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
};
template <>
struct TweenTraits<glm::quat> {
    static constexpr TweenKind kind = TweenKind::Quat;
    static glm::vec4 Pack(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
    static glm::quat Unpack(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
};

// The target is passed back resolved (nullptr for target-less tweens).
using TweenGetter = std::function<glm::vec4(Object* target)>;
using TweenSetter = std::function<void(Object* target, const glm::vec4& value)>;
}  // namespace detail

template <class T>
concept Tweenable = requires {
    detail::TweenTraits<T>::kind;
};

// A small handle on a tween or sequence. Every call on a handle whose tween has ended is a no-op.
class TweenHandle {
  public:
    TweenHandle() = default;

    TweenHandle& SetEase(Ease ease);
    // Flash: `flashes` legs, `period` in [-1, 1] (see Ease::Flash).
    TweenHandle& SetEase(Ease ease, float flashes, float period = 0);
    // The curve is copied. Normalised time 0..1 is mapped onto the curve's first..last key time.
    TweenHandle& SetEase(const AnimationCurve& curve);
    // Seconds before it starts (on its own clock); the start value is read when the delay is over.
    TweenHandle& SetDelay(float seconds);
    // loops: the number of runs, -1 forever (0 counts as 1).
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& SetUnscaled(bool unscaled = true);
    // The end value is start + to (rotations: start then the given turn).
    TweenHandle& SetRelative(bool relative = true);
    TweenHandle& OnComplete(std::function<void()> fn);

    // Ends the tween now; with complete, as if it had run to its end (end value, OnComplete).
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    bool IsActive() const;
    // Seconds of one loop (sequences: their length so far); 0 when inactive.
    float Duration() const;

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

  protected:
    friend class TweenRunner;
    friend class SequenceHandle;
    TweenHandle(TweenRunner* runner, std::uint32_t index, std::uint32_t generation)
        : _runner(runner), _index(index), _generation(generation) {}

    TweenRunner* _runner = nullptr;
    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;
};

// A timeline of tweens, intervals and callbacks. Build it in the frame it was made in; once it has
// started, additions are refused with a warning. A tween given to a sequence belongs to it: it runs
// on the sequence's clock, its own delay offsets it within the sequence, endless loops count as one.
// Sequences do not nest.
// Callbacks fire when the timeline passes them going forward (every loop, yoyo loops on the way out).
class SequenceHandle : public TweenHandle {
  public:
    SequenceHandle() = default;

    // At the end of the sequence so far.
    SequenceHandle& Append(TweenHandle tween);
    // At the start of the element added last.
    SequenceHandle& Join(TweenHandle tween);
    // At `seconds` from the sequence start.
    SequenceHandle& Insert(float seconds, TweenHandle tween);
    SequenceHandle& AppendInterval(float seconds);
    // Moves everything later by `seconds`.
    SequenceHandle& PrependInterval(float seconds);
    SequenceHandle& AppendCallback(std::function<void()> fn);
    SequenceHandle& InsertCallback(float seconds, std::function<void()> fn);

  private:
    friend class TweenRunner;
    using TweenHandle::TweenHandle;
};

class Tween {
  public:
    // Any float / vec2 / vec3 / vec4 / quat / Color through a getter and a setter, bound to `target`
    // (any engine object, or nullptr for a tween that nothing can end early).
    template <Tweenable T>
    static TweenHandle To(Object* target, std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T to, float duration) {
        using Traits = detail::TweenTraits<T>;
        return Create(
            target, Traits::kind, [get = std::move(getter)](Object*) { return Traits::Pack(get()); },
            [set = std::move(setter)](Object*, const glm::vec4& v) { set(Traits::Unpack(v)); },
            Traits::Pack(to), duration);
    }

    // Transform tweens; the transform is the target.
    static TweenHandle LocalMove(Transform& transform, const glm::vec3& to, float duration);
    static TweenHandle Move(Transform& transform, const glm::vec3& to, float duration);
    static TweenHandle LocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration);
    static TweenHandle Rotate(Transform& transform, const glm::vec3& eulerDegrees, float duration);
    static TweenHandle LocalRotate(Transform& transform, const glm::quat& to, float duration);
    static TweenHandle Rotate(Transform& transform, const glm::quat& to, float duration);
    static TweenHandle Scale(Transform& transform, const glm::vec3& to, float duration);
    static TweenHandle Scale(Transform& transform, float uniform, float duration);

    static SequenceHandle Sequence(Object* target = nullptr);

    // Every running top-level tween and sequence bound to `target` (tweens inside sequences are
    // left to their sequence): killed, or completed (end values, OnComplete). Answers how many.
    static int Kill(const Object* target, bool complete = false);
    static bool IsTweening(const Object* target);
    // Keeps an ease curve with `owner`'s engine ahead of play (at a component's creation), so the
    // first tween in play that eases by an equal curve copies none.
    static void PrepareEase(const Object& owner, const AnimationCurve& curve);

    // The door the typed helpers use; other areas build their own helpers on it. The tween runs in
    // the engine of `target` (a component or scene object), else in Engine::Current(). An inactive
    // handle and an error line when there is no engine.
    static TweenHandle Create(Object* target, detail::TweenKind kind, detail::TweenGetter getter,
                              detail::TweenSetter setter, const glm::vec4& to, float duration);
};

}  // namespace mw
