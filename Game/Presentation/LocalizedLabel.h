#pragma once
// Puts a text widget under a localization identifier: it then shows the identifier's meaning
// in the current language and follows every change of language or variable.

#include <string_view>

namespace Engine
{
class GameObject;
class Text;
} // namespace Engine

namespace TarnModules::Localization
{
class LocalizedText;
}

namespace Game
{

// The widget's LocalizedText (added beside it when missing), now showing `identifier`.
TarnModules::Localization::LocalizedText& Localize(Engine::Text& text, std::string_view identifier);
// The same for the first Text of `root` or of its children; null when there is none.
TarnModules::Localization::LocalizedText* LocalizeFirstText(Engine::GameObject& root,
                                                            std::string_view identifier);
// Every Text of `root` and its children (a title and its drop shadow, say); answers how many.
int LocalizeAllTexts(Engine::GameObject& root, std::string_view identifier);

} // namespace Game
