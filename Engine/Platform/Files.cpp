#include "Engine/Platform/Files.h"

#include "Engine/Core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// Unique within the folder: the pid tells concurrent processes apart, the counter writes of
// one process.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path.parent_path();
    temp /= "." + path.filename().string() + ".tmp." + std::to_string(::getpid()) + "." +
            std::to_string(counter.fetch_add(1));
    return temp;
}

bool WriteAll(int fd, std::string_view text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0)
    {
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
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool WriteTemporary(const std::filesystem::path& temp, std::string_view text)
{
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written)
        errno = savedErrno;
    return written && closed;
}

} // namespace

bool Files::Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> Files::ReadText(const std::filesystem::path& path)
{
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
    std::filesystem::remove(path, error);
    if (error)
    {
        LogFailure("remove", path, error.message());
        return false;
    }
    return true;
}

} // namespace Engine
