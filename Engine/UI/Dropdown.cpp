/*
 * Keeps a chosen index within a list of options and shows the choices as a temporary tree of
 * objects under the root canvas. A click toggles that tree: Show builds it from the current
 * options, and each item's button closes it and passes its index to SetValue. Every change of
 * value or options ends in RefreshCaption, so the caption follows the index. The list's Ref
 * doubles as the open flag.
 */
#include "Engine/UI/Dropdown.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

#include <algorithm>

namespace Engine
{

void Dropdown::SetOptions(std::vector<std::string> options)
{
    m_options = std::move(options);
    // With three options an index of 5 becomes 2; with none the upper bound of -1 is raised to 0,
    // so the index stays 0. No event is raised even if the index moves.
    m_value = std::clamp(m_value, 0, std::max(0, static_cast<int>(m_options.size()) - 1));
    RefreshCaption();
}

void Dropdown::SetValue(int value)
{
    const int previous = m_value;
    SetValueWithoutNotify(value);
    // Compared after clamping: asking for 9 when the last of three options is already chosen
    // raises nothing.
    if (m_value != previous)
        onValueChanged.Invoke(m_value);
}

void Dropdown::SetValueWithoutNotify(int value)
{
    m_value = std::clamp(value, 0, std::max(0, static_cast<int>(m_options.size()) - 1));
    RefreshCaption();
}

void Dropdown::SetCaptionText(Text* caption)
{
    m_caption = caption;
    RefreshCaption();
}

void Dropdown::RefreshCaption()
{
    // An empty option list leaves the index at 0, which is not below the size, so the caption is
    // blanked.
    if (Text* caption = m_caption.Get())
        caption->SetText(
            m_value < static_cast<int>(m_options.size()) ? m_options[static_cast<size_t>(m_value)] : "");
}

void Dropdown::OnPointerClick(const PointerEventData&)
{
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show()
{
    const RectTransform* own = GetComponent<RectTransform>();
    Canvas* canvas = own ? own->GetRootCanvas() : nullptr;
    if (IsExpanded() || !canvas || m_options.empty())
        return;
    // Under the root canvas as its last child, so that the list is drawn over the rest.
    const Rect at = own->CanvasRect();
    GameObject& list = GameObject::Create("Dropdown List", &canvas->GetTransform());
    list.AddComponent<RectTransform>().SetFixed(
        {0, 0}, {0, 1}, {at.x, at.y}, {at.width, itemHeight * static_cast<float>(m_options.size())});
    list.AddComponent<Image>().SetColor({0.95f, 0.95f, 0.95f, 1.0f});
    // The listener holds a Ref rather than `this`, so a click after the drop-down is gone does
    // nothing.
    Ref<Dropdown> self(this);
    for (size_t i = 0; i < m_options.size(); ++i)
    {
        GameObject& item = GameObject::Create("Item " + std::to_string(i), &list.GetTransform());
        // Items are stacked downwards: at a height of 30, item 2 sits at -60.
        item.AddComponent<RectTransform>().SetFixed({0, 1}, {0, 1}, {0, -itemHeight * static_cast<float>(i)},
                                                    {at.width, itemHeight});
        item.AddComponent<Image>().SetColor(static_cast<int>(i) == m_value
                                                ? Color{0.8f, 0.85f, 1.0f, 1.0f}
                                                : Color{0.95f, 0.95f, 0.95f, 1.0f});
        auto& button = item.AddComponent<Button>();
        const int index = static_cast<int>(i);
        button.onClick.AddListener(
            [self, index]
            {
                if (Dropdown* d = self.Get())
                {
                    // Closed first, so that onValueChanged listeners already find IsExpanded
                    // false.
                    d->Hide();
                    d->SetValue(index);
                }
            });
        GameObject& label = GameObject::Create("Label", &item.GetTransform());
        label.AddComponent<RectTransform>().Stretch();
        auto& text = label.AddComponent<Text>();
        text.SetFontSize(fontSize);
        text.SetAlignment(TextAnchor::MiddleLeft);
        text.SetColor(Color::Black());
        text.SetText(m_options[i]);
    }
    m_list = list;
}

void Dropdown::Hide()
{
    if (GameObject* list = m_list.Get())
        Destroy(*list);
    // Reset here so that the drop-down counts as closed at once, whenever the destruction takes
    // effect.
    m_list.Reset();
}

} // namespace Engine
