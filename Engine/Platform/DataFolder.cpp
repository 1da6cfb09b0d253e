/*
 * Keeps one process-wide data folder that is worked out lazily. SetRoot only stores the path and
 * marks it unresolved; the next Root() fills in a default for an empty path and creates the
 * folder. A generation counter lets callers notice that the root was set again.
 */
#include "Engine/Platform/DataFolder.h"

#include "Engine/Core/Log.h"

#include <SDL.h>

#include <string>
#include <system_error>

namespace Engine
{
namespace
{

struct FolderState
{
    std::filesystem::path root;
    bool resolved = false;
    unsigned generation = 0;
};

FolderState& State()
{
    static FolderState state;
    return state;
}

std::filesystem::path DefaultRoot()
{
    // SDL_GetPrefPath creates the folder itself; it answers null without a home folder.
    if (char* pref = SDL_GetPrefPath("Tarn", "NavalBattle"))
    {
        std::filesystem::path path(pref);
        SDL_free(pref);
        return path;
    }
    return std::filesystem::current_path() / "data";
}

void EnsureExists(const std::filesystem::path& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return;
    std::filesystem::create_directories(path, error);
    // create_directories sets `error` afresh, so the "not found" that is_directory may have left
    // there is not reported.
    if (error)
        Log::Error("[DataFolder] Can't create data folder '" + path.string() + "': " + error.message());
}

} // namespace

void DataFolder::SetRoot(std::filesystem::path root)
{
    FolderState& state = State();
    state.root = std::move(root);
    state.resolved = false;
    // Counted on every call, even when the same path is set again.
    ++state.generation;
}

const std::filesystem::path& DataFolder::Root()
{
    FolderState& state = State();
    if (!state.resolved)
    {
        if (state.root.empty())
            state.root = DefaultRoot();
        EnsureExists(state.root);
        // Set even when creation failed, so the attempt and its log line are not repeated until
        // the next SetRoot.
        state.resolved = true;
    }
    return state.root;
}

std::filesystem::path DataFolder::PersistentDataPath()
{
    return Root();
}

unsigned DataFolder::Generation() noexcept
{
    return State().generation;
}

} // namespace Engine
