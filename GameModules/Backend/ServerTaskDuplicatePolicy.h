#pragma once
// What the server manager does with a new task when one of the same kind is already waiting
// or running.

#include <string_view>

namespace Game
{

enum class ServerTaskDuplicatePolicy
{
    AlwaysDuplicate = 0,         // always schedule the new task
    DuplicateIfHashDiffers = 1,  // same kind and hash waiting or running: hand out its result
    ReplaceAnyPreviousTasks = 2, // same kind running: its result; else the new one replaces the waiting ones
    DontDuplicate = 3,           // same kind waiting or running: hand out its result
};

[[nodiscard]] constexpr std::string_view ToString(ServerTaskDuplicatePolicy policy) noexcept
{
    switch (policy)
    {
    case ServerTaskDuplicatePolicy::AlwaysDuplicate:
        return "AlwaysDuplicate";
    case ServerTaskDuplicatePolicy::DuplicateIfHashDiffers:
        return "DuplicateIfHashDiffers";
    case ServerTaskDuplicatePolicy::ReplaceAnyPreviousTasks:
        return "ReplaceAnyPreviousTasks";
    case ServerTaskDuplicatePolicy::DontDuplicate:
        return "DontDuplicate";
    }
    return "?";
}

} // namespace Game
