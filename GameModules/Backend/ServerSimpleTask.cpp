/*
 * Turns a task's payload into a JSON POST and the answer into a call of `finish`. Send builds the
 * request and hands HandleAnswer over as the completion callback, which then filters the answer
 * step by step: HTTP success, JSON syntax, JSON object, decoding, validation. Neither method keeps
 * state, so whatever the second half needs travels in the callback. Each early return calls
 * `finish` first, since that call is what marks the task's result finished.
 */
#include "GameModules/Backend/ServerSimpleTask.h"

#include "GameModules/Backend/BackendLog.h"
#include "GameModules/Backend/FirebaseServerSettings.h"
#include "GameModules/Backend/ServerRequests.h"

#include <fmt/format.h>

namespace Game
{

void ServerTaskRunner::Send(const std::string& functionName, const std::optional<nlohmann::json>& payload,
                            const std::string& responseTypeName, Decode decode, Validate validate,
                            Finish finish)
{
    // This pointer must stay in scope: `settings` below is a reference obtained through it.
    const std::shared_ptr<FirebaseServerSettings> settingsAsset = FirebaseServerSettings::LoadCached();
    const FirebaseServerSettings::Settings& settings = settingsAsset->settings();
    const std::string address = settings.firebaseCloudFunctionsBaseUrl() + functionName;
    // Rejects anything but an object, because adding a member by key to an array or a string would
    // throw. `finish` then runs before Send returns, so a caller can see the result finished
    // straight away.
    if (!payload || !payload->is_object())
    {
        BackendLog::Error("Payload of task '" + functionName + "' is absent. Aborting task.");
        finish(false, 0, nullptr);
        return;
    }
    // Works on a copy because the payload is const; a "protocol_version" already in it is
    // overwritten.
    nlohmann::json body = *payload;
    body["protocol_version"] = FirebaseServerSettings::ProtocolVersion;
    // The replace handler turns invalid UTF-8, for example in a player's name, into a replacement
    // character; the default handler would throw.
    const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const bool verbose = settings.verboseLogging();
    if (verbose)
    {
        BackendLog::Info("Payload of task '" + functionName + "':\n" + BackendLog::MaskSecrets(text));
        BackendLog::Info("Sending a request to '" + address + "'...");
    }
    Engine::HttpRequest request;
    request.method = "POST";
    request.url = address;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = text;
    request.extraCaFile = settings.extraCaFile();
    // Captures by copy, including the strings that came in by reference, because the answer may
    // arrive after Send has returned. `verbose` is copied too, so request and answer are logged
    // under the same setting.
    ServerRequests::StartWebRequest(
        std::move(request), [=](const Engine::HttpResponse& response)
        { HandleAnswer(response, functionName, verbose, responseTypeName, decode, validate, finish); });
}

void ServerTaskRunner::HandleAnswer(const Engine::HttpResponse& response, const std::string& functionName,
                                    bool verbose, const std::string& responseTypeName, const Decode& decode,
                                    const Validate& validate, const Finish& finish)
{
    BackendLog::Info(fmt::format("Status code of task '{0}: {1}", functionName, response.status));
    if (!response.Succeeded())
    {
        BackendLog::Error("Error response: " + response.error + ": " +
                          BackendLog::MaskSecrets(response.body));
        finish(false, response.status, nullptr);
        return;
    }
    if (verbose)
        BackendLog::Info("Response of task '" + functionName + "':\n" +
                         BackendLog::MaskSecrets(response.body));
    // With exceptions switched off, a malformed or empty body gives a discarded value, which is
    // tested next, instead of a throw.
    const nlohmann::json json = nlohmann::json::parse(response.body, nullptr, false);
    if (json.is_discarded())
    {
        BackendLog::Error("Response of task '" + functionName + "' is not JSON. Task has failed.");
        finish(false, response.status, nullptr);
        return;
    }
    // Neither `decode` nor `validate` runs here: a body of [] with status 200 finishes as a
    // success without data, so users of a result must not infer data from success.
    if (!json.is_object())
    {
        finish(true, response.status, nullptr); // valid JSON that is no object carries no data
        return;
    }
    std::shared_ptr<void> data;
    // For example, {"status": 5} throws when `status` is a string in the response type. That ends
    // in the same failure as a decoder returning null.
    try
    {
        data = decode(json);
    }
    catch (const nlohmann::json::exception&)
    {
        data = nullptr; // a member of the wrong type: the answer does not fit the response type
    }
    if (!data)
    {
        BackendLog::Error("Response of type $" + responseTypeName + " is null! Task has failed.");
        finish(false, response.status, nullptr);
        return;
    }
    // Reached only with non-null data, which the validator of ServerSimpleTask relies on when it
    // dereferences it. That validator also refuses when its task no longer exists, so the result
    // can fail despite status 200.
    if (!validate(data))
    {
        BackendLog::Error("Response of task '" + functionName + "' validation failed!");
        finish(false, response.status, nullptr);
        return;
    }
    finish(true, response.status, std::move(data));
}

} // namespace Game
