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
    // The text under the key exists but no record can be read from it: a backend that can
    // moves it to a place of its own, so that a later Set does not destroy it. False when it
    // stays where it is.
    virtual bool KeepAside(std::string_view key)
    {
        (void)key;
        return false;
    }
};

} // namespace Game
