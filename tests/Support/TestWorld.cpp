/*
 * Runs an engine application on a headless backend and keeps log lines in memory by swapping the
 * log sink. Captures nest, so they must end in reverse order for each to put back the sink it
 * replaced.
 */
#include "tests/Support/TestWorld.h"

#include "Engine/Core/Random.h"

#include <unistd.h>

#include <cmath>
#include <string>

namespace Testing
{

const std::filesystem::path& TestDataRoot()
{
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("navalbattle-tests-" + std::to_string(::getpid()));
    return root;
}

LogCapture::LogCapture()
{
    m_previous = Engine::Log::SetSink(
        [this](Engine::LogLevel level, std::string_view text) {
            m_lines.push_back({level, std::string(text)});
        });
}

LogCapture::~LogCapture()
{
    Engine::Log::SetSink(std::move(m_previous));
}

int LogCapture::Count(Engine::LogLevel level) const
{
    int count = 0;
    for (const auto& line : m_lines)
        count += line.level == level ? 1 : 0;
    return count;
}

bool LogCapture::Contains(std::string_view text) const
{
    for (const auto& line : m_lines)
        if (line.text.find(text) != std::string::npos)
            return true;
    return false;
}

WorldTest::WorldTest()
{
    Engine::Random::Seed(12345);
    auto backend = std::make_unique<Engine::HeadlessBackend>(0.02);
    // The application takes ownership in the next line, so this raw pointer is kept for scripting
    // input.
    m_backend = backend.get();
    m_app = std::make_unique<Engine::Application>(std::move(backend));
}

WorldTest::~WorldTest() = default;

void WorldTest::RunSeconds(double seconds)
{
    // Rounds to whole frames: at 0.02 a frame, 1 second gives 50.
    RunFrames(static_cast<int>(std::llround(seconds / m_backend->FrameDelta())));
}

} // namespace Testing
