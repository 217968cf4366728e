/*
 * Runs value tweens and sequences of them from a pool of slots that AfterFrame steps once per
 * call. A handle holds a slot index and a generation and looks the pair up on each call, so calls
 * on an ended tween do nothing. A step adds frame time to the slot's clock, takes off the delay,
 * then writes an eased value through the setter or moves a sequence over its items. Ending a tween
 * only marks its slot dead; Compact returns dead slots to the free list after all steps, so
 * indices stay good while callbacks run. A tween placed in a sequence is driven by that sequence
 * alone.
 */
#include "platform/tween/tween_runner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/animation_curve.h"

namespace mw {
namespace {

using detail::TweenKind;

// Clock sums of float frame times land a hair off exact values (60 × 1/60 s); within this much of
// a delay or an end counts as reached.
constexpr double kTolerance = 1e-5;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// More loops than this crossed in one frame are skipped rather than played through.
constexpr int kMaxLoopsPerFrame = 4;

// A slot goes Free to Alive in Allocate, to Dead in Kill, and back to Free in Recycle. Dead is a
// state of its own because lists and running callbacks may still refer to the slot until Compact.
enum class SlotState : std::uint8_t { Free, Alive, Dead };

// One entry on a sequence's timeline, either a nested tween or a callback. Callbacks keep a span
// of 0.
struct SeqItem {
    double position = 0;
    // Delay plus all loops of the child, worked out when it is added, so the child's delay and
    // loops have to be set before that.
    double span = 0;
    std::uint32_t child = kNone;  // a nested tween's slot, or kNone for a callback
    std::function<void()> callback;
};

// Holds either a value tween or a sequence. Delay, clock, loops, ease and OnComplete serve both.
struct Slot {
    // Raised by Kill and kept through reuse, so a handle from an earlier use of the slot no longer
    // matches.
    std::uint32_t generation = 1;
    SlotState state = SlotState::Free;
    bool isSequence = false;
    // Set once a sequence has taken the tween; the per-frame step and the searches by target then
    // pass it over.
    bool nested = false;
    // Set when the first step past the delay has read the start value.
    bool started = false;
    bool completedOnce = false;  // nested tweens: OnComplete fired in this loop of the sequence
    bool unscaled = false;
    bool relative = false;
    bool hasTarget = false;
    TweenKind kind = TweenKind::Float;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    // -1 means endless; otherwise at least 1.
    int loops = 1;
    float flashes = 1;
    float period = 0;
    // Seconds of a single loop, without the delay.
    float duration = 0;
    float delay = 0;
    double elapsed = 0;  // own-clock seconds since the first step, delay included
    // Step adds no time in this frame, so a tween made during a frame starts its clock at zero.
    std::uint64_t createdFrame = 0;
    Handle target;
    // `to` is what the caller asked for, a target value or an offset when relative; Startup
    // derives start and end from it. Quaternions are stored as x, y, z, w.
    glm::vec4 to{0}, start{0}, end{0};
    std::shared_ptr<const AnimationCurve> curve;
    detail::TweenGetter get;
    detail::TweenSetter set;
    std::function<void()> onComplete;
    // Sequences.
    std::vector<SeqItem> items;  // by position, insertion order among equals
    // Seconds of one loop, trailing intervals included.
    double length = 0;
    // Where the latest addition begins; Join places its tween here.
    double lastStart = 0;
    int loop = 0;        // current loop
    double cursor = -1;  // local time reached in the current loop; -1: nothing evaluated yet
};

// Signed turn per axis in the range above -180 up to 180. From 350 to 10 the difference is -340,
// which becomes +20; exactly half a turn comes out as +180.
glm::vec3 ShortestTurn(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 d = to - from;
    for (int i = 0; i < 3; ++i) {
        // fmod keeps the sign and leaves less than a full turn either way, so one correction below
        // is enough.
        d[i] = std::fmod(d[i], 360.0f);
        if (d[i] > 180) d[i] -= 360;
        if (d[i] <= -180) d[i] += 360;
    }
    return d;
}

glm::quat AsQuat(const glm::vec4& v) {
    // The constructor takes w first, while the vector keeps it last.
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 AsVec(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

// Slots in fixed blocks: references stay valid while callbacks create tweens, and neighbours share
// cache lines (a deque of slots this size would hold one per block).
class SlotPool {
  public:
    static constexpr std::uint32_t kBlockBits = 8;
    static constexpr std::uint32_t kBlockSize = 1u << kBlockBits;

    // The high bits pick the block and the low 8 bits the entry: index 300 is entry 44 of block 1.
    Slot& operator[](std::uint32_t i) { return _blocks[i >> kBlockBits][i & (kBlockSize - 1)]; }
    const Slot& operator[](std::uint32_t i) const { return _blocks[i >> kBlockBits][i & (kBlockSize - 1)]; }
    std::uint32_t size() const { return _size; }
    // The block's slots are built together, so most calls only raise the count. Growing the list
    // moves the block pointers, not the slots themselves.
    void emplace_back() {
        if ((_size >> kBlockBits) >= _blocks.size()) _blocks.push_back(std::make_unique<Slot[]>(kBlockSize));
        ++_size;
    }

  private:
    std::vector<std::unique_ptr<Slot[]>> _blocks;
    std::uint32_t _size = 0;
};

struct TweenRunner::Impl {
    explicit Impl(Engine& e) : engine(e) { slots.emplace_back(); }  // slot 0 stays unused: handle 0 is none

    Engine& engine;
    SlotPool slots;
    // Used as a stack: the slot freed last is handed out first.
    std::vector<std::uint32_t> free;
    // Curves eased with lately, shared by every tween that asks for an equal one: the same pop or
    // bounce started again and again costs no copy.
    std::vector<std::shared_ptr<const AnimationCurve>> curves;
    // The entry to replace next once the list is full, going round in turn.
    std::size_t nextCurve = 0;

    // Finds an equal curve by value, or copies the given one and remembers the copy.
    std::shared_ptr<const AnimationCurve> SharedCurve(const AnimationCurve& curve) {
        constexpr std::size_t kKept = 16;
        for (const auto& c : curves)
            if (*c == curve) return c;
        auto made = std::make_shared<const AnimationCurve>(curve);
        if (curves.capacity() < kKept) curves.reserve(kKept);
        if (curves.size() < kKept) {
            curves.push_back(made);
        } else {
            // Tweens still using the replaced curve keep it alive through their own pointer.
            curves[nextCurve] = made;
            nextCurve = (nextCurve + 1) % kKept;
        }
        return made;
    }
    std::vector<std::uint32_t> active;  // top-level, creation order; dead and nested ones until compaction

    // Null for index 0, an index out of range, a dead slot or an older generation. Handle calls
    // rely on this check.
    Slot* Find(std::uint32_t index, std::uint32_t generation) {
        if (index == 0 || index >= slots.size()) return nullptr;
        Slot& s = slots[index];
        return s.generation == generation && s.state == SlotState::Alive ? &s : nullptr;
    }

    // A sequence takes a free slot that was a sequence before when there is one: it kept its items'
    // capacity, so a sequence remade in play (a needle sweeping again) allocates nothing.
    std::uint32_t Allocate(bool sequence = false) {
        std::uint32_t index;
        if (sequence)
            for (std::size_t i = free.size(); i-- > 0;)
                if (slots[free[i]].items.capacity() > 0) {
                    // Brings the chosen slot to the back, where the pop below takes it.
                    std::swap(free[i], free.back());
                    break;
                }
        if (!free.empty()) {
            index = free.back();
            free.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& s = slots[index];
        s.state = SlotState::Alive;
        s.createdFrame = engine.GetClocks().frameCount;
        // This may happen while the list is being walked, so walkers that run callbacks go by
        // position and take the count first.
        active.push_back(index);
        return index;
    }

    // Back to defaults, keeping the generation and the items' capacity.
    void Recycle(std::uint32_t index) {
        Slot& s = slots[index];
        // Compact drops nested tweens from the active list without freeing them, so this is their
        // way back to the free list.
        for (const SeqItem& it : s.items)
            if (it.child != kNone) Recycle(it.child);
        const std::uint32_t generation = s.generation;
        // The vector is moved out around the reset: its entries and their callbacks are destroyed,
        // but its memory goes back into the slot.
        std::vector<SeqItem> items = std::move(s.items);
        items.clear();
        // Also sets the state to Free and releases the getter, setter, curve and whatever they
        // hold.
        s = Slot{};
        s.generation = generation;
        s.items = std::move(items);
        free.push_back(index);
    }

    // Ends a slot without writing a value or calling OnComplete. The contents stay until Recycle,
    // so code still working on the slot can go on reading it.
    void Kill(std::uint32_t index) {
        Slot& s = slots[index];
        if (s.state != SlotState::Alive) return;
        s.state = SlotState::Dead;
        // Done here rather than at reuse, so handles go stale at once.
        ++s.generation;
        for (const SeqItem& it : s.items)
            if (it.child != kNone) Kill(it.child);
    }

    // Null has two meanings, told apart by `gone`: no target was given and the tween runs on, or
    // the target no longer exists.
    Object* ResolveTarget(const Slot& s, bool& gone) {
        gone = false;
        if (!s.hasTarget) return nullptr;
        Object* o = HandleTable::Resolve(s.target);
        gone = o == nullptr;
        return o;
    }

    float Eased(const Slot& s, float p) const {
        if (s.ease == Ease::Curve && s.curve) {
            // Progress 0 to 1 is spread over the curve's own time range. With keys from 0.5 to
            // 2.5, a progress of 0.25 reads the curve at 1.0.
            const float t0 = s.curve->FirstTime(), t1 = s.curve->LastTime();
            return s.curve->Evaluate(t0 + (t1 - t0) * std::clamp(p, 0.0f, 1.0f));
        }
        return EaseValue(s.ease, p, s.flashes, s.period);
    }

    // Reads the start value on first use, not at creation, so a delayed tween sets off from where
    // the property is by then.
    void Startup(Slot& s, Object* target) {
        s.started = true;
        s.start = s.get ? s.get(target) : glm::vec4(0);
        switch (s.kind) {
            case TweenKind::Quat: {
                const glm::quat from = AsQuat(s.start), to = AsQuat(s.to);
                // Multiplying on the right applies a relative turn in the rotated object's own
                // axes.
                s.end = AsVec(s.relative ? from * to : to);
                break;
            }
            case TweenKind::Euler: {
                const glm::vec3 from(s.start);
                // A relative turn is taken as given, so 720 degrees stays two full turns; an
                // absolute one goes the short way.
                const glm::vec3 turn = s.relative ? glm::vec3(s.to) : ShortestTurn(from, glm::vec3(s.to));
                // The end may pass 360: from 350 to 10 it is 370, so that the blend runs steadily
                // upwards.
                s.end = glm::vec4(from + turn, 0);
                break;
            }
            default:
                s.end = s.relative ? s.start + s.to : s.to;
        }
    }

    void Write(Slot& s, Object* target, float e) {
        if (!s.set) return;
        // Blending the four components directly would leave unit length and turn at an uneven
        // speed.
        if (s.kind == TweenKind::Quat) {
            s.set(target, AsVec(glm::slerp(AsQuat(s.start), AsQuat(s.end), e)));
        } else {
            s.set(target, s.start + (s.end - s.start) * e);
        }
    }

    // Value at `tau` seconds past the delay, within the running loops.
    void Apply(Slot& s, Object* target, double tau) {
        // Needs a duration above zero, which the callers check first. With a duration of 2 and tau
        // at 2.5, loop 1 is a quarter done: progress is 0.25 in Restart, 0.75 when that loop runs
        // backwards.
        const double d = s.duration;
        const double loopIndex = std::floor(tau / d);
        const double local = tau - loopIndex * d;
        const bool forward = s.loopType == LoopType::Restart || (static_cast<long long>(loopIndex) & 1) == 0;
        float p = static_cast<float>(local / d);
        if (!forward) p = 1 - p;
        Write(s, target, Eased(s, p));
    }

    // End value of the last loop (for endless loops: of the loop in progress).
    void ApplyFinal(Slot& s, Object* target) {
        int lastLoop = s.loops - 1;
        if (s.loops < 0) {
            const double tau = std::max(0.0, s.elapsed - s.delay);
            // Only odd or even matters here, so the loop number is reduced to 0 or 1 before the
            // cast and cannot overflow. With duration 2, delay 1 and elapsed 6, loop 2 is running,
            // which counts as even.
            lastLoop = s.duration > 0 ? static_cast<int>(std::fmod(std::floor(tau / s.duration), 2.0)) : 0;
        }
        const bool forward = s.loopType == LoopType::Restart || lastLoop % 2 == 0;
        // A loop that runs backwards ends at progress 0. Both ends go through the ease, since a
        // curve need not end at 1.
        Write(s, target, Eased(s, forward ? 1.0f : 0.0f));
    }

    // Ends a top-level tween after its end value was applied.
    void Finish(std::uint32_t index) {
        // Taken out before the kill and called last, so inside the callback the tween already
        // counts as ended and its handle is inactive.
        std::function<void()> fn = std::move(slots[index].onComplete);
        // A moved-from function has no defined content, so it is emptied explicitly.
        slots[index].onComplete = nullptr;
        Kill(index);
        if (fn) fn();
    }

    // Calls a function stored in a slot that may run again later (loops), without copying it, and
    // puts it back unless the slot was reused meanwhile.
    template <class Member>
    void CallKept(std::uint32_t index, Member get) {
        Slot& s = slots[index];
        const std::uint32_t generation = s.generation;
        // The call runs from a local, so a callback that replaces its own stored function does not
        // destroy the one being executed.
        std::function<void()> fn = std::move(get(s));
        get(s) = nullptr;
        if (fn) fn();
        Slot& after = slots[index];
        // Kill changes the generation too, so an ended slot gets nothing back. The generation is
        // tested first, before `get` looks into the slot, and a function set by the callback
        // itself is kept.
        if (after.generation == generation && !get(after)) get(after) = std::move(fn);
    }

    void UpdateValue(std::uint32_t index, Object* target, double tau) {
        Slot& s = slots[index];
        if (!s.started) Startup(s, target);
        const double total =
            s.loops < 0 ? std::numeric_limits<double>::infinity() : double(s.loops) * s.duration;
        // With a duration of 1, a tau of 0.999995 already ends the tween. The exact end value is
        // written before Finish, so OnComplete sees it in place.
        if (s.duration <= 0 || tau + kTolerance >= total) {
            ApplyFinal(s, target);
            Finish(index);
            return;
        }
        Apply(s, target, tau);
    }

    // ---- sequences ----

    double EaseSequenceTime(const Slot& s, double t) const {
        // Times outside the loop pass unchanged, which keeps the cursor's -1 before all items even
        // when an ease is set.
        if (s.ease == Ease::Linear || s.length <= 0 || t < 0 || t > s.length) return t;
        // With a length of 4 and an ease giving 0.25 at the midpoint, second 2 becomes second 1.
        // An ease that dips or overshoots can make sequence time run backwards for a while.
        return double(Eased(s, static_cast<float>(t / s.length))) * s.length;
    }

    // A nested tween at `local` seconds from its place in the sequence.
    void ApplyChild(std::uint32_t ci, double local, bool forward) {
        Slot& c = slots[ci];
        bool gone;
        Object* target = ResolveTarget(c, gone);
        // A child whose target is gone is passed over; the rest of the sequence goes on.
        if (gone) return;
        // Before its delay a child that never started is left alone. One that did start is being
        // played backwards, so it is held at its start value.
        if (local + kTolerance < c.delay) {
            if (!c.started) return;
            local = c.delay;
        }
        const double tau = std::max(0.0, local - c.delay);
        if (!c.started) Startup(c, target);
        const double total = double(c.loops) * c.duration;
        if (c.duration <= 0 || tau + kTolerance >= total) {
            ApplyFinal(c, target);
            // A frame may end just short of the child's end and still count as finished, and the
            // next window then touches the child again. The flag keeps OnComplete to one call per
            // loop.
            if (forward && !c.completedOnce) {
                c.completedOnce = true;
                CallKept(ci, [](Slot& x) -> std::function<void()>& { return x.onComplete; });
            }
        } else {
            Apply(c, target, tau);
        }
    }

    // Evaluates the sequence's items over sequence time a -> b. False when a callback ended it.
    bool EvalItems(std::uint32_t index, double a, double b) {
        const std::uint32_t generation = slots[index].generation;
        const bool forward = b >= a;
        const double lo = std::min(a, b), hi = std::max(a, b);
        const std::size_t n = slots[index].items.size();
        for (std::size_t k = 0; k < n; ++k) {
            // Going backwards, later items are written first, so where two drive the same property
            // the earlier one has the last word.
            const std::size_t i = forward ? k : n - 1 - k;
            const SeqItem& it = slots[index].items[i];
            if (it.child == kNone) {
                // The window leaves out its start and includes its end, so a callback on the
                // border of two frames runs once. From a cursor of -1, one at position 0 is caught
                // as well. Backward moves run no callbacks.
                if (forward && a < it.position && it.position <= b) {
                    CallKept(index, [i](Slot& x) -> std::function<void()>& { return x.items[i].callback; });
                    // The callback may have killed this sequence, so its state is checked again
                    // before going on.
                    const Slot& s = slots[index];
                    if (s.state != SlotState::Alive || s.generation != generation) return false;
                }
                continue;
            }
            // An item passed over in a single frame still overlaps the window. At position 1 with
            // span 0.1, a move from 0.9 to 1.5 is clamped to 0.1 and writes its end value.
            if (hi < it.position || lo > it.position + it.span) continue;
            const std::uint32_t ci = it.child;
            // A child killed through its own handle stays in the list and is ignored.
            if (slots[ci].state != SlotState::Alive) continue;
            // Without a start value there is nothing to go back to.
            if (!forward && !slots[ci].started) continue;
            ApplyChild(ci, std::clamp(b - it.position, 0.0, it.span), forward);
            const Slot& s = slots[index];
            if (s.state != SlotState::Alive || s.generation != generation) return false;
        }
        return true;
    }

    // Moves the current loop's local time from the cursor to `local`.
    bool SeqWindow(std::uint32_t index, double local) {
        Slot& s = slots[index];
        const bool forwardLoop = s.loopType == LoopType::Restart || s.loop % 2 == 0;
        const double from = s.cursor, len = s.length;
        // A backward loop is mirrored before easing: with length 4, moving the cursor from 1 to 2
        // plays sequence time 3 to 2. The cursor itself always counts upwards.
        double a = forwardLoop ? from : len - from;
        double b = forwardLoop ? local : len - local;
        a = EaseSequenceTime(s, a);
        b = EaseSequenceTime(s, b);
        if (!EvalItems(index, a, b)) return false;
        // Stored only if the sequence survived, and before easing, so the next window begins where
        // this one stopped.
        slots[index].cursor = local;
        return true;
    }

    void StartLoop(Slot& s) {
        // Lets callbacks at position 0 run again. Children stay started, so later loops replay
        // from the start values read the first time.
        s.cursor = -1;
        for (const SeqItem& it : s.items)
            if (it.child != kNone) slots[it.child].completedOnce = false;
    }

    bool SeqGoTo(std::uint32_t index, int loop, double local) {
        {
            Slot& s = slots[index];
            // Going from loop 2 to loop 10 crosses 8, so the cursor jumps to the end of loop 9 and
            // only loop 10 is played from its beginning.
            if (loop - s.loop > kMaxLoopsPerFrame) {
                s.loop = loop - 1;
                s.cursor = s.length;
            }
        }
        // Each loop crossed is played to its end, so its callbacks and end values are not lost in
        // a long frame.
        while (slots[index].loop < loop) {
            if (!SeqWindow(index, slots[index].length)) return false;
            Slot& s = slots[index];
            ++s.loop;
            StartLoop(s);
        }
        return SeqWindow(index, local);
    }

    void UpdateSequence(std::uint32_t index, double tau, bool complete) {
        Slot& s = slots[index];
        if (!s.started) {
            s.started = true;
            s.loop = 0;
            s.cursor = -1;
        }
        const double len = s.length;
        const double total = s.loops < 0 ? std::numeric_limits<double>::infinity() : double(s.loops) * len;
        // An empty sequence ends on its first update, which also keeps the division below away
        // from zero.
        const bool finishing = complete || len <= 0 || tau + kTolerance >= total;
        int loop;
        double local;
        if (finishing) {
            // An endless sequence asked to complete stops at the end of the loop it is in.
            loop = s.loops < 0 ? s.loop : s.loops - 1;
            local = len;
        } else {
            // With length 2 and tau 5 this gives loop 2, second 1.
            loop = static_cast<int>(std::floor(tau / len));
            local = tau - double(loop) * len;
        }
        // False means a callback ended the sequence, so OnComplete must not follow.
        if (!SeqGoTo(index, loop, local)) return;
        if (finishing) Finish(index);
    }

    // ---- per frame and by request ----

    void Step(std::uint32_t index, const Clocks& c) {
        Slot& s = slots[index];
        if (s.state != SlotState::Alive || s.nested) return;
        bool gone;
        Object* target = ResolveTarget(s, gone);
        // A lost target ends the tween without OnComplete.
        if (gone) {
            Kill(index);
            return;
        }
        if (s.createdFrame != c.frameCount) s.elapsed += s.unscaled ? c.unscaledDelta : c.delta;
        if (s.elapsed + kTolerance < s.delay) return;
        // The tolerance can let a step through slightly before the delay is over, which would give
        // a negative time.
        const double tau = std::max(0.0, s.elapsed - s.delay);
        if (s.isSequence)
            UpdateSequence(index, tau, false);
        else
            UpdateValue(index, target, tau);
    }

    void Complete(std::uint32_t index) {
        Slot& s = slots[index];
        if (s.state != SlotState::Alive) return;
        bool gone;
        Object* target = ResolveTarget(s, gone);
        if (gone) {
            Kill(index);
            return;
        }
        if (s.isSequence) {
            // Plays the remaining items forward to the end, so their callbacks run as well.
            UpdateSequence(index, 0, true);
            return;
        }
        // Completing does not wait for the delay, so the start and end values may still have to be
        // worked out.
        if (!s.started) Startup(s, target);
        ApplyFinal(s, target);
        Finish(index);
    }

    // Packs living entries forward in place, which keeps creation order. It must run after the
    // steps: recycling earlier could reset a slot that a callback is still running from.
    void Compact() {
        std::size_t out = 0;
        for (std::uint32_t index : active) {
            Slot& s = slots[index];
            if (s.nested) continue;  // its sequence owns it now
            if (s.state == SlotState::Alive)
                active[out++] = index;
            else if (s.state == SlotState::Dead)
                Recycle(index);
        }
        active.resize(out);
    }
};

TweenRunner::TweenRunner(Engine& engine) : _impl(std::make_unique<Impl>(engine)) {}
// Defined here because destroying the pointer needs the complete Impl.
TweenRunner::~TweenRunner() = default;

TweenHandle TweenRunner::Create(Object* target, detail::TweenKind kind, detail::TweenGetter getter,
                                detail::TweenSetter setter, const glm::vec4& to, float duration) {
    const std::uint32_t index = _impl->Allocate();
    Slot& s = _impl->slots[index];
    s.kind = kind;
    // Without a target the tween runs until it ends or is killed.
    s.hasTarget = target != nullptr;
    if (target) s.target = target->GetHandle();
    s.get = std::move(getter);
    s.set = std::move(setter);
    s.to = to;
    // Also catches NaN and infinity. A duration of 0 writes the end value on the first step past
    // the delay.
    if (!std::isfinite(duration) || duration < 0) {
        Log::Warning("Tween : duration must be a number >= 0; using 0");
        duration = 0;
    }
    s.duration = duration;
    return TweenHandle(this, index, s.generation);
}

void TweenRunner::ShareCurve(const AnimationCurve& curve) {
    _impl->SharedCurve(curve);
}

SequenceHandle TweenRunner::CreateSequence(Object* target) {
    const std::uint32_t index = _impl->Allocate(true);
    Slot& s = _impl->slots[index];
    // Room for a usual sequence's steps, kept by the slot for the next sequence it serves.
    constexpr std::size_t kSteps = 8;
    if (s.items.capacity() < kSteps) s.items.reserve(kSteps);
    s.isSequence = true;
    // A value tween's default ease would bend the time of all the items.
    s.ease = Ease::Linear;
    s.hasTarget = target != nullptr;
    if (target) s.target = target->GetHandle();
    return SequenceHandle(this, index, s.generation);
}

// Returns how many tweens and sequences were ended. Tweens inside a sequence are not touched, even
// when they drive this target.
int TweenRunner::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    const Handle h = target->GetHandle();
    int n = 0;
    // Completing runs callbacks, and tweens they create for the same target are left running.
    const std::size_t count = _impl->active.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = _impl->active[i];
        const Slot& s = _impl->slots[index];
        if (s.state != SlotState::Alive || s.nested || !s.hasTarget || !(s.target == h)) continue;
        ++n;
        if (complete)
            _impl->Complete(index);
        else
            _impl->Kill(index);
    }
    return n;
}

// An object moved only by tweens inside a sequence counts as idle here, unless the sequence itself
// was given that target.
bool TweenRunner::IsTweening(const Object* target) const {
    if (!target) return false;
    const Handle h = target->GetHandle();
    for (std::uint32_t index : _impl->active) {
        const Slot& s = _impl->slots[index];
        if (s.state == SlotState::Alive && !s.nested && s.hasTarget && s.target == h) return true;
    }
    return false;
}

std::size_t TweenRunner::ActiveCount() const {
    std::size_t n = 0;
    for (std::uint32_t index : _impl->active) {
        const Slot& s = _impl->slots[index];
        // The list may still hold dead and nested entries, so its size is not the answer.
        n += s.state == SlotState::Alive && !s.nested;
    }
    return n;
}

// Makes slots ahead of time, so the next `count` tweens take ready ones and the active list does
// not grow for them.
void TweenRunner::Reserve(std::size_t count) {
    Impl& m = *_impl;
    m.free.reserve(m.free.size() + count);
    m.active.reserve(m.active.size() + count);
    // Pushed in reverse so that Allocate hands them out in index order.
    const std::uint32_t first = static_cast<std::uint32_t>(m.slots.size());
    for (std::size_t i = 0; i < count; ++i) m.slots.emplace_back();
    for (std::size_t i = count; i-- > 0;) m.free.push_back(first + static_cast<std::uint32_t>(i));
}

void TweenRunner::AfterFrame() {
    Impl& m = *_impl;
    const Clocks& c = m.engine.GetClocks();
    // Tweens made by callbacks below wait for the next frame.
    const std::size_t count = m.active.size();
    for (std::size_t i = 0; i < count; ++i) m.Step(m.active[i], c);
    m.Compact();
}

// ---- handles ----

namespace {
Slot* Resolve(TweenRunner::Impl* impl, std::uint32_t index, std::uint32_t generation) {
    return impl ? impl->Find(index, generation) : nullptr;
}
}  // namespace

// Declares `s` and leaves the calling method when the tween has ended, so a chain of settings on a
// stale handle does nothing.
#define MW_TWEEN_SLOT()                                                               \
    Slot* s = _runner ? Resolve(_runner->_impl.get(), _index, _generation) : nullptr; \
    if (!s) return *this

TweenHandle& TweenHandle::SetEase(Ease ease) {
    MW_TWEEN_SLOT();
    s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease, float flashes, float period) {
    MW_TWEEN_SLOT();
    s->ease = ease;
    s->flashes = flashes;
    s->period = period;
    return *this;
}

TweenHandle& TweenHandle::SetEase(const AnimationCurve& curve) {
    MW_TWEEN_SLOT();
    s->ease = Ease::Curve;
    s->curve = _runner->_impl->SharedCurve(curve);
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    MW_TWEEN_SLOT();
    // Negative, infinite and NaN delays become 0.
    s->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    MW_TWEEN_SLOT();
    // Any negative count becomes -1 for endless, and 0 becomes 1.
    s->loops = loops < 0 ? -1 : std::max(1, loops);
    s->loopType = type;
    return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    MW_TWEEN_SLOT();
    s->unscaled = unscaled;
    return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
    MW_TWEEN_SLOT();
    // Read only in Startup, so it has to be set before the tween starts.
    s->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    MW_TWEEN_SLOT();
    // Replaces an earlier function. On a tween inside a sequence it runs once in each forward loop
    // that reaches its end.
    s->onComplete = std::move(fn);
    return *this;
}

// With `complete` the end value is written and OnComplete runs; otherwise the property stays where
// it is and OnComplete does not run.
void TweenHandle::Kill(bool complete) {
    if (!_runner || !Resolve(_runner->_impl.get(), _index, _generation)) return;
    if (complete)
        _runner->_impl->Complete(_index);
    else
        _runner->_impl->Kill(_index);
}

// A tween inside a sequence stays active past its own end, until the sequence ends or it is
// killed.
bool TweenHandle::IsActive() const {
    return _runner && Resolve(_runner->_impl.get(), _index, _generation);
}

// Length of one loop without the delay, or 0 once ended.
float TweenHandle::Duration() const {
    const Slot* s = _runner ? Resolve(_runner->_impl.get(), _index, _generation) : nullptr;
    if (!s) return 0;
    return s->isSequence ? static_cast<float>(s->length) : s->duration;
}

#undef MW_TWEEN_SLOT

namespace {

// Checks and takes `tween` into the sequence at `position`. False (with a warning) when refused.
bool Adopt(TweenRunner::Impl& m, Slot& seq, std::uint32_t childIndex, std::uint32_t childGeneration,
           TweenRunner* childRunner, TweenRunner* seqRunner, double position) {
    // An index means something only within its own runner's pool, so the runners are compared
    // first.
    Slot* c = childRunner == seqRunner ? m.Find(childIndex, childGeneration) : nullptr;
    if (!c) {
        Log::Warning("Tween : cannot add an ended tween (or one of another engine) to a sequence");
        return false;
    }
    if (c == &seq || c->isSequence) {
        Log::Warning("Tween : sequences do not nest");
        return false;
    }
    // A tween still waiting out its delay already has time on its clock and is refused too.
    if (c->nested || c->started || c->elapsed > 0) {
        Log::Warning("Tween : a tween that already started or belongs to a sequence cannot be added to one");
        return false;
    }
    if (c->loops < 0) {
        Log::Warning("Tween : endless loops inside a sequence count as one loop");
        c->loops = 1;
    }
    c->nested = true;
    SeqItem item;
    item.position = std::max(0.0, position);
    // A delay of 0.5 and two loops of 1 second take 2.5 seconds.
    item.span = double(c->delay) + double(c->loops) * c->duration;
    item.child = childIndex;
    // Goes after items at the same position, so among equals the one added last is written last on
    // a forward pass.
    auto at = std::upper_bound(seq.items.begin(), seq.items.end(), item.position,
                               [](double p, const SeqItem& x) { return p < x.position; });
    seq.items.insert(at, std::move(item));
    seq.lastStart = std::max(0.0, position);
    // A joined or inserted tween may end before the others, so the length only grows.
    seq.length =
        std::max(seq.length, std::max(0.0, position) + double(c->delay) + double(c->loops) * c->duration);
    return true;
}

}  // namespace

// Items must stay fixed once the sequence runs, because EvalItems keeps their count and positions
// across callbacks. Time spent in the delay counts as started.
#define MW_SEQUENCE_SLOT()                                                                              \
    Slot* s = _runner ? Resolve(_runner->_impl.get(), _index, _generation) : nullptr;                   \
    if (!s) return *this;                                                                               \
    if (s->started || s->elapsed > 0) {                                                                 \
        Log::Warning("Tween : a sequence that already started cannot change; the addition is ignored"); \
        return *this;                                                                                   \
    }

SequenceHandle& SequenceHandle::Append(TweenHandle tween) {
    MW_SEQUENCE_SLOT();
    Adopt(*_runner->_impl, *s, tween._index, tween._generation, tween._runner, _runner, s->length);
    return *this;
}

// After appending tweens of 1 and 2 seconds, the joined one starts at second 1, together with the
// second.
SequenceHandle& SequenceHandle::Join(TweenHandle tween) {
    MW_SEQUENCE_SLOT();
    Adopt(*_runner->_impl, *s, tween._index, tween._generation, tween._runner, _runner, s->lastStart);
    return *this;
}

// Other items do not move. A following Join lines up with this tween.
SequenceHandle& SequenceHandle::Insert(float seconds, TweenHandle tween) {
    MW_SEQUENCE_SLOT();
    Adopt(*_runner->_impl, *s, tween._index, tween._generation, tween._runner, _runner, seconds);
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    MW_SEQUENCE_SLOT();
    // A Join after the interval starts where the interval starts, while an Append goes after it.
    s->lastStart = s->length;
    s->length += std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

SequenceHandle& SequenceHandle::PrependInterval(float seconds) {
    MW_SEQUENCE_SLOT();
    const double d = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    // All items move by the same amount, so their order still holds.
    for (SeqItem& it : s->items) it.position += d;
    s->length += d;
    s->lastStart += d;
    return *this;
}

namespace {
// Adds no time of its own; the length grows only when the position lies beyond the end. An empty
// function is ignored.
void AddCallback(Slot& seq, double position, std::function<void()> fn) {
    if (!fn) return;
    SeqItem item;
    item.position = std::max(0.0, position);
    item.callback = std::move(fn);
    auto at = std::upper_bound(seq.items.begin(), seq.items.end(), item.position,
                               [](double p, const SeqItem& x) { return p < x.position; });
    seq.items.insert(at, std::move(item));
    seq.lastStart = std::max(0.0, position);
    seq.length = std::max(seq.length, std::max(0.0, position));
}
}  // namespace

// Runs when all that was added before it is over. At the very end of a sequence it still comes
// before the sequence's OnComplete.
SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
    MW_SEQUENCE_SLOT();
    AddCallback(*s, s->length, std::move(fn));
    return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float seconds, std::function<void()> fn) {
    MW_SEQUENCE_SLOT();
    AddCallback(*s, std::isfinite(seconds) ? seconds : 0.0f, std::move(fn));
    return *this;
}

#undef MW_SEQUENCE_SLOT

// ---- the facade ----

namespace {

// Uses the engine that owns the component or scene object. A null target, or one of another type,
// falls back to the current engine.
TweenRunner* RunnerFor(const Object* target) {
    if (auto* c = dynamic_cast<const Component*>(target)) return &c->GetEngine().GetModule<TweenRunner>();
    if (auto* o = dynamic_cast<const SceneObject*>(target)) return &o->GetEngine().GetModule<TweenRunner>();
    if (Engine* e = Engine::Current()) return &e->GetModule<TweenRunner>();
    Log::Error("Tween : no engine to run the tween");
    return nullptr;
}

// The cast is not checked, so getters and setters using it must be paired with a Transform as
// target.
Transform& AsTransform(Object* o) {
    return *static_cast<Transform*>(o);
}

glm::vec4 V(const glm::vec3& v) {
    return {v, 0};
}
glm::vec3 V3(const glm::vec4& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

TweenHandle Tween::Create(Object* target, detail::TweenKind kind, detail::TweenGetter getter,
                          detail::TweenSetter setter, const glm::vec4& to, float duration) {
    TweenRunner* runner = RunnerFor(target);
    if (!runner) return {};
    return runner->Create(target, kind, std::move(getter), std::move(setter), to, duration);
}

// The functions capture nothing and work on the object passed at each step, so no reference to the
// transform outlives it.
TweenHandle Tween::LocalMove(Transform& t, const glm::vec3& to, float duration) {
    return Create(
        &t, TweenKind::Vec3, [](Object* o) { return V(AsTransform(o).LocalPosition()); },
        [](Object* o, const glm::vec4& v) { AsTransform(o).SetLocalPosition(V3(v)); }, V(to), duration);
}

TweenHandle Tween::Move(Transform& t, const glm::vec3& to, float duration) {
    return Create(
        &t, TweenKind::Vec3, [](Object* o) { return V(AsTransform(o).Position()); },
        [](Object* o, const glm::vec4& v) { AsTransform(o).SetPosition(V3(v)); }, V(to), duration);
}

// Turns each axis separately by the shorter way. The angles are read once at the start and blended
// from there, not read back each frame.
TweenHandle Tween::LocalRotate(Transform& t, const glm::vec3& euler, float duration) {
    return Create(
        &t, TweenKind::Euler, [](Object* o) { return V(AsTransform(o).LocalEulerAngles()); },
        [](Object* o, const glm::vec4& v) { AsTransform(o).SetLocalEulerAngles(V3(v)); }, V(euler), duration);
}

TweenHandle Tween::Rotate(Transform& t, const glm::vec3& euler, float duration) {
    return Create(
        &t, TweenKind::Euler, [](Object* o) { return V(AsTransform(o).EulerAngles()); },
        [](Object* o, const glm::vec4& v) { AsTransform(o).SetEulerAngles(V3(v)); }, V(euler), duration);
}

// Turns along a single arc between the two rotations instead of axis by axis.
TweenHandle Tween::LocalRotate(Transform& t, const glm::quat& to, float duration) {
    return Create(
        &t, TweenKind::Quat, [](Object* o) { return AsVec(AsTransform(o).LocalRotation()); },
        [](Object* o, const glm::vec4& v) { AsTransform(o).SetLocalRotation(AsQuat(v)); }, AsVec(to),
        duration);
}

TweenHandle Tween::Rotate(Transform& t, const glm::quat& to, float duration) {
    return Create(
        &t, TweenKind::Quat, [](Object* o) { return AsVec(AsTransform(o).Rotation()); },
        [](Object* o, const glm::vec4& v) { AsTransform(o).SetRotation(AsQuat(v)); }, AsVec(to), duration);
}

TweenHandle Tween::Scale(Transform& t, const glm::vec3& to, float duration) {
    return Create(
        &t, TweenKind::Vec3, [](Object* o) { return V(AsTransform(o).LocalScale()); },
        [](Object* o, const glm::vec4& v) { AsTransform(o).SetLocalScale(V3(v)); }, V(to), duration);
}

TweenHandle Tween::Scale(Transform& t, float uniform, float duration) {
    return Scale(t, glm::vec3(uniform), duration);
}

// The target picks the engine and bounds the sequence's life; the tweens inside have targets of
// their own.
SequenceHandle Tween::Sequence(Object* target) {
    TweenRunner* runner = RunnerFor(target);
    if (!runner) return {};
    return runner->CreateSequence(target);
}

int Tween::Kill(const Object* target, bool complete) {
    // Returns before RunnerFor, which would fall back to the current engine or log an error.
    if (!target) return 0;
    TweenRunner* runner = RunnerFor(target);
    return runner ? runner->KillTarget(target, complete) : 0;
}

// Puts a copy of the curve in the shared list, so a later SetEase with an equal one finds it
// without copying, as long as newer curves have not replaced it.
void Tween::PrepareEase(const Object& owner, const AnimationCurve& curve) {
    if (TweenRunner* runner = RunnerFor(&owner)) runner->ShareCurve(curve);
}

bool Tween::IsTweening(const Object* target) {
    if (!target) return false;
    TweenRunner* runner = RunnerFor(target);
    return runner && runner->IsTweening(target);
}

}  // namespace mw
