#pragma once
// The base of the settings objects a requester prepares for the scene it opens. Each scene
// controller has its own settings type derived from this, with a public parameterless
// constructor (a scene opened without a request gets a default one).

namespace Game
{

class SceneSettings
{
public:
    virtual ~SceneSettings() = default;
};

} // namespace Game
