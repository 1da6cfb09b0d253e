/*
 * Maps the player's identity onto fields of the stored profile, looked up anew through Profile()
 * at each access. Setters change the profile only; OnPlayerCredentialsChanged has to follow to
 * commit it.
 */
#include "GameModules/Backend/MarlinServerDelegate.h"

#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/PlayerProfile.h"
#include "GameModules/Storage/IStorage.h"

#include <stdexcept>

namespace Game
{
namespace
{

// Start-up registers the storage before the delegate; without it there is no profile.
PlayerProfile& Profile()
{
    // A missing storage throws here, so getters and setters do not return empty values in that
    // case.
    IStorage* storage = Services::Get<IStorage>();
    if (!storage)
        throw std::logic_error("MarlinServerDelegate needs the IStorage service");
    return *storage->GetRef<PlayerProfile>();
}

} // namespace

std::string MarlinServerDelegate::Uuid() const
{
    return Profile().serverUuid;
}

void MarlinServerDelegate::SetUuid(const std::string& uuid)
{
    Profile().serverUuid = uuid;
}

std::string MarlinServerDelegate::Secret() const
{
    return Profile().serverSecret;
}

void MarlinServerDelegate::SetSecret(const std::string& secret)
{
    Profile().serverSecret = secret;
}

std::string MarlinServerDelegate::Name() const
{
    return Profile().name;
}

void MarlinServerDelegate::SetName(const std::string& name)
{
    Profile().name = name;
}

void MarlinServerDelegate::OnPlayerCredentialsChanged()
{
    // Unlike the accessors, this does nothing when there is no storage.
    if (IStorage* storage = Services::Get<IStorage>())
        storage->Commit<PlayerProfile>();
}

} // namespace Game
