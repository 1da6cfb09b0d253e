#pragma once
// The credentials delegate of the game: each property reads or writes the stored player
// profile (Game.PlayerProfile) of the JSON storage; a change of credentials commits it.

#include "GameModules/Backend/IServerDelegate.h"

namespace Game
{

struct PlayerProfile;

class MarlinServerDelegate final : public IServerDelegate
{
public:
    [[nodiscard]] std::string Uuid() const override;
    void SetUuid(const std::string& uuid) override;
    [[nodiscard]] std::string Secret() const override;
    void SetSecret(const std::string& secret) override;
    [[nodiscard]] std::string Name() const override;
    void SetName(const std::string& name) override;
    void OnPlayerCredentialsChanged() override;
};

} // namespace Game
