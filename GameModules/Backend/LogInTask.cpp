/*
 * Sends the stored identity to the login function and writes the answer back to the same delegate.
 * Payload reads the credentials when it is called, and IsValidResponse both judges the answer and
 * stores it.
 */
#include "GameModules/Backend/LogInTask.h"

#include "GameModules/Backend/BackendLog.h"
#include "GameModules/Backend/IServerDelegate.h"
#include "GameModules/Frame/Services.h"

namespace Game
{

std::optional<nlohmann::json> LogInTask::Payload() const
{
    const IServerDelegate* credentials = Services::Get<IServerDelegate>();
    if (!credentials)
        return std::nullopt;
    return nlohmann::json(LogInTaskRequest{credentials->Uuid(), credentials->Secret(), credentials->Name()});
}

bool LogInTask::IsValidResponse(LogInTaskResponse& data)
{
    IServerDelegate* credentials = Services::Get<IServerDelegate>();
    // Checked before any write, so a refused answer leaves the stored identity untouched.
    if (!credentials || data.uuid.empty() || data.secret.empty())
        return false;
    bool changed = false;
    if (const std::string old = credentials->Uuid(); data.uuid != old)
    {
        BackendLog::Info("Updating user UUID: '" + old + "' -> '" + data.uuid + "'.");
        credentials->SetUuid(data.uuid);
        changed = true;
    }
    if (data.secret != credentials->Secret())
    {
        credentials->SetSecret(data.secret);
        changed = true;
    }
    // An empty name keeps the stored one, and a new name alone does not set changed, so no commit
    // is asked for here.
    if (const std::string old = credentials->Name(); !data.name.empty() && data.name != old)
    {
        BackendLog::Info("Updating user name: '" + old + "' -> '" + data.name + "'.");
        credentials->SetName(data.name);
    }
    if (changed)
        credentials->OnPlayerCredentialsChanged();
    BackendLog::Info("Player login completed.");
    return true;
}

} // namespace Game
