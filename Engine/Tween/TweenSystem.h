#pragma once
// Advances every tween of a world once per frame, right after Update (step 5 of the frame).
// Tweens made while the system updates start on the next frame; finished ones are dropped
// after the pass, so the list never changes under the loop.

#include "Engine/Core/World.h"
#include "Engine/Tween/Tween.h"

#include <memory>
#include <vector>

namespace Engine
{

class TweenSystem final : public ISystem
{
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;

    void Add(std::shared_ptr<Detail::TweenCore> tween);
    void AfterUpdate() override;
    int KillAll(const ObjectHandle* target, bool complete);
    int KillAll();
    [[nodiscard]] size_t ActiveCount() const noexcept;
    // After the task scheduler: a task resumed this frame can start a tween that runs at once.
    [[nodiscard]] int Order() const override { return 110; }

private:
    void Advance(Detail::TweenCore& tween);

    World* m_world;
    std::vector<std::shared_ptr<Detail::TweenCore>> m_active;
    std::vector<std::shared_ptr<Detail::TweenCore>> m_added; // made since the last pass
};

} // namespace Engine
