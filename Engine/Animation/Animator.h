#pragma once
// A small animation state machine: named states that each play a clip, transitions between
// them on bool parameters (transitions from any state first) and triggers (optionally only once the state's
// clip has played to an exit time), and the parameters themselves. The controller is shared data; each
// Animator holds its own parameters and current state. At most one transition is taken per frame.

#include "Engine/Animation/ClipPlayer.h"
#include "Engine/Core/Component.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine
{

struct AnimatorCondition
{
    enum class Kind
    {
        If,      // the bool parameter is true
        IfNot,   // the bool parameter is false (or was never set)
        Trigger, // the trigger is set; taking the transition consumes it
    };
    Kind kind = Kind::If;
    std::string parameter;
};

struct AnimatorTransition
{
    std::string from; // empty: from any other state
    std::string to;
    std::vector<AnimatorCondition> conditions; // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f; // normalized time of the state's clip
};

class AnimatorController
{
public:
    // The first state added is the default one.
    void AddState(std::string name, std::shared_ptr<const AnimationClip> clip);
    void AddTransition(AnimatorTransition transition);
    [[nodiscard]] const std::string& DefaultState() const noexcept { return m_default; }
    [[nodiscard]] std::shared_ptr<const AnimationClip> StateClip(std::string_view state) const;
    [[nodiscard]] bool HasState(std::string_view state) const;
    [[nodiscard]] const std::vector<AnimatorTransition>& Transitions() const noexcept
    {
        return m_transitions;
    }

private:
    struct State
    {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
    };
    std::string m_default;
    std::vector<State> m_states;
    std::vector<AnimatorTransition> m_transitions;
};

class Animator final : public Component
{
public:
    void SetController(std::shared_ptr<const AnimatorController> controller);

    void SetBool(const std::string& name, bool value) { m_bools[name] = value; }
    [[nodiscard]] bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { m_triggers.insert(name); }
    void ResetTrigger(const std::string& name) { m_triggers.erase(name); }

    // Jumps to a state at once; false for an unknown state.
    bool Play(std::string_view state);
    [[nodiscard]] const std::string& CurrentState() const noexcept { return m_state; }
    [[nodiscard]] bool IsInState(std::string_view state) const noexcept { return m_state == state; }
    [[nodiscard]] float NormalizedTime() const noexcept { return m_player.NormalizedTime(); }

    void OnEnable() override;
    void Update() override;

private:
    [[nodiscard]] bool Holds(const AnimatorTransition& t) const;
    [[nodiscard]] const AnimatorTransition* FindTransition() const;
    void Enter(const std::string& state);

    std::shared_ptr<const AnimatorController> m_controller;
    std::unordered_map<std::string, bool> m_bools;
    std::set<std::string, std::less<>> m_triggers;
    std::string m_state;
    ClipPlayer m_player;
};

} // namespace Engine
