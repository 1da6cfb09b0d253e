/*
 * Advances the world's tweens once per update and owns them until they end. New tweens wait in
 * m_added and join m_active at the start of the next pass, so callbacks can create tweens while
 * the list is being walked. Tweens with a parent are skipped and dropped here, because their
 * sequence holds and drives them.
 */
#include "Engine/Tween/TweenSystem.h"

#include "Engine/Tween/Sequence.h"

#include <algorithm>

namespace Engine
{
namespace
{
// In seconds: a step that comes this close to the end counts as having reached it.
constexpr double EndTolerance = 1e-5;
}

TweenSystem::TweenSystem(World& world) : m_world(&world)
{
    m_active.reserve(Tween::Settings().capacity);
}

TweenSystem::~TweenSystem()
{
    // Tweens still running are not finished here, so their OnComplete and OnKill are not called.
    for (auto& tween : m_active)
        tween->DropWaiters();
    for (auto& tween : m_added)
        tween->DropWaiters();
}

void TweenSystem::Add(std::shared_ptr<Detail::TweenCore> tween)
{
    m_added.push_back(std::move(tween));
}

void TweenSystem::AfterUpdate()
{
    for (auto& tween : m_added)
        m_active.push_back(std::move(tween));
    m_added.clear();
    // Index loop: callbacks only add to m_added and mark tweens finished.
    for (size_t i = 0; i < m_active.size(); ++i)
    {
        Detail::TweenCore& tween = *m_active[i];
        if (!tween.finished && !tween.parent)
            Advance(tween);
    }
    // Removal waits until the walk is over, which keeps the indices and the references taken in
    // the loop valid.
    std::erase_if(m_active, [](const auto& t) { return t->finished || t->parent; });
}

void TweenSystem::Advance(Detail::TweenCore& tween)
{
    if (!tween.IsAlive())
    {
        // Checked before Goto because setters may hold a raw pointer to the target. Awaiting
        // coroutines still resume, with the answer false.
        tween.Finish(false, true);
        return;
    }
    const TimeState& time = m_world->GetTime();
    double next = tween.position + (tween.unscaled ? time.unscaledDeltaTime : time.deltaTime);
    const double full = tween.FullDuration();
    if (next + EndTolerance >= full)
        next = full; // frame times are floats: 50 frames of 0.02 s fall just short of 1 s
    tween.Goto(std::min(next, full));
    if (tween.finished)
        return; // a callback inside a sequence killed it
    if (tween.onUpdate)
        tween.onUpdate();
    if (next >= full && !tween.finished)
        tween.Finish(true);
}

int TweenSystem::KillAll(const ObjectHandle* target, bool complete)
{
    // Matches are collected before any is killed, since a callback run by Kill may add tweens and
    // so change the lists being walked. The copies also keep each tween alive meanwhile.
    std::vector<std::shared_ptr<Detail::TweenCore>> matching;
    auto collect = [&](const std::vector<std::shared_ptr<Detail::TweenCore>>& list)
    {
        for (const auto& t : list)
        {
            if (t->finished || t->parent)
                continue;
            const auto* seq = dynamic_cast<const Detail::SequenceCore*>(t.get());
            // A matching part takes its whole sequence with it, counted as one.
            if ((t->hasTarget && t->target.get() == target) || (seq && seq->HoldsTarget(target)))
                matching.push_back(t);
        }
    };
    collect(m_active);
    collect(m_added);
    for (auto& t : matching)
        t->Kill(complete);
    return static_cast<int>(matching.size());
}

int TweenSystem::KillAll()
{
    std::vector<std::shared_ptr<Detail::TweenCore>> all;
    for (const auto* list : {&m_active, &m_added})
        for (const auto& t : *list)
            if (!t->finished && !t->parent)
                all.push_back(t);
    for (auto& t : all)
        t->Kill(false);
    return static_cast<int>(all.size());
}

size_t TweenSystem::ActiveCount() const noexcept
{
    size_t count = 0;
    for (const auto* list : {&m_active, &m_added})
        for (const auto& t : *list)
            count += !t->finished && !t->parent ? 1 : 0;
    return count;
}

} // namespace Engine
