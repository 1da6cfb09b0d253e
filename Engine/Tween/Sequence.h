#pragma once
// A tween made of tweens placed one after another (or side by side) on one timeline. The
// sequence drives its parts; kill the sequence, not a part.

#include "Engine/Tween/Tween.h"

namespace Engine
{

namespace Detail
{

class SequenceCore final : public TweenCore
{
public:
    struct Item
    {
        std::shared_ptr<TweenCore> tween; // null for a callback
        std::function<void()> callback;
        double start = 0.0;
        bool fired = false; // callbacks fire once per play, also when the sequence loops
    };

    void Insert(double at, std::shared_ptr<TweenCore> tween);
    void InsertCallback(double at, std::function<void()> callback);
    [[nodiscard]] bool IsAlive() const noexcept override;
    [[nodiscard]] bool HoldsTarget(const ObjectHandle* handle) const noexcept;

    std::vector<Item, PoolAllocator<Item>> items; // pooled: a marker's rise builds a sequence
    double lastStart = 0.0;                       // where the last appended part starts, for Join

protected:
    void ApplyProgress(float progress) override;
    void OnFinished(bool completed, bool silent) override;
};

} // namespace Detail

class Sequence final : public Tween
{
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<Detail::SequenceCore> core);

    // After everything so far.
    Sequence& Append(const Tween& tween);
    // At the same time as the last appended part.
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

private:
    [[nodiscard]] Detail::SequenceCore& Seq() const noexcept;
};

} // namespace Engine
