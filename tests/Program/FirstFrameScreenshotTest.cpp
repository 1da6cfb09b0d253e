// `--screenshot F --at 0` saves the first frame the program draws, and that frame already
// shows the match: the sea across the middle and the yellow bomb in the centre. Runs the
// real program under SDL's offscreen driver.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FirstFrameScreenshot, ShowsTheMatchAtZeroSeconds)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("navalbattle-first-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path png = folder / "first.png";
    const std::filesystem::path log = folder / "run.log";
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " NAVAL_BINARY_DIR
                                "/Game/navalbattle --scene GameplayScene --seed 1 --size 640x360 --at 0 "
                                "--data-dir " +
                                (folder / "data").string() + " --screenshot " + png.string() + " >" +
                                log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadText(log);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
    EXPECT_NE(output.find("screenshot after 0.0 s"), std::string::npos) << output;

    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load(png.c_str(), &width, &height, &channels, 3), stbi_image_free);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(pixels) << "unreadable " << png;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 360);
    const auto at = [&](int x, int y) { return pixels.get() + (static_cast<size_t>(y) * width + x) * 3; };

    // Sea (blue over red) across the middle band, not a black or covered screen.
    int sea = 0, samples = 0;
    for (int y = 100; y < 260; y += 20)
        for (int x = 60; x < 580; x += 20, ++samples)
            sea += at(x, y)[2] > at(x, y)[0] + 50 ? 1 : 0;
    EXPECT_GT(sea, samples * 7 / 10) << sea << " sea pixels of " << samples;

    // The bomb waits in the middle of the strip, a little right of the picture's centre (the
    // camera looks along the strip from the player's side): yellow pixels there.
    int yellow = 0;
    for (int y = height * 2 / 5; y < height * 3 / 5; ++y)
        for (int x = width * 9 / 20; x < width * 7 / 10; ++x)
            yellow += at(x, y)[0] > 160 && at(x, y)[1] > 120 && at(x, y)[2] < 90 ? 1 : 0;
    EXPECT_GT(yellow, 20) << "no bomb in the centre";
}

} // namespace
