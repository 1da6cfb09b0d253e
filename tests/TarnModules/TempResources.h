#pragma once
// A resources folder of the test's own: asset files written by the test, read through the
// same loader the game uses. The loaded assets are forgotten on both ends.

#include "Engine/Scenes/Resources.h"
#include "Engine/Scenes/ScriptableObject.h"
#include "tests/Support/FileFaults.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace Testing
{

class TempResources
{
public:
    TempResources() : m_previous(Engine::Resources::Root())
    {
        Engine::Resources::SetRoot(m_folder.Path());
        Engine::ScriptableObjects::UnloadAll();
    }
    ~TempResources()
    {
        Engine::ScriptableObjects::UnloadAll();
        Engine::Resources::SetRoot(m_previous);
    }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    // `path` without extension ("Rules/First"), as assets name each other.
    void Write(std::string_view path, std::string_view json) const
    {
        const std::filesystem::path file = m_folder.Path() / (std::string(path) + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
    }
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_folder.Path(); }

private:
    ScopedTempFolder m_folder;
    std::filesystem::path m_previous;
};

} // namespace Testing
