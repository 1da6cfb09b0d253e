/*
 * Plays tweens and callbacks from one shared timeline. The handle's chainable methods place items
 * at a time and stretch the duration to cover them; the core then turns its own progress into a
 * time and sends each part to its local position. A part's parent pointer is what keeps the tween
 * system from advancing it a second time. Ending the sequence ends its parts with the same
 * outcome.
 */
#include "Engine/Tween/Sequence.h"

#include "Engine/Core/Log.h"

#include <algorithm>

namespace Engine
{

namespace Detail
{

void SequenceCore::Insert(double at, std::shared_ptr<TweenCore> tween)
{
    if (!tween || tween->parent || tween->finished || tween.get() == this)
    {
        Log::Warning("[Tween] a tween that is finished or already in a sequence cannot be added to one");
        return;
    }
    if (tween->loops < 0)
        tween->loops = 1; // an endless part would make the sequence endless
    // The part's delay, duration and loops are read once, here, so they have to be set before it
    // is added.
    tween->parent = this;
    duration = std::max(duration, static_cast<float>(at + tween->FullDuration()));
    items.push_back({std::move(tween), {}, at});
}

void SequenceCore::InsertCallback(double at, std::function<void()> callback)
{
    duration = std::max(duration, static_cast<float>(at));
    items.push_back({nullptr, std::move(callback), at});
}

// One part whose target is gone makes the whole sequence count as dead.
bool SequenceCore::IsAlive() const noexcept
{
    if (!TweenCore::IsAlive())
        return false;
    for (const Item& item : items)
        if (item.tween && !item.tween->IsAlive())
            return false;
    return true;
}

bool SequenceCore::HoldsTarget(const ObjectHandle* handle) const noexcept
{
    for (const Item& item : items)
        if (item.tween && item.tween->hasTarget && item.tween->target.get() == handle)
            return true;
    return false;
}

void SequenceCore::ApplyProgress(float progress)
{
    const double time = static_cast<double>(progress) * duration;
    // Parts not reached yet go back to their start first, latest first, so that parts moving
    // the same value leave it as the earliest one says (needed when playing backwards).
    for (size_t i = items.size(); i-- > 0;)
    {
        TweenCore* part = items[i].tween.get();
        if (part && items[i].start > time && part->started && !part->finished)
            part->Goto(0.0);
    }
    // Forward order lets the later item win when two parts move the same value. The size and the
    // finished flag are read again each round, since a callback may add items or kill the
    // sequence.
    for (size_t i = 0; i < items.size() && !finished; ++i)
    {
        if (items[i].start > time)
            continue;
        if (!items[i].tween)
        {
            if (!items[i].fired)
            {
                items[i].fired = true;
                if (items[i].callback)
                    items[i].callback();
            }
            continue;
        }
        std::shared_ptr<TweenCore> part = items[i].tween; // a callback may add parts
        if (part->finished)
            continue;
        const double full = part->FullDuration();
        // Timeline time becomes the part's own time: a part starting at 2 s is sent to 0.5 s when
        // the sequence stands at 2.5 s, and is held at its end afterwards.
        const double local = std::min(time - items[i].start, full);
        part->Goto(local);
        if (local >= full && !part->reachedEnd)
        {
            // Makes onComplete run once, however often the sequence loops over this end; Finish
            // checks the same flag.
            part->reachedEnd = true;
            if (part->onComplete)
                part->onComplete();
        }
    }
}

void SequenceCore::OnFinished(bool isCompleted, bool silent)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (std::shared_ptr<TweenCore> part = items[i].tween)
            part->Finish(isCompleted, silent);
}

} // namespace Detail

Sequence::Sequence(std::shared_ptr<Detail::SequenceCore> core) : Tween(std::move(core)) {}

// Needs a non-null m_core. The cast holds because the constructor accepts nothing but a
// SequenceCore.
Detail::SequenceCore& Sequence::Seq() const noexcept
{
    return static_cast<Detail::SequenceCore&>(*m_core);
}

Sequence& Sequence::Append(const Tween& tween)
{
    if (m_core)
    {
        const double at = Seq().duration;
        Seq().lastStart = at;
        Seq().Insert(at, tween.Core());
    }
    return *this;
}

// After appending 1 s and 2 s parts, lastStart is 1, so a joined 3 s part ends at 4 s and
// stretches the sequence from 3 s to 4 s.
Sequence& Sequence::Join(const Tween& tween)
{
    if (m_core)
        Seq().Insert(Seq().lastStart, tween.Core());
    return *this;
}

// Leaves lastStart alone, so a following Join still goes with the last appended part.
Sequence& Sequence::Insert(float atSeconds, const Tween& tween)
{
    if (m_core)
        Seq().Insert(atSeconds > 0.0f ? atSeconds : 0.0f, tween.Core());
    return *this;
}

// Adds no item: the longer duration alone makes the next Append start later.
Sequence& Sequence::AppendInterval(float seconds)
{
    if (m_core && seconds > 0.0f)
        Seq().duration += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    if (m_core)
        Seq().InsertCallback(Seq().duration, std::move(callback));
    return *this;
}

} // namespace Engine
