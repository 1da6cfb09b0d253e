#pragma once
// Whole-file text reads and crash-safe writes for files the game writes itself (the "ships"
// files and the like). Errors are logged with the "[Files]" tag and answered, never thrown.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine
{

class Files
{
public:
    // True when `path` names a regular file.
    [[nodiscard]] static bool Exists(const std::filesystem::path& path);
    // The whole file as bytes (UTF-8 text is kept as it is); none when the file is missing or
    // can't be read (a read failure of an existing file is logged).
    [[nodiscard]] static std::optional<std::string> ReadText(const std::filesystem::path& path);
    // Replaces the file with `text`: written to a temporary file in the same folder, flushed
    // to the disk, then renamed over the target, so that the file holds the old text or the
    // new one whatever moment the process dies. Missing parent folders are created. False
    // when anything failed; the previous file is then left as it was.
    [[nodiscard]] static bool WriteTextAtomic(const std::filesystem::path& path, std::string_view text);
    // Deletes the file; a missing file is not an error. False when it is still there.
    static bool Remove(const std::filesystem::path& path);
    // Renames the file to "<name>.<label>", or "<name>.<label>.2", ".3", ... whichever is
    // free, never over an existing file: each damaged copy is kept. The new path, or none
    // (logged) when the file could not be moved.
    [[nodiscard]] static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                                                        std::string_view label);
    // Deletes the temporary files that WriteTextAtomic left in `folder` when its process died
    // mid-write (the process is gone, or it is this one, which has no write under way).
    // Answers how many went.
    static int RemoveStaleTemporaries(const std::filesystem::path& folder);
};

} // namespace Engine
