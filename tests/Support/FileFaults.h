#pragma once
// Real file-system faults for storage tests: a scratch folder, a folder that even root can't
// write (the test drops its file-permission override), and a full disk (a file size limit).

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Testing
{

// A fresh folder under the system's temp folder, removed with everything in it.
class ScopedTempFolder
{
public:
    ScopedTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "naval-storage-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScopedTempFolder()
    {
        std::error_code error;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(m_path, error);
    }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
};

// Makes `path` (a folder or a file) keep `perms` for this process, root included: the
// permission bits are set and the capabilities that bypass them are dropped from the
// effective set (they stay permitted and come back, with full owner rights, when the scope
// ends).
class ScopedPermissions
{
public:
    ScopedPermissions(std::filesystem::path path, std::filesystem::perms perms) : m_path(std::move(path))
    {
        std::filesystem::permissions(m_path, perms);
        if (ReadCapabilities(m_saved))
        {
            __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
            const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
            lowered[0].effective &= ~mask;
            m_lowered = WriteCapabilities(lowered);
        }
    }
    ~ScopedPermissions()
    {
        if (m_lowered)
            WriteCapabilities(m_saved);
        std::error_code error;
        std::filesystem::permissions(m_path,
                                     std::filesystem::is_directory(m_path, error)
                                         ? std::filesystem::perms::owner_all
                                         : std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write,
                                     error);
    }
    ScopedPermissions(const ScopedPermissions&) = delete;
    ScopedPermissions& operator=(const ScopedPermissions&) = delete;

private:
    static bool ReadCapabilities(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool WriteCapabilities(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    std::filesystem::path m_path;
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};

// A folder this process can read but not write.
class ScopedReadOnlyFolder : public ScopedPermissions
{
public:
    explicit ScopedReadOnlyFolder(std::filesystem::path folder)
        : ScopedPermissions(std::move(folder),
                            std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec)
    {
    }
};

// A file this process can neither read nor write.
class ScopedUnreadableFile : public ScopedPermissions
{
public:
    explicit ScopedUnreadableFile(std::filesystem::path file)
        : ScopedPermissions(std::move(file), std::filesystem::perms::none)
    {
    }
};

// Files of this process can't grow past `bytes` while alive: writes beyond it fail the way
// they do on a full disk (the signal that would end the process is ignored meanwhile).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = SIG_DFL;
};

} // namespace Testing
