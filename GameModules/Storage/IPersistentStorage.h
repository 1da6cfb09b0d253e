#pragma once
// A key-to-text backend of a typed store. Writers answer false when the text could not be
// stored (the backend has logged why); nothing here throws on a run-time fault.

#include <string>
#include <string_view>

namespace Game
{

class IPersistentStorage
{
public:
    virtual ~IPersistentStorage() = default;
    // The stored text, or a default (each backend says which).
    [[nodiscard]] virtual std::string Get(std::string_view key, std::string_view defaultValue) = 0;
    // Stores the text under the key, replacing what was there.
    virtual bool Set(std::string_view key, std::string_view data) = 0;
    virtual bool Erase(std::string_view key) = 0;
    // Makes earlier Set and Erase calls durable.
    virtual bool Commit() = 0;
};

} // namespace Game
