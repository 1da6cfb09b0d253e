#pragma once
// The records the kill-test writer commits: a counter and a payload derived from it, so that
// a torn or mixed write shows as a payload that does not match its counter.

#include "GameModules/Storage/IStorageData.h"

#include <string>

namespace Testing
{

[[nodiscard]] inline std::string KillPayload(int counter)
{
    std::string payload;
    for (int i = 0; i < 200; ++i)
        payload += std::to_string(counter) + ",";
    return payload;
}

struct KillSecuredCounter : Game::IStorageData, Game::IDataSecured
{
    int counter = 0;
    std::string payload;
    int breaches = 0; // not stored
    void OnDataBreachDetected() override { ++breaches; }
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(KillSecuredCounter, counter, payload)
};

struct KillFileCounter : Game::IStorageData
{
    int counter = 0;
    std::string payload;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(KillFileCounter, counter, payload)
};

} // namespace Testing
