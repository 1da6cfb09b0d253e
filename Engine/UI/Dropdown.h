#pragma once
// A drop-down: a list of option texts and the chosen index. A click opens the list (one
// button per option, placed under the drop-down on top of its canvas); choosing an option
// sets the value, raises onValueChanged when it changed, and closes the list. A second click
// on the drop-down closes it unchanged.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/PointerEvents.h"
#include "Engine/UI/UIEvent.h"

#include <string>
#include <vector>

namespace Engine
{

class GameObject;
class Text;

class Dropdown : public Component, public IPointerClickHandler
{
public:
    UIEvent<int> onValueChanged;
    float itemHeight = 30.0f; // canvas units per option in the open list
    float fontSize = 16.0f;

    [[nodiscard]] const std::vector<std::string>& Options() const noexcept { return m_options; }
    void SetOptions(std::vector<std::string> options);
    [[nodiscard]] int Value() const noexcept { return m_value; }
    // Clamped to the options; raises onValueChanged when the value changes.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);

    // The text that shows the chosen option (optional).
    void SetCaptionText(Text* caption);

    [[nodiscard]] bool IsExpanded() const noexcept { return static_cast<bool>(m_list); }
    void Show();
    void Hide();
    // The open list's object (null when closed), for tests and styling.
    [[nodiscard]] GameObject* List() const noexcept { return m_list.Get(); }

    void OnPointerClick(const PointerEventData& eventData) override;
    void OnDisable() override { Hide(); }

private:
    void RefreshCaption();

    std::vector<std::string> m_options;
    int m_value = 0;
    Ref<Text> m_caption;
    Ref<GameObject> m_list;
};

} // namespace Engine
