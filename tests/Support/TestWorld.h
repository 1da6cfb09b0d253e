#pragma once
// A headless world for tests: a fixed frame time, scripted input, and the log captured so
// that tests can assert on what was reported.

#include "Engine/Core/Log.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Testing
{

// The data folder of this test process (a temporary folder, never the player's own);
// fixtures that point the data folder elsewhere go back to it.
[[nodiscard]] const std::filesystem::path& TestDataRoot();

struct LogLine
{
    Engine::LogLevel level;
    std::string text;
};

// Captures the log while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    [[nodiscard]] const std::vector<LogLine>& Lines() const noexcept { return m_lines; }
    [[nodiscard]] int Count(Engine::LogLevel level) const;
    [[nodiscard]] bool Contains(std::string_view text) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<LogLine> m_lines;
    Engine::LogSink m_previous;
};

class WorldTest : public ::testing::Test
{
protected:
    WorldTest();
    ~WorldTest() override;

    Engine::World& World() { return m_app->GetWorld(); }
    Engine::HeadlessBackend& Backend() { return *m_backend; }
    Engine::Application& App() { return *m_app; }
    void RunFrames(int frames = 1) { m_app->RunFrames(frames); }
    void RunSeconds(double seconds);

    LogCapture m_log;

private:
    Engine::HeadlessBackend* m_backend;
    std::unique_ptr<Engine::Application> m_app;
};

} // namespace Testing
