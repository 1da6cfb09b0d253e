/*
 * Runs a state machine over shared controller data, with the parameters, current state and player
 * kept in each Animator. Update looks for a transition that holds, uses up its triggers and enters
 * the target state, then advances the player, so a new state's clip already moves in that frame.
 * Enter is the one place that sets a state and starts its clip.
 */
#include "Engine/Animation/Animator.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"

namespace Engine
{

void AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip)
{
    if (m_default.empty())
        m_default = name;
    m_states.push_back({std::move(name), std::move(clip)});
}

void AnimatorController::AddTransition(AnimatorTransition transition)
{
    m_transitions.push_back(std::move(transition));
}

std::shared_ptr<const AnimationClip> AnimatorController::StateClip(std::string_view state) const
{
    for (const State& s : m_states)
        if (s.name == state)
            return s.clip;
    return nullptr;
}

bool AnimatorController::HasState(std::string_view state) const
{
    for (const State& s : m_states)
        if (s.name == state)
            return true;
    return false;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    m_controller = std::move(controller);
    // The old state's name means nothing to the new controller. If the component is inactive the
    // state stays empty, which tells OnEnable to enter the default one.
    m_state.clear();
    m_player.Stop();
    if (m_controller && IsActiveAndEnabled())
        Enter(m_controller->DefaultState());
}

bool Animator::GetBool(const std::string& name) const
{
    auto it = m_bools.find(name);
    return it != m_bools.end() && it->second;
}

bool Animator::Play(std::string_view state)
{
    if (!m_controller || !m_controller->HasState(state))
        return false;
    Enter(std::string(state));
    return true;
}

void Animator::Enter(const std::string& state)
{
    m_state = state;
    // A state without a clip is still entered; the player then has nothing to play.
    m_player.Start(m_controller->StateClip(state));
}

bool Animator::Holds(const AnimatorTransition& t) const
{
    // A transition from any state is refused when its target is already current, or it would
    // restart that state on each frame its conditions hold. One that names its own state as the
    // source may restart it.
    if (!t.from.empty() ? t.from != m_state : t.to == m_state)
        return false;
    // On a 2 s clip an exit time of 0.5 holds from 1 s on. A state without a clip has no time to
    // wait for.
    if (t.hasExitTime && m_player.Clip() && m_player.NormalizedTime() < t.exitTime)
        return false;
    for (const AnimatorCondition& c : t.conditions)
    {
        const bool ok = c.kind == AnimatorCondition::Kind::Trigger
                            ? m_triggers.contains(c.parameter)
                            : GetBool(c.parameter) == (c.kind == AnimatorCondition::Kind::If);
        if (!ok)
            return false;
    }
    return true;
}

const AnimatorTransition* Animator::FindTransition() const
{
    // Transitions from any state go first, then those of the current state, each in order.
    for (const bool fromAny : {true, false})
        for (const AnimatorTransition& t : m_controller->Transitions())
            if (t.from.empty() == fromAny && Holds(t))
                return &t;
    return nullptr;
}

void Animator::OnEnable()
{
    // A state that is already set is kept, so enabling again does not go back to the default.
    if (m_controller && m_state.empty())
        Enter(m_controller->DefaultState());
}

void Animator::Update()
{
    if (!m_controller)
        return;
    if (const AnimatorTransition* t = FindTransition())
    {
        // Only the triggers of the transition taken are used up; others stay set for later frames.
        for (const AnimatorCondition& c : t->conditions)
            if (c.kind == AnimatorCondition::Kind::Trigger)
                m_triggers.erase(c.parameter);
        Enter(t->to);
    }
    // Callbacks may destroy this object or swap the controller, so the transition pointer is used
    // only before this point.
    Ref<Animator> self(this);
    m_player.Advance(GetGameObject(), Time::DeltaTime(), [&] { return self && self->IsActiveAndEnabled(); });
}

} // namespace Engine
