#pragma once
// Tweens: a value driven from where it is now to an end value over a duration, with an ease,
// a delay, loops and callbacks. They are advanced by the world's TweenSystem right after
// Update, in game time unless told otherwise. A tween on an engine object (a transform's
// position, a component's colour) holds a Ref to it and dies silently with it.
//
// `Tween` is a cheap handle; copies refer to the same tween. `co_await tween` inside a Task
// resumes when the tween ends and answers whether it completed (false: killed).

#include "Engine/Core/InlineFunction.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Tween/Easing.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace Engine
{

class Transform;
class Sequence;

enum class LoopType
{
    Restart, // each loop plays from the start value to the end value
    Yoyo,    // every second loop plays backwards
};

// Process-wide defaults, set once at start-up by Tween::Initialize.
struct TweenSettings
{
    Ease defaultEase = Ease::OutQuad; // the ease of a tween that is given none
    LoopType defaultLoopType = LoopType::Restart;
    size_t capacity = 200; // tweens the system reserves room for, so early frames do not grow it
};

// A tween's callbacks keep their captures inside (a Ref and a few values), so that a tween
// made in a frame, such as a boat's next swing, allocates nothing.
using TweenCallback = InlineFunction<void()>;

namespace Detail
{

class TweenCore
{
public:
    virtual ~TweenCore() = default;

    // Time from creation to the end, delay included; infinite for endless loops.
    [[nodiscard]] double FullDuration() const noexcept;
    // False once its target (or a part's target) is gone.
    [[nodiscard]] virtual bool IsAlive() const noexcept;
    // Shows the state at `position` seconds after the start (delay included).
    void Goto(double position);
    // Ends the tween: callbacks unless `silent` (its target is gone), then the awaiting tasks
    // resume.
    void Finish(bool completed, bool silent = false);
    void Kill(bool complete);
    // The world is going away: awaiting tasks are destroyed, as the task scheduler does.
    void DropWaiters() noexcept;
    [[nodiscard]] float EaseOf(float t) const;

    float duration = 0.0f;
    float delay = 0.0f;
    int loops = 1; // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    EaseFunction customEase;
    bool unscaled = false;
    bool hasTarget = false;
    std::shared_ptr<ObjectHandle> target;
    TweenCallback onComplete;
    TweenCallback onUpdate;
    TweenCallback onKill;
    std::vector<std::coroutine_handle<>> waiters;
    class SequenceCore* parent = nullptr; // set when nested in a sequence, which then drives it
    double position = 0.0;                // seconds since the start, delay included
    bool started = false;                 // start value taken (when the delay has passed)
    bool reachedEnd = false;              // inside a sequence: its end was shown once
    bool finished = false;
    bool completed = false;

protected:
    // The start value is read when the tween actually starts, not when it is made.
    virtual void CaptureStart() {}
    // Shows the state at `progress` in [0, 1] of one loop, before easing.
    virtual void ApplyProgress(float progress) = 0;
    virtual void OnFinished(bool completed, bool silent) {}
};

} // namespace Detail

class Tween
{
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<Detail::TweenCore> core) : m_core(std::move(core)) {}

    // ---- Start-up and the library as a whole
    // Sets the defaults; called once before the first scene loads. Calling it again resets them.
    static void Initialize(const TweenSettings& settings = {});
    [[nodiscard]] static const TweenSettings& Settings() noexcept;
    // Kills every tween on `target` (and sequences holding one); answers how many.
    static int KillAll(const Object& target, bool complete = false);
    static int KillAll();
    [[nodiscard]] static size_t ActiveCount();

    // ---- Making tweens (they start on the next tween update)
    // Getters and setters keep captures of up to 48 bytes inside, so that one made mid-match
    // (a floating message fading out) reaches no heap.
    static Tween To(InlineFunction<float()> getter, InlineFunction<void(const float&)> setter, float end,
                    float duration);
    static Tween To(InlineFunction<Vector2()> getter, InlineFunction<void(const Vector2&)> setter,
                    Vector2 end, float duration);
    static Tween To(InlineFunction<Vector3()> getter, InlineFunction<void(const Vector3&)> setter,
                    Vector3 end, float duration);
    static Tween To(InlineFunction<Vector4()> getter, InlineFunction<void(const Vector4&)> setter,
                    Vector4 end, float duration);
    static Tween To(InlineFunction<Color()> getter, InlineFunction<void(const Color&)> setter, Color end,
                    float duration);
    // Rotations take the shortest way (spherical interpolation).
    static Tween To(InlineFunction<Quaternion()> getter, InlineFunction<void(const Quaternion&)> setter,
                    Quaternion end, float duration);

    static Tween Move(Transform& transform, const Vector3& end, float duration);
    static Tween MoveY(Transform& transform, float endY, float duration);
    static Tween LocalMove(Transform& transform, const Vector3& end, float duration);
    static Tween Rotate(Transform& transform, const Quaternion& end, float duration);
    static Tween LocalRotate(Transform& transform, const Quaternion& end, float duration);
    static Tween Scale(Transform& transform, const Vector3& end, float duration);
    static Sequence MakeSequence();

    // ---- Settings (chainable; set them in the frame the tween is made)
    Tween& SetEase(Ease ease);
    Tween& SetEase(EaseFunction ease);
    Tween& SetDelay(float seconds);
    // `count` -1 loops forever; a yoyo of 2 loops ends where it began.
    Tween& SetLoops(int count, LoopType type);
    Tween& SetLoops(int count);
    Tween& SetUnscaledTime(bool unscaled = true);
    // The tween dies silently, without callbacks, once `target` is destroyed.
    Tween& SetTarget(const Object& target);
    Tween& OnComplete(TweenCallback callback);
    Tween& OnUpdate(TweenCallback callback);
    // Called whenever the tween ends, completed or killed (not when its target died).
    Tween& OnKill(TweenCallback callback);

    // ---- Control and state
    // Stops the tween; with `complete` it first jumps to its end and calls OnComplete.
    void Kill(bool complete = false);
    [[nodiscard]] bool IsActive() const noexcept { return m_core && !m_core->finished; }
    [[nodiscard]] bool IsCompleted() const noexcept { return m_core && m_core->completed; }
    [[nodiscard]] float Duration() const noexcept { return m_core ? m_core->duration : 0.0f; }
    [[nodiscard]] double Elapsed() const noexcept { return m_core ? m_core->position : 0.0; }
    [[nodiscard]] const std::shared_ptr<Detail::TweenCore>& Core() const noexcept { return m_core; }

    // ---- Awaiting
    [[nodiscard]] bool await_ready() const noexcept { return !IsActive(); }
    void await_suspend(std::coroutine_handle<> awaiting) const { m_core->waiters.push_back(awaiting); }
    [[nodiscard]] bool await_resume() const noexcept { return IsCompleted(); }

protected:
    std::shared_ptr<Detail::TweenCore> m_core;
};

} // namespace Engine
