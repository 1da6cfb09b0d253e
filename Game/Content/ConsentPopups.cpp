/*
 * Supplies the looks of the consent dialogs and two scenes that show them. RegisterContent ties
 * builder functions to the template names found in the consent settings. BuildLayer makes the
 * canvas and its shade, and BuildPopup then moves its own root into that canvas and fills it with
 * a card. Each button closes the AUserConsentPopup component with its own EConsent value, which is
 * how an answer leaves the dialog. The two builders depend on each other through child order: the
 * canvas has to be the layer's first child.
 */
#include "Game/Content/ConsentPopups.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Presentation/LocalizedLabel.h"
#include "Game/Presentation/MatchVisuals.h"
#include "Game/Presentation/ScreenLooks.h"
#include "TarnModules/UserConsent/UserConsentModule.h"

#include <string>

namespace Game::ConsentPopups
{
namespace
{

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using ScreenLooks::Palette;
using TarnModules::UserConsent::AUserConsentPopup;
using TarnModules::UserConsent::EConsent;

// The popups' words, by their localization identifiers (the meanings are in
// resources/Localization).
namespace Texts
{
constexpr const char* TERMS_TITLE = "QX_TERMS_TITLE";
constexpr const char* TERMS_BODY = "QX_TERMS_TEXT";
constexpr const char* TERMS_ACCEPT = "QX_ACCEPT";
constexpr const char* TERMS_DENY = "QX_DECLINE";
constexpr const char* ADS_TITLE = "QX_ADS_TITLE";
constexpr const char* ADS_BODY = "QX_ADS_TEXT";
constexpr const char* ADS_ACCEPT = "QX_ALLOW";
constexpr const char* ADS_DENY = "QX_DONT_ALLOW";
} // namespace Texts

GameObject& Child(GameObject& parent, const char* name)
{
    return GameObject::Create(name, &parent.GetTransform());
}

// The canvas must stay the first child made under root, because BuildPopup finds it by index 0 and
// not by name.
void BuildLayer(GameObject& root)
{
    GameObject& canvas = ScreenLooks::AddScreenCanvas("ConsentCanvas", 600, &root.GetTransform());
    // The shade takes every press meant for the screen below while a consent is asked.
    GameObject& shade = Child(canvas, "Shade");
    shade.AddComponent<Engine::RectTransform>().Stretch();
    shade.AddComponent<Engine::Image>().SetColor(Palette::Navy.WithAlpha(0.6f));
}

// The popup's card inside the layer's canvas (its parent's first child), with a title, the
// question and two buttons; a close mark answers Cancel.
void BuildPopup(GameObject& root, const char* title, const char* body, const char* accept, const char* deny)
{
    auto& popup = root.AddComponent<AUserConsentPopup>();
    Engine::Transform* layer = root.GetTransform().Parent();
    // The popup's root is expected to arrive as a child of the layer, after the canvas that
    // BuildLayer made. With no parent the root stays where it is and the card is built there.
    Engine::Transform* canvas = layer && layer->ChildCount() > 0 ? &layer->GetChild(0) : nullptr;
    if (canvas)
        root.GetTransform().SetParent(canvas, false);
    // Added once the root is under the canvas, so the stretch fills the canvas.
    root.AddComponent<Engine::RectTransform>().Stretch();

    GameObject& card = ScreenLooks::AddPanel(root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f},
                                             {640.0f, 520.0f}, Palette::Cream, 40);
    GameObject& heading = Child(card, "Title");
    // Measured down from the top of the 520 high card, the title takes 40 to 110, the question 130
    // to 320 and the two answer buttons 380 to 480. A taller question has 60 units before it meets
    // the buttons.
    heading.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -40.0f},
                                                           {560.0f, 70.0f});
    // The identifier serves twice: as the text put in at first and as the key that Localize looks
    // up.
    Localize(ScreenLooks::AddText(heading, title, 48.0f, Palette::PinkDeep), title);
    GameObject& question = Child(card, "Question");
    question.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -130.0f},
                                                            {560.0f, 190.0f});
    Localize(
        ScreenLooks::AddText(question, body, 32.0f, Palette::Navy, Engine::TextAnchor::MiddleCenter, false),
        body);

    // The listeners hold this checked handle instead of a plain reference, so a press that arrives
    // after the popup is gone does nothing.
    const Engine::Ref<AUserConsentPopup> self(&popup);
    // Makes one listener per button: the outer call fixes the consent value, and the inner
    // function runs on the press.
    const auto answer = [self](EConsent consent)
    {
        return [self, consent]
        {
            if (self)
                self->Close(consent);
        };
    };
    // The answer buttons are 270 wide with centres 145 either side of the middle, so accept spans
    // 10 to 280 and deny -280 to -10. That leaves a gap of 20 between them and 40 to each edge of
    // the 640 wide card.
    Engine::Button& acceptButton =
        ScreenLooks::AddButton(card, ACCEPT_BUTTON, accept, {0.5f, 0.0f}, {0.5f, 0.0f}, {145.0f, 40.0f},
                               {270.0f, 100.0f}, Palette::Gold, Palette::Navy, 42.0f);
    // The label is a text somewhere inside the button's object, so the whole object is handed over
    // rather than one text.
    LocalizeAllTexts(acceptButton.GetGameObject(), accept);
    acceptButton.onClick.AddListener(answer(EConsent::ACCEPT));
    Engine::Button& denyButton =
        ScreenLooks::AddButton(card, DENY_BUTTON, deny, {0.5f, 0.0f}, {0.5f, 0.0f}, {-145.0f, 40.0f},
                               {270.0f, 100.0f}, Palette::Navy, Color::White(), 36.0f);
    LocalizeAllTexts(denyButton.GetGameObject(), deny);
    denyButton.onClick.AddListener(answer(EConsent::DENY));
    // The mark is a plain sign and not a localization identifier, so it is not localized.
    ScreenLooks::AddButton(card, CANCEL_BUTTON, "X", {1.0f, 1.0f}, {0.5f, 0.5f}, {-18.0f, -18.0f},
                           {84.0f, 84.0f}, Palette::Pink, Color::White(), 40.0f)
        .onClick.AddListener(answer(EConsent::CANCEL));
}

// A calm sea under the popup, and the popup asked through the consent module.
void BuildShowcase(bool legalTerms)
{
    GameObject& camera = GameObject::Create("MainCamera");
    camera.GetTransform().SetPosition({0.0f, 3.0f, -12.0f});
    camera.GetTransform().LookAt({0.0f, 1.0f, 0.0f});
    auto& view = camera.AddComponent<Engine::Camera>();
    view.SetMain(true);
    view.SetBackgroundColor(Palette::Sky);
    view.SetFieldOfView(40.0f);
    // With visuals off there is no sea, but the camera and the popup are still set up.
    if (Visuals::IsEnabled())
        Visuals::AddSea(40.0f, 40.0f);
    // The answer is deliberately dropped in both cases, as the scene only displays the popup.
    if (legalTerms)
        (void)TarnModules::UserConsent::UserConsentModule::legalTerms().ShowPopupWithResult();
    else
        (void)TarnModules::UserConsent::UserConsentModule::personalizedAds().ShowPopupAsync();
}

} // namespace

void RegisterContent()
{
    // The settings are needed only for the template names during this call. The builders refer to
    // constants alone, so nothing they use ends with this object.
    const TarnModules::UserConsent::UserConsentSettings settings =
        TarnModules::UserConsent::UserConsentSettings::Load();
    Engine::Templates::Register(settings.m_popupLayer, BuildLayer);
    Engine::Templates::Register(
        settings.m_legalTermsPopup, [](GameObject& root)
        { BuildPopup(root, Texts::TERMS_TITLE, Texts::TERMS_BODY, Texts::TERMS_ACCEPT, Texts::TERMS_DENY); });
    Engine::Templates::Register(
        settings.m_personalizedAdsPopup, [](GameObject& root)
        { BuildPopup(root, Texts::ADS_TITLE, Texts::ADS_BODY, Texts::ADS_ACCEPT, Texts::ADS_DENY); });
    Engine::SceneManager::Register(LEGAL_TERMS_SCENE, [](Engine::Scene) { BuildShowcase(true); });
    Engine::SceneManager::Register(PERSONALIZED_ADS_SCENE, [](Engine::Scene) { BuildShowcase(false); });
}

} // namespace Game::ConsentPopups
