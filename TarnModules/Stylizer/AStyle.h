#pragma once
// The base of style configuration assets: a shared look that stylizers copy onto the
// components they dress. Styles are immutable once loaded and shared between stylizers.

namespace TarnModules::Stylizer
{

class AStyle
{
public:
    virtual ~AStyle() = default;
};

} // namespace TarnModules::Stylizer
