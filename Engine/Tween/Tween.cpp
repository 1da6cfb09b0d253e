/*
 * Creates tweens and carries them from start to end. The factories wrap a getter and a setter in a
 * core, register it with the current world's TweenSystem and return a handle sharing it. Goto maps
 * a time to a loop and a progress, reads the start value on first use and has the subclass show
 * the result. Finish closes a tween once, in a fixed order: callbacks, then the parts of a
 * sequence, then the awaiting coroutines. The chainable setters just write fields of the core, and
 * do nothing on an empty handle.
 */
#include "Engine/Tween/Tween.h"

#include "Engine/Core/Transform.h"
#include "Engine/Core/World.h"
#include "Engine/Tween/Sequence.h"
#include "Engine/Tween/TweenSystem.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace Engine
{
namespace
{

TweenSettings g_settings;

float Interpolate(float a, float b, float t) noexcept
{
    // The progress is not clamped, so an ease that overshoots carries the value past its end: from
    // 0 to 10 at 1.1 gives 11.
    return a + (b - a) * t;
}
template <class V> V Interpolate(const V& a, const V& b, float t) noexcept
{
    return a + (b - a) * t;
}
Color Interpolate(const Color& a, const Color& b, float t) noexcept
{
    return {Interpolate(a.r, b.r, t), Interpolate(a.g, b.g, t), Interpolate(a.b, b.b, t),
            Interpolate(a.a, b.a, t)};
}
// glm's slerp from `from` to `to`, split in two: what depends on the ends alone is worked out
// once a tween starts (a docked boat's swing asks for 20 to 60 frames of it), what depends on
// the progress every frame; the same operations on the same values, so the same bits as
// glm::slerp(from, to, t).
class SlerpPath
{
public:
    SlerpPath() = default;
    SlerpPath(const Quaternion& from, const Quaternion& to) noexcept : m_from(from), m_to(to)
    {
        float cosTheta = glm::dot(from, to);
        // The short way round: one end negated.
        if (cosTheta < 0.0f)
        {
            // q and -q are the same rotation, but the dot product tells which lies nearer. An end
            // 270 degrees away has a negative one, and after the flip the turn is 90 degrees the
            // other way.
            m_to = -to;
            cosTheta = -cosTheta;
        }
        // Nearly the same turn: a straight mix, as sin(angle) would be close to a zero divisor.
        m_straight = cosTheta > 1.0f - glm::epsilon<float>();
        if (!m_straight)
        {
            m_angle = glm::acos(cosTheta);
            m_sinAngle = glm::sin(m_angle);
        }
    }

    [[nodiscard]] Quaternion At(float t) const noexcept
    {
        if (m_straight)
            return Quaternion(glm::mix(m_from.w, m_to.w, t), glm::mix(m_from.x, m_to.x, t),
                              glm::mix(m_from.y, m_to.y, t), glm::mix(m_from.z, m_to.z, t));
        // The two weights are sines of the remaining and the covered angle. With an angle of 60
        // degrees and t = 0.5 each is sin 30 / sin 60, about 0.577.
        return (glm::sin((1.0f - t) * m_angle) * m_from + glm::sin(t * m_angle) * m_to) / m_sinAngle;
    }

private:
    Quaternion m_from = IdentityRotation;
    Quaternion m_to = IdentityRotation; // the end the short way round
    float m_angle = 0.0f;
    float m_sinAngle = 1.0f;
    bool m_straight = true;
};

Quaternion Interpolate(const SlerpPath& path, float t) noexcept
{
    // The straight mix cuts the corner between the ends and comes out slightly shorter than unit
    // length, so the result is brought back to length 1.
    return glm::normalize(path.At(t));
}

// What a tween of T keeps between frames besides its ends: a rotation its slerp path.
template <class T> struct KeptPath
{
    KeptPath() = default;
    KeptPath(const T&, const T&) noexcept {}
};
template <> struct KeptPath<Quaternion> : SlerpPath
{
    using SlerpPath::SlerpPath;
};

// Computes each value afresh from the start, the end and the progress, never from the previous
// frame, so errors do not build up and playing backwards needs no extra code.
template <class T> class ValueTween final : public Detail::TweenCore
{
public:
    ValueTween(InlineFunction<T()> getter, InlineFunction<void(const T&)> setter, T end)
        : m_getter(std::move(getter)), m_setter(std::move(setter)), m_end(end)
    {
    }

protected:
    void CaptureStart() override
    {
        m_start = m_getter();
        // Has to follow the read of m_start, as the path is worked out from both ends.
        m_path = KeptPath<T>(m_start, m_end);
    }
    void ApplyProgress(float progress) override
    {
        if constexpr (std::is_same_v<T, Quaternion>)
            m_setter(Interpolate(m_path, EaseOf(progress)));
        else
            m_setter(Interpolate(m_start, m_end, EaseOf(progress)));
    }

private:
    InlineFunction<T()> m_getter;
    InlineFunction<void(const T&)> m_setter;
    T m_start{};
    T m_end;
    [[no_unique_address]] KeptPath<T> m_path;
};

TweenSystem& CurrentSystem()
{
    return World::Current().GetSystem<TweenSystem>();
}

// Defaults are copied into the core here, so a later Initialize does not change tweens already
// made. A negative duration becomes 0, which Goto shows as already at the end. The system and the
// returned handle share ownership.
template <class T>
Tween Make(InlineFunction<T()> getter, InlineFunction<void(const T&)> setter, T end, float duration)
{
    // In the block pool: a tween made every swing of every docked boat reaches no heap.
    auto core = std::allocate_shared<ValueTween<T>>(PoolAllocator<ValueTween<T>>(), std::move(getter),
                                                    std::move(setter), end);
    core->duration = duration > 0.0f ? duration : 0.0f;
    core->ease = g_settings.defaultEase;
    core->loopType = g_settings.defaultLoopType;
    CurrentSystem().Add(core);
    return Tween(std::move(core));
}

} // namespace

namespace Detail
{

// A delay of 0.5 s and 3 loops of 2 s give 6.5 s. Infinity for endless loops keeps the system's
// end test from ever succeeding.
double TweenCore::FullDuration() const noexcept
{
    if (loops < 0)
        return std::numeric_limits<double>::infinity();
    return static_cast<double>(delay) + static_cast<double>(duration) * loops;
}

// A tween without a target counts as alive; one with a target lives as long as the handle still
// points at an object.
bool TweenCore::IsAlive() const noexcept
{
    return !hasTarget || (target && target->object);
}

// With a delay of 0.5 s and 3 loops of 2 s, position 5.5 gives t = 5, loop index 2 and progress (5
// - 4) / 2 = 0.5.
void TweenCore::Goto(double at)
{
    position = at;
    if (at < delay)
    {
        // Back inside the delay after having run, as when a sequence rewinds, the start value is
        // shown; before the first start there is none to show.
        if (started)
            ApplyProgress(0.0f);
        return;
    }
    if (!started)
    {
        started = true;
        CaptureStart();
    }
    const double t = at - delay;
    long long loopIndex = 0;
    float progress = 1.0f;
    // Handled apart because the general case divides by the duration.
    if (duration <= 0.0f)
        loopIndex = loops > 0 ? loops - 1 : 0;
    else if (loops > 0 && t >= static_cast<double>(duration) * loops)
        loopIndex = loops - 1;
    else
    {
        loopIndex = static_cast<long long>(std::floor(t / duration));
        progress = static_cast<float>((t - static_cast<double>(loopIndex) * duration) / duration);
    }
    // Odd loops run backwards, so a yoyo of 2 loops ends in loop index 1 with progress 0, at its
    // start value.
    if (loopType == LoopType::Yoyo && loopIndex % 2 == 1)
        progress = 1.0f - progress;
    ApplyProgress(progress);
}

void TweenCore::Finish(bool isCompleted, bool silent)
{
    if (finished)
        return;
    // Set before any callback runs, so that a Kill from inside one returns at once and the tween
    // cannot end twice.
    finished = true;
    completed = isCompleted;
    if (!silent)
    {
        // A sequence part whose end was already reported has reachedEnd set and is not reported
        // again.
        if (isCompleted && !reachedEnd && onComplete)
            onComplete();
        reachedEnd = reachedEnd || isCompleted;
        if (onKill)
            onKill();
    }
    OnFinished(isCompleted, silent);
    // The list is moved out first, so the loop works on a local copy and touches nothing of the
    // tween while resumed coroutines run. They read `completed`, which was set above.
    std::vector<std::coroutine_handle<>> resuming;
    resuming.swap(waiters);
    for (std::coroutine_handle<> h : resuming)
        h.resume();
}

void TweenCore::Kill(bool complete)
{
    if (finished)
        return;
    if (complete && IsAlive())
    {
        const double full = FullDuration();
        Goto(std::isinf(full) ? static_cast<double>(delay) + duration : full);
    }
    // Asked again because the setter or a callback run by Goto may have destroyed the target; in
    // that case the tween ends silently and not as completed.
    Finish(complete && IsAlive(), !IsAlive());
}

void TweenCore::DropWaiters() noexcept
{
    std::vector<std::coroutine_handle<>> dropping;
    dropping.swap(waiters);
    for (std::coroutine_handle<> h : dropping)
        h.destroy();
}

// A custom function takes precedence over the enum while one is set.
float TweenCore::EaseOf(float t) const
{
    return customEase ? customEase(t) : Easing::Evaluate(ease, t);
}

} // namespace Detail

// Replaces the settings as a whole. The capacity is read when a TweenSystem is constructed, so a
// later change does not reach an existing one.
void Tween::Initialize(const TweenSettings& settings)
{
    g_settings = settings;
}

const TweenSettings& Tween::Settings() noexcept
{
    return g_settings;
}

int Tween::KillAll(const Object& target, bool complete)
{
    return CurrentSystem().KillAll(target.Handle().get(), complete);
}

int Tween::KillAll()
{
    return CurrentSystem().KillAll();
}

// Answers 0 when there is no current world or it has no TweenSystem.
size_t Tween::ActiveCount()
{
    World* world = World::TryCurrent();
    TweenSystem* system = world ? world->FindSystem<TweenSystem>() : nullptr;
    return system ? system->ActiveCount() : 0;
}

// This and the overloads below fix T for Make, giving a lambda a concrete function type to convert
// to. The getter is not called here but when the tween starts.
Tween Tween::To(InlineFunction<float()> g, InlineFunction<void(const float&)> s, float end, float duration)
{
    return Make<float>(std::move(g), std::move(s), end, duration);
}
Tween Tween::To(InlineFunction<Vector2()> g, InlineFunction<void(const Vector2&)> s, Vector2 end,
                float duration)
{
    return Make<Vector2>(std::move(g), std::move(s), end, duration);
}
Tween Tween::To(InlineFunction<Vector3()> g, InlineFunction<void(const Vector3&)> s, Vector3 end,
                float duration)
{
    return Make<Vector3>(std::move(g), std::move(s), end, duration);
}
Tween Tween::To(InlineFunction<Vector4()> g, InlineFunction<void(const Vector4&)> s, Vector4 end,
                float duration)
{
    return Make<Vector4>(std::move(g), std::move(s), end, duration);
}
Tween Tween::To(InlineFunction<Color()> g, InlineFunction<void(const Color&)> s, Color end, float duration)
{
    return Make<Color>(std::move(g), std::move(s), end, duration);
}
Tween Tween::To(InlineFunction<Quaternion()> g, InlineFunction<void(const Quaternion&)> s, Quaternion end,
                float duration)
{
    return Make<Quaternion>(std::move(g), std::move(s), end, duration);
}

Tween Tween::Move(Transform& t, const Vector3& end, float duration)
{
    Transform* p = &t; // used only while the Ref set below says it is alive
    return To([p] { return p->Position(); }, [p](const Vector3& v) { p->SetPosition(v); }, end, duration)
        .SetTarget(t);
}

// Reads the whole position again at each step and replaces y alone, so x and z may be moved by
// other code meanwhile.
Tween Tween::MoveY(Transform& t, float endY, float duration)
{
    Transform* p = &t;
    return To([p] { return p->Position().y; },
              [p](const float& y)
              {
                  Vector3 v = p->Position();
                  v.y = y;
                  p->SetPosition(v);
              },
              endY, duration)
        .SetTarget(t);
}

Tween Tween::LocalMove(Transform& t, const Vector3& end, float duration)
{
    Transform* p = &t;
    return To([p] { return p->LocalPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, end,
              duration)
        .SetTarget(t);
}

Tween Tween::Rotate(Transform& t, const Quaternion& end, float duration)
{
    Transform* p = &t;
    return To([p] { return p->Rotation(); }, [p](const Quaternion& q) { p->SetRotation(q); }, end, duration)
        .SetTarget(t);
}

Tween Tween::LocalRotate(Transform& t, const Quaternion& end, float duration)
{
    Transform* p = &t;
    return To([p] { return p->LocalRotation(); }, [p](const Quaternion& q) { p->SetLocalRotation(q); }, end,
              duration)
        .SetTarget(t);
}

Tween Tween::Scale(Transform& t, const Vector3& end, float duration)
{
    Transform* p = &t;
    return To([p] { return p->LocalScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); }, end, duration)
        .SetTarget(t);
}

// The sequence is registered while still empty, with duration 0. Its parts have to be added before
// the next tween update, which would otherwise complete it immediately.
Sequence Tween::MakeSequence()
{
    auto core = std::allocate_shared<Detail::SequenceCore>(PoolAllocator<Detail::SequenceCore>());
    core->ease = Ease::Linear; // a sequence's parts carry their own eases
    CurrentSystem().Add(core);
    return Sequence(std::move(core));
}

Tween& Tween::SetEase(Ease ease)
{
    if (m_core)
    {
        m_core->ease = ease;
        // Cleared because EaseOf would go on preferring the custom function.
        m_core->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(EaseFunction ease)
{
    if (m_core)
        m_core->customEase = std::move(ease);
    return *this;
}

// Negative delays become 0. On a part, set it before adding the part to a sequence, which works
// out its length at that moment.
Tween& Tween::SetDelay(float seconds)
{
    if (m_core)
        m_core->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type)
{
    if (m_core)
    {
        // Any negative count means endless and is stored as -1; 0 is raised to 1, so a tween plays
        // at least once.
        m_core->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        m_core->loopType = type;
    }
    return *this;
}

Tween& Tween::SetLoops(int count)
{
    return SetLoops(count, g_settings.defaultLoopType);
}

// Read when the system advances a tween. A part of a sequence follows its sequence's clock
// instead.
Tween& Tween::SetUnscaledTime(bool unscaled)
{
    if (m_core)
        m_core->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetTarget(const Object& target)
{
    if (m_core)
    {
        // Kept apart from the handle, so that IsAlive can tell a tween that never had a target
        // from one whose target is gone.
        m_core->hasTarget = true;
        m_core->target = target.Handle();
    }
    return *this;
}

// Runs once when the tween completes, after its last loop and not after each; setting it again
// replaces the earlier callback.
Tween& Tween::OnComplete(TweenCallback callback)
{
    if (m_core)
        m_core->onComplete = std::move(callback);
    return *this;
}

// Called by the system after the new value has been set and, in the last step, before OnComplete.
Tween& Tween::OnUpdate(TweenCallback callback)
{
    if (m_core)
        m_core->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(TweenCallback callback)
{
    if (m_core)
        m_core->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete)
{
    if (m_core)
        m_core->Kill(complete);
}

} // namespace Engine
