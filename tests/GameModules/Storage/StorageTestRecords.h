#pragma once
// Record types of the storage tests. They live in namespace Game so that their storage keys
// read like the game's own ("Game.TestProfile_storage_$^").

#include "GameModules/Storage/ElusiveIntJsonConverter.h"
#include "GameModules/Storage/IStorageData.h"

#include <string>
#include <vector>

namespace Game
{

struct TestShipSlot
{
    int id = -1;
    std::string name;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(TestShipSlot, id, name)
};

struct TestProfile : IStorageData, IDataNullInitialized, IDataOnCreated, IDataOnRestored
{
    std::string name;
    std::string title = "Sailor";
    int score = 0;
    float volume = 0.5f;
    bool flag = false;
    std::vector<TestShipSlot> slots;
    ElusiveInt coins = ElusiveInt(9);

    // Not stored: how often the hooks ran on this instance.
    int createdCalls = 0;
    int restoredCalls = 0;
    void OnCreatedInStorage() override { ++createdCalls; }
    void OnRestoredFromStorage() override { ++restoredCalls; }

    DEFINE_STORAGE_RECORD_JSON(TestProfile, name, title, score, volume, flag, slots, coins)
};

// Wide numbers as a record may hold them: a time in milliseconds needs a double.
struct TestTimes : IStorageData
{
    double lastSeenMs = 0.0;
    int64_t totalMs = 0;
    int32_t visits = 0;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(TestTimes, lastSeenMs, totalMs, visits)
};

struct TestSecured : IStorageData, IDataSecured
{
    int gold = 0;
    int breaches = 0; // not stored
    void OnDataBreachDetected() override { ++breaches; }
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(TestSecured, gold)
};

struct TestShip : IStorageData, IDataNullInitialized, IDataOnRestored
{
    int hullId = 0;
    std::vector<TestShipSlot> attachments;
    int restoredCalls = 0; // not stored
    void OnRestoredFromStorage() override { ++restoredCalls; }
    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(TestShip, hullId, attachments)
};

} // namespace Game
