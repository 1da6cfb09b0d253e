// The writer of the pending-events kill test: queues events "E<n>" from a given number on, and
// sends the oldest after every second one, reporting each finished change on the pipe it was
// given (+n queued, -n sent). It runs until it is killed.
//   AnalyticsQueueKillHelper <log file> <pipe fd> <first number>

#include "Engine/Core/Log.h"
#include "TarnModules/Analytics/TrackEventCacheData.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void Report(int pipe, int value)
{
    (void)::write(pipe, &value, sizeof value);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: AnalyticsQueueKillHelper <log file> <pipe fd> <first number>\n");
        return 2;
    }
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
    const int pipe = std::atoi(argv[2]);
    TarnModules::Analytics::TrackEventCacheDataQueue queue;
    queue.Open(argv[1]);
    TarnModules::Analytics::AnalyticsDictionary data;
    data.Add("payload", std::string(200, 'x'));
    for (int n = std::atoi(argv[3]);; ++n)
    {
        queue.Enqueue("E" + std::to_string(n), data, data,
                      TarnModules::Analytics::ETrackingEndpoint::AMPLITUDE);
        Report(pipe, n);
        if (n % 2 == 0 && !queue.Empty())
        {
            const int sent = std::atoi(queue.Peek().eventName.c_str() + 1);
            queue.Dequeue();
            Report(pipe, -sent);
        }
    }
}
