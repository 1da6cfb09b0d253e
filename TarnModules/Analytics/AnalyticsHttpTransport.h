#pragma once
// Posts the Amplitude stand-in's batches through the engine's HTTP client (polled each frame
// on the main thread).

#include "External/Amplitude/AmplitudeClient.h"

namespace TarnModules::Analytics
{

[[nodiscard]] External::Amplitude::HttpPost EngineHttpTransport();

} // namespace TarnModules::Analytics
