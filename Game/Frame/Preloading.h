#pragma once
// The game's own entry point, run once before the first scene loads: creates the shared
// services in a fixed order and registers each in Services.

#include <span>
#include <string_view>

namespace Game
{

class Preloading
{
public:
    // One start-up step; later steps rely on the earlier ones having run.
    struct Step
    {
        std::string_view name;
        void (*run)();
    };

    // Runs every step in order. A failing step is logged and ends start-up there (the
    // failure is rethrown to the program).
    static void BeforeSceneLoad();

    // Registers the game's templates, scenes and fonts with the engine (the content that an
    // editor would have baked); BeforeSceneLoad does it first. Safe to repeat.
    static void RegisterContent();

    // The steps in the order they run.
    [[nodiscard]] static std::span<const Step> Steps() noexcept;

    // This build never loads the developer debug menu.
    [[nodiscard]] static constexpr bool IsDebugMenuEnabled() noexcept { return false; }
};

} // namespace Game
