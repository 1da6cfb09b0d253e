#pragma once
// A server task that sends nothing: it records that it ran and finishes when the test says.
// Kinds are told apart by the tag type, as the manager compares tasks by type.

#include "GameModules/Backend/IServerTask.h"

namespace Testing
{

template <class Tag> class ManualTask final : public Game::IServerTask
{
public:
    explicit ManualTask(Game::ServerTaskDuplicatePolicy policy, std::string hash = "manual",
                        bool caching = false)
        : m_policy(policy), m_hash(std::move(hash)), m_caching(caching)
    {
    }

    [[nodiscard]] bool IsCachingEnabled() const override { return m_caching; }
    [[nodiscard]] Engine::TypeKey Type() const override { return Engine::TypeKeyOf<ManualTask>(); }
    [[nodiscard]] std::string Hash() const override { return m_hash; }
    [[nodiscard]] Game::ServerTaskDuplicatePolicy DuplicatePolicy() const override { return m_policy; }
    [[nodiscard]] std::optional<nlohmann::json> Payload() const override { return nlohmann::json::object(); }
    [[nodiscard]] std::shared_ptr<Game::ServerTaskResult> TaskResult() const override { return m_result; }
    void SetNewResultDestination(std::shared_ptr<Game::ServerTaskResult> result) override
    {
        m_result = std::move(result);
    }
    void Run() override { ++m_runs; }

    void Finish(bool success, int64_t status = 200)
    {
        m_result->MarkAsFinished(success, status, std::make_shared<std::string>(m_hash));
    }
    [[nodiscard]] int Runs() const noexcept { return m_runs; }

private:
    Game::ServerTaskDuplicatePolicy m_policy;
    std::string m_hash;
    bool m_caching;
    int m_runs = 0;
    std::shared_ptr<Game::ServerTaskResult> m_result = std::make_shared<Game::ServerTaskResult>();
};

struct KindA
{
};
struct KindB
{
};
using TaskA = ManualTask<KindA>;
using TaskB = ManualTask<KindB>;

} // namespace Testing
