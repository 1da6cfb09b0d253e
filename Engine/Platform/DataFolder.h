#pragma once
// The per-user writable folder of the game: stored preferences, the persistent data (the
// "ships" files) and anything else the game writes. The program may move it (--data-dir).

#include <filesystem>

namespace Engine
{

class DataFolder
{
public:
    // Moves every later read and write to `root` (created on demand). An empty path goes
    // back to the platform's default.
    static void SetRoot(std::filesystem::path root);
    // The folder in use: the one set, else SDL's per-user folder for "Tarn"/"NavalBattle",
    // else ./data. Created on first use when missing; a creation failure is logged once and
    // the path is still answered (writers then report their own errors).
    [[nodiscard]] static const std::filesystem::path& Root();
    // Where game-written files live (the "ships" folder is below it).
    [[nodiscard]] static std::filesystem::path PersistentDataPath();
    // Grows by one each time the root changes, so that holders of open files can reopen.
    [[nodiscard]] static unsigned Generation() noexcept;
};

} // namespace Engine
