#pragma once
// The player's backend identity.

#include <string>

namespace Game
{

class IServerDelegate
{
public:
    virtual ~IServerDelegate() = default;

    [[nodiscard]] virtual std::string Uuid() const = 0;
    virtual void SetUuid(const std::string& uuid) = 0;
    [[nodiscard]] virtual std::string Secret() const = 0;
    virtual void SetSecret(const std::string& secret) = 0;
    [[nodiscard]] virtual std::string Name() const = 0;
    virtual void SetName(const std::string& name) = 0;
    // The uuid or the secret changed: make them durable.
    virtual void OnPlayerCredentialsChanged() = 0;
};

} // namespace Game
