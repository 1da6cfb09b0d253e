#pragma once
// Writes the stored preferences to disk on behalf of the event databases. One write is a
// whole SQLite transaction, far too dear for every registered event, so inside a running
// world the writes of one frame are joined into one at the end of the frame; the
// application's pause and quit, and the end of the world, write what is still pending.
// Without a world each request writes at once.

namespace TarnModules::EventsManager
{

class PreferencesSaver
{
public:
    // Asks for the preferences to reach the disk soon (this frame) or at once.
    static void RequestSave();
    // Writes now if anything is pending; false when the write failed (it stays pending).
    static bool SaveNow();
    [[nodiscard]] static bool HasPendingSave() noexcept;
};

} // namespace TarnModules::EventsManager
