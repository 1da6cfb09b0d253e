#pragma once
// Writes the stored preferences to disk on behalf of the event databases. One write is a
// whole SQLite transaction (about 10 ms with a full sync here), far too dear for every
// registered event, so inside a running world the requests are joined: the write happens at
// the end of the first frame at least `writeDelay` seconds of real time after the first
// request still pending. The application's pause and quit, and the end of the world, write
// what is pending at once, so nothing registered is lost to them; a crash loses at most the
// last delay's registrations. Without a world each request writes at once.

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

    static constexpr double DEFAULT_WRITE_DELAY_SECONDS = 2.0;
    static void SetWriteDelay(double seconds) noexcept;
};

} // namespace TarnModules::EventsManager
