/*
 * Runs the localization module behind static calls that share one State, created by the first call
 * that needs it. Start-up loads the settings, the language list and the identifiers, then selects
 * a language; from then on lookups go to the translator. Changing the language loads two files,
 * the identifiers and the meanings, teaches the translator their pairs by position and then tells
 * the listeners. After Shutdown the next call that goes through Get starts everything again from
 * the files.
 */
#include "TarnModules/Localization/Localization.h"

#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Platform/SystemLanguage.h"
#include "TarnModules/Localization/LocalizationLog.h"
#include "TarnModules/Localization/LocalizationSettings.h"
#include "TarnModules/Localization/Translator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace TarnModules::Localization
{
namespace
{

struct State
{
    LocalizationSettings m_settings;
    FileController m_fileController;
    std::vector<LanguagePtr> m_languages;
    std::unique_ptr<Translator> m_translator;
    Notification m_onLanguageChanged;
};

// Holds the state without creating it, which lets StopListeningForChanges and Shutdown look at it
// without starting the module. Get is the one that fills it.
std::unique_ptr<State>& Slot()
{
    static std::unique_ptr<State> state;
    return state;
}

constexpr std::string_view UNKNOWN_SYSTEM_LANGUAGE = "Unknown";

bool ContainsIgnoringCase(std::string_view text, std::string_view part)
{
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                   [&](char a, char b) { return lower(a) == lower(b); });
    // An empty part is found in any text. The second test is needed for an empty text, where the
    // search returns the end although it succeeded.
    return found != text.end() || part.empty();
}

// A value is always present, so the loads in this module try the cache first. The view points into
// the settings held by `state` and must not outlive it.
std::optional<std::string_view> LocalizationId(const State& state)
{
    return std::string_view(state.m_settings.remoteLocalizationKey);
}

void LoadLanguages(State& state, const std::vector<std::string>& values)
{
    // A bad record is skipped and the others still load. The message counts from 1, so the first
    // value of the file is reported as 1.
    for (size_t i = 0; i < values.size(); ++i)
    {
        std::string error;
        if (std::optional<Language> language = Language::FromJson(values[i], &error))
            state.m_languages.push_back(std::make_shared<const Language>(std::move(*language)));
        else
            LocalizationLog::Error(fmt::format("Languages value {} is skipped: {}", i + 1, error));
    }
}

// Teaches the translator the values of `language`'s file, one per identifier. Identifiers the
// file has no value for show as themselves, so a short file is seen, not hidden.
void TeachLanguageFile(State& state, const Language& language, const std::vector<std::string>& identifiers,
                       const std::vector<std::string>& meanings)
{
    if (meanings.size() < identifiers.size())
        LocalizationLog::Error(fmt::format(
            "'{}' holds {} values for {} identifiers; the {} without a value show "
            "their identifiers",
            language.name, meanings.size(), identifiers.size(), identifiers.size() - meanings.size()));
    else if (meanings.size() > identifiers.size())
        LocalizationLog::Warning(
            fmt::format("'{}' holds {} values for {} identifiers; the last {} are ignored", language.name,
                        meanings.size(), identifiers.size(), meanings.size() - identifiers.size()));
    // With 104 identifiers and 100 meanings, indexes 0 to 99 get their meanings and 100 to 103 get
    // their own names. Teaching these too replaces the text of the language used before, which
    // would otherwise remain for them.
    for (size_t i = 0; i < identifiers.size(); ++i)
        state.m_translator->Learn(identifiers[i], i < meanings.size() ? meanings[i] : identifiers[i]);
}

void LoadAndSetLanguage(State& state, const LanguagePtr& language)
{
    // Compares pointers, not names: choosing the current language again does no loading and raises
    // no change.
    if (state.m_translator->language == language)
        return;
    state.m_translator->language = language;
    std::vector<std::string> identifiers;
    std::vector<std::string> meanings;
    if (state.m_fileController.TryLoad(Localization::IDENTIFIERS_FILE, LocalizationId(state), identifiers) &&
        state.m_fileController.TryLoad(language->name, LocalizationId(state), meanings))
        TeachLanguageFile(state, *language, identifiers, meanings);
    // Raised after the teaching, so a listener that asks for a text gets the new one.
    state.m_onLanguageChanged.Raise();
}

void RestoreSavedLanguage()
{
    if (Engine::PlayerPrefs::HasKey(Localization::LANGUAGE_PREFERENCE_KEY))
        Localization::SetLanguage(Engine::PlayerPrefs::GetString(Localization::LANGUAGE_PREFERENCE_KEY));
    else
        Localization::SetLanguage(Localization::DefaultLanguageName());
}

// Start-up steps, in order: settings, languages, identifiers taught as themselves, the
// saved language.
State& Get()
{
    std::unique_ptr<State>& slot = Slot();
    if (slot)
        return *slot;
    // The slot is filled before the rest of start-up because RestoreSavedLanguage calls
    // SetLanguage, which calls Get again. That inner call has to find this state; with the slot
    // still empty it would begin another start-up.
    slot = std::make_unique<State>();
    State& state = *slot;
    LocalizationLog::Info("Initializing");
    state.m_settings = LocalizationSettings::Load();
    std::vector<std::string> values;
    if (!state.m_fileController.TryLoad(Localization::LANGUAGES_FILE, LocalizationId(state), values))
    {
        LocalizationLog::Error("Please, setup the module first");
        // A translator is made even when there are no languages, as the public calls use it
        // without checking for null.
        state.m_translator = std::make_unique<Translator>();
        return state;
    }
    LoadLanguages(state, values);
    state.m_translator = std::make_unique<Translator>();
    if (state.m_fileController.TryLoad(Localization::IDENTIFIERS_FILE, LocalizationId(state), values))
        for (const std::string& identifier : values)
            state.m_translator->Learn(identifier, identifier, identifier);
    // Comes last because it searches the loaded languages and teaches the translator, so both must
    // exist by now.
    RestoreSavedLanguage();
    return state;
}

} // namespace

void Localization::Initialize()
{
    (void)Get();
}

const std::vector<LanguagePtr>& Localization::languages()
{
    return Get().m_languages;
}

LanguagePtr Localization::language()
{
    return Get().m_translator->language;
}

// Returns the first language in file order whose name contains the given text, ignoring case:
// "engl" finds "English". If several names contain it, the order of the languages file decides,
// and an empty text finds the first language. The result is null when nothing matches.
LanguagePtr Localization::FindLanguage(std::string_view languageName)
{
    for (const LanguagePtr& language : Get().m_languages)
        if (ContainsIgnoringCase(language->name, languageName))
            return language;
    return nullptr;
}

std::string Localization::DefaultLanguageName()
{
    const std::string system = Engine::SystemLanguage::Name();
    LocalizationLog::Info(system + " detected as System Language");
    if (const LanguagePtr language = FindLanguage(system))
        return language->name;
    const std::string fallback = system + " is not a supported System Language. Using English instead";
    // A system that names no language we know (a bare "C" locale on a server or in CI) asks for
    // nothing in particular: English is no surprise there, so it is not warned about.
    if (system == UNKNOWN_SYSTEM_LANGUAGE)
        LocalizationLog::Info(fallback);
    else
        LocalizationLog::Warning(fallback);
    // This name is returned without a search; SetLanguage does the lookup and reports it if the
    // list has no such language.
    return "English";
}

Notification& Localization::onLanguageChanged()
{
    return Get().m_onLanguageChanged;
}

bool Localization::SetLanguage(std::string_view languageName, bool remember)
{
    State& state = Get();
    LocalizationLog::Info("Set Language: " + std::string(languageName));
    const LanguagePtr language = FindLanguage(languageName);
    if (!language)
    {
        LocalizationLog::Error("\"" + std::string(languageName) + "\" is not a supported language");
        return false;
    }
    LoadAndSetLanguage(state, language);
    if (remember)
    {
        // Stores the full name of the language found, not the text passed in: after a call with
        // "engl" the preference holds "English".
        Engine::PlayerPrefs::SetString(LANGUAGE_PREFERENCE_KEY, language->name);
        Engine::PlayerPrefs::Save();
    }
    return true;
}

void Localization::StartDebugMode(DebugMode mode)
{
    State& state = Get();
    if (state.m_fileController.anyFileLoadedFromCache)
    {
        LocalizationLog::Warning(
            "Before using a DebugMode, please Delete the cached files: Tarn -> Localization -> "
            "Delete Cached Files or call Localization.ClearCacheFolder()");
        return;
    }
    const std::string name(DebugModeName(mode));
    LocalizationLog::Info("Set Debug Mode: " + name);
    // A new object is made on each call, so it never equals the current language and the file is
    // loaded again even for the same mode. It is not added to the language list or saved as the
    // preference, which is how StopDebugMode can return to the player's choice.
    LoadAndSetLanguage(state, std::make_shared<const Language>(name));
}

void Localization::StopDebugMode()
{
    (void)Get();
    RestoreSavedLanguage();
}

Engine::Task<void> Localization::UpdateTranslations()
{
    (void)Get();
    LocalizationLog::Warning(
        "The remote content module is not present in this build; the translations are not "
        "updated");
    return Engine::Task<void>::Completed();
}

void Localization::ClearCacheFolder()
{
    Get().m_fileController.ClearCacheFolder();
}

std::string Localization::GetTranslation(std::string_view identifier)
{
    return Get().m_translator->Translate(identifier);
}

std::string Localization::GetSource(std::string_view identifier)
{
    return Get().m_translator->GetSource(identifier);
}

void Localization::SetVariable(std::string_view variable, std::string_view value)
{
    Get().m_translator->SetVariable(variable, value);
}

Translation::ListenerId Localization::StartListeningForChanges(std::string_view identifier,
                                                               Translation::Listener callback)
{
    return Get().m_translator->StartListeningForChanges(identifier, std::move(callback));
}

void Localization::StopListeningForChanges(std::string_view identifier, Translation::ListenerId listener)
{
    // A component going away after the module was shut down has nothing to remove.
    if (Slot())
        Slot()->m_translator->StopListeningForChanges(identifier, listener);
}

Translator& Localization::translator()
{
    return *Get().m_translator;
}

FileController& Localization::fileController()
{
    return Get().m_fileController;
}

void Localization::Shutdown()
{
    // Destroys the translator, the languages and the notification together. References obtained
    // earlier from calls such as translator() or languages() are invalid from here on, while a
    // LanguagePtr kept by a caller still holds its language.
    Slot().reset();
}

} // namespace TarnModules::Localization
