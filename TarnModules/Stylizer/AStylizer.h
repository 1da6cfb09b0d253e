#pragma once
// A component that holds one style and applies it to its target whenever the style is set,
// then tells its subscribers. Setting no style changes nothing and tells nobody.

#include "Engine/Core/Component.h"
#include "TarnModules/Stylizer/AStyle.h"

#include <concepts>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace TarnModules::Stylizer
{

template <class T>
requires std::derived_from<T, AStyle>
class AStylizer : public Engine::Component
{
public:
    using StylePtr = std::shared_ptr<const T>;

    // Called after each application of a style.
    std::vector<std::function<void()>> OnStyleChanged;

    [[nodiscard]] const StylePtr& style() const noexcept { return m_style; }
    void SetStyle(StylePtr style)
    {
        m_style = std::move(style);
        OnStyleChangedMethod();
    }

    void OnStyleChangedMethod()
    {
        if (!m_style)
            return;
        ApplyStyle();
        for (const auto& callback : OnStyleChanged)
            if (callback)
                callback();
    }

protected:
    virtual void ApplyStyle() = 0;

    StylePtr m_style;
};

} // namespace TarnModules::Stylizer
