#pragma once
// The base of style configuration assets: a shared look that stylizers copy onto the
// components they dress. Styles are read once per resource path and shared.

#include "Engine/Scenes/ScriptableObject.h"

namespace TarnModules::Stylizer
{

class AStyle : public Engine::ScriptableObject
{
};

} // namespace TarnModules::Stylizer
