/*
 * Reads, replaces, removes and sets aside files so that a crash leaves either the old or the new
 * content under a name. WriteTextAtomic writes and flushes a temporary file beside the target,
 * renames it over the target, then flushes the folder. A process that dies in between leaves its
 * temporary behind, and RemoveStaleTemporaries finds it later by the pid in its name. The helpers
 * report failure through errno, so callers must read it before another system call changes it.
 */
#include "Engine/Platform/Files.h"

#include "Engine/Core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Engine
{
namespace
{

void LogFailure(std::string_view action, const std::filesystem::path& path, std::string_view reason)
{
    Log::Error("[Files] Can't " + std::string(action) + " '" + path.string() + "': " + std::string(reason));
}

std::string ErrnoText()
{
    return std::strerror(errno);
}

constexpr std::string_view TEMPORARY_MARK = ".tmp.";
// Tries ".2" to this many: more damaged copies of one file than any real folder holds.
constexpr int MAX_ASIDE_COPIES = 1000;

// Unique within the folder: the pid tells concurrent processes apart, the counter writes of
// one process. ".<name>.tmp.<pid>.<counter>"
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    // Beside the target, because rename() can't cross file systems.
    std::filesystem::path temp = path.parent_path();
    temp /= "." + path.filename().string() + std::string(TEMPORARY_MARK) + std::to_string(::getpid()) + "." +
            std::to_string(counter.fetch_add(1));
    return temp;
}

// The writing process of a temporary file's name, or none when the name is not one of ours.
std::optional<pid_t> WriterOfTemporary(const std::string& name)
{
    if (name.size() < 2 || name[0] != '.')
        return std::nullopt;
    // The last mark counts, as the file's own name may contain one. ".a.json.tmp.123.4" has its
    // mark at 7, which leaves "123.4": pid 123, counter 4.
    const size_t mark = name.rfind(TEMPORARY_MARK);
    if (mark == std::string::npos || mark == 0)
        return std::nullopt;
    const std::string_view rest = std::string_view(name).substr(mark + TEMPORARY_MARK.size());
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= rest.size())
        return std::nullopt;
    const std::string_view pid = rest.substr(0, dot);
    const std::string_view counter = rest.substr(dot + 1);
    const auto digits = [](std::string_view text)
    { return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }); };
    // Nine digits at most, so the number fits a 32-bit pid and stol can't throw.
    if (!digits(pid) || !digits(counter) || pid.size() > 9)
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool ProcessIsGone(pid_t pid)
{
    // Signal 0 only asks whether the process exists; a refusal for lack of permission means it
    // does. Our own pid counts as gone, since a leftover may come from an earlier process with the
    // same number, so the clean-up must not run while this process is writing to that folder.
    return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

// rename() that fails instead of replacing an existing target.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors, EEXIST among them, go back to the caller in errno; MoveAside depends on that
    // to try the next name.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    // If this fails, the file is left under both names.
    return ::unlink(from.c_str()) == 0;
}

bool WriteAll(int fd, std::string_view text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0)
    {
        // write() may take only part of the text: with 4 of 10 bytes written, the next round
        // starts at byte 4 with 6 left.
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// The rename is durable only once the folder's entry list reaches the disk.
bool SyncFolder(const std::filesystem::path& folder)
{
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool WriteTemporary(const std::filesystem::path& temp, std::string_view text)
{
    // O_EXCL refuses a name that already exists, so no other file is overwritten.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    // close() may have changed errno; the caller should log the first failure.
    if (!written)
        errno = savedErrno;
    return written && closed;
}

} // namespace

bool Files::Exists(const std::filesystem::path& path)
{
    // A folder at the path, or a path that can't be examined, answers false.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> Files::ReadText(const std::filesystem::path& path)
{
    // A missing file is an ordinary answer and isn't logged; the failures below are.
    if (!Exists(path))
        return std::nullopt;
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
    {
        LogFailure("read", path, ErrnoText());
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    // Checked on `stream`, not `text`: copying an empty file sets the fail bit of `text`, yet the
    // answer should be an empty string, not none.
    if (stream.bad())
    {
        LogFailure("read", path, "read error");
        return std::nullopt;
    }
    return std::move(text).str();
}

bool Files::WriteTextAtomic(const std::filesystem::path& path, std::string_view text)
{
    std::error_code error;
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error)
    {
        LogFailure("create the folder of", path, error.message());
        return false;
    }
    const std::filesystem::path temp = TemporaryPathFor(path);
    if (!WriteTemporary(temp, text))
    {
        // Logged before the unlink, which could change errno.
        LogFailure("write", path, ErrnoText());
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0)
    {
        LogFailure("replace", path, ErrnoText());
        ::unlink(temp.c_str());
        return false;
    }
    // The new text is already in place here; false means only that the rename may not survive a
    // power loss.
    if (!SyncFolder(folder))
    {
        LogFailure("flush the folder of", path, ErrnoText());
        return false;
    }
    return true;
}

bool Files::Remove(const std::filesystem::path& path)
{
    std::error_code error;
    // Removing a file that doesn't exist sets no error, so it answers true.
    std::filesystem::remove(path, error);
    if (error)
    {
        LogFailure("remove", path, error.message());
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> Files::MoveAside(const std::filesystem::path& path, std::string_view label)
{
    const std::string base = path.string() + "." + std::string(label);
    for (int copy = 1; copy <= MAX_ASIDE_COPIES; ++copy)
    {
        // With the label "bad", "a.json" becomes "a.json.bad", then "a.json.bad.2", "a.json.bad.3"
        // and so on.
        const std::filesystem::path aside = copy == 1 ? base : base + "." + std::to_string(copy);
        if (RenameNoReplace(path, aside))
        {
            // The result is ignored: the file has moved, so the caller needs its new path either
            // way.
            SyncFolder(path.parent_path());
            return aside;
        }
        // Only a taken name is worth another try; any other error would meet the next name too.
        if (errno != EEXIST)
            break;
    }
    LogFailure("move aside", path, errno == EEXIST ? "too many earlier copies" : ErrnoText());
    return std::nullopt;
}

int Files::RemoveStaleTemporaries(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // A folder that is missing or can't be read has nothing to clean up, so this isn't logged.
    if (error)
        return 0;
    int removed = 0;
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(error))
    {
        if (error)
            break;
        const std::optional<pid_t> writer = WriterOfTemporary(it->path().filename().string());
        std::error_code typeError;
        // Temporaries of other running processes stay, as their rename may still be to come.
        if (!writer || !it->is_regular_file(typeError) || !ProcessIsGone(*writer))
            continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError))
            ++removed;
    }
    return removed;
}

} // namespace Engine
