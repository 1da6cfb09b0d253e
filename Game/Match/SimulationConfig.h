#pragma once
// The match tuning asset ("SimulationConfig"): energy economy, battle scenes, spawn
// clearance, dock animations, the sea strip, and a reference to the bot's own asset.

#include "Game/Match/SimulationBotsConfig.h"
#include "Game/Ships/ConfigAsset.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Game
{

struct RandomGameScene
{
    std::string name;   // a scene name as the scene manager knows it
    int32_t weight = 1; // 0 or less: never chosen

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(RandomGameScene, name, weight)
};

struct SimulationGeneralConfig
{
    std::vector<RandomGameScene> randomGameScenes;
    int32_t initialEnergyAmount = 3;      // each side's energy when the match starts
    int32_t maxEnergyAmount = 10;         // energy cap; also the energy panel's bar count
    float energyRestoredPerSecond = 1.0f; // per second of game time

    // One scene name drawn with probability proportional to its weight; none when no entry
    // has a weight above 0.
    [[nodiscard]] std::optional<std::string> SelectRandomGameSceneName() const;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SimulationGeneralConfig, randomGameScenes,
                                                initialEnergyAmount, maxEnergyAmount, energyRestoredPerSecond)
};

struct SimulationControlsConfig
{
    float shipNoSpawnAreaRadius = 0.5f; // world units; new ships keep twice this from sailing ones

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SimulationControlsConfig, shipNoSpawnAreaRadius)
};

// Easings are the tweening library's choices by index; 0 is its first choice.
struct SimulationVisualsConfig
{
    float dockComingUpDuration = 1.5f; // seconds
    float dockComingUpDepth = 2.0f;    // world units below the slot where the rise starts
    int32_t dockComingUpBounceEase = 0;
    float dockComingUpBounceDuration = 1.5f; // seconds
    float dockComingUpBounceHeight = 0.3f;   // world units of overshoot
    float rockingBoatXAmplitude = 10.0f;     // degrees
    float rockingBoatZAmplitude = 20.0f;     // degrees
    float rockingBoatIntervalMin = 0.5f;     // seconds per swing
    float rockingBoatIntervalMax = 1.0f;     // seconds per swing
    int32_t rockingBoatEase = 0;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SimulationVisualsConfig, dockComingUpDuration,
                                                dockComingUpDepth, dockComingUpBounceEase,
                                                dockComingUpBounceDuration, dockComingUpBounceHeight,
                                                rockingBoatXAmplitude, rockingBoatZAmplitude,
                                                rockingBoatIntervalMin, rockingBoatIntervalMax,
                                                rockingBoatEase)
};

// The playable strip of sea, centred on the origin: x across, z from one side to the other.
// Bodies beyond the strip plus the margin are removed (DestroyIfTooFar).
struct SimulationSeaConfig
{
    float halfWidth = 8.0f;     // world units: the strip spans x in [-halfWidth, halfWidth]
    float halfLength = 15.0f;   // world units: z in [-halfLength, halfLength]; the docks lie beyond
    float removalMargin = 3.0f; // world units past the strip before the too-far rule removes a body

    [[nodiscard]] float MaxHorizontalDistance() const noexcept { return halfWidth + removalMargin; }
    [[nodiscard]] float MaxVerticalDistance() const noexcept { return halfLength + removalMargin; }

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SimulationSeaConfig, halfWidth, halfLength, removalMargin)
};

struct SimulationConfig
{
    static constexpr const char* RESOURCE_PATH = "SimulationConfig";

    SimulationGeneralConfig general;
    SimulationControlsConfig controls;
    SimulationVisualsConfig visuals;
    SimulationSeaConfig sea;
    ConfigRef<SimulationBotsConfig> bots; // JSON: the bot asset's resource path

    // Reads the asset and the bot asset it names; failure names the file that failed.
    [[nodiscard]] static ConfigLoad<SimulationConfig> Load(std::string_view path = RESOURCE_PATH);

    // Fills `errors` with a readable message per value that would break a match (no energy
    // cap, no refill, no scene to play, a missing bot asset, a bot value out of range); true
    // when it stays empty. Scene names are checked only when `checkScenes` (once registered).
    // The limits are in SimulationConfigChecks.cpp.
    [[nodiscard]] bool IsValid(std::vector<std::string>& errors, bool checkScenes = true) const;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SimulationConfig, general, controls, visuals, sea, bots)
};

} // namespace Game
