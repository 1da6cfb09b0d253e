#pragma once
// The module's front door: the supported languages, the current one, the debug languages,
// and the one translator every text is read through. The first use of any member loads the
// settings, "Languages" and "IDENTIFIERS" and restores the language last chosen (or the
// system's, else English). Main thread only, apart from the change notification's
// subscription.

#include "Engine/Async/Task.h"
#include "TarnModules/Localization/DebugMode.h"
#include "TarnModules/Localization/FileController.h"
#include "TarnModules/Localization/Language.h"
#include "TarnModules/Localization/Notification.h"
#include "TarnModules/Localization/Translation.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace TarnModules::Localization
{

class Translator;

class Localization
{
public:
    static constexpr const char* LANGUAGE_PREFERENCE_KEY = "Localization/Language";
    static constexpr const char* LANGUAGES_FILE = "Languages";
    static constexpr const char* IDENTIFIERS_FILE = "IDENTIFIERS";

    // Loads the module now rather than on first use.
    static void Initialize();

    [[nodiscard]] static const std::vector<LanguagePtr>& languages();
    [[nodiscard]] static LanguagePtr language();
    // The first language whose name contains `languageName`, case ignored; null when none.
    [[nodiscard]] static LanguagePtr FindLanguage(std::string_view languageName);
    // The system's language when it is supported, else "English".
    [[nodiscard]] static std::string DefaultLanguageName();

    // Raised after every change of the current language.
    static Notification& onLanguageChanged();

    // Switches to the first language matching `languageName` and stores its name under
    // "Localization/Language" (unless `remember` is false: a choice for this run only).
    // False, with an error logged, when no language matches.
    static bool SetLanguage(std::string_view languageName, bool remember = true);
    static void StartDebugMode(DebugMode mode);
    static void StopDebugMode();
    // There is no remote source in this build: warns and completes.
    static Engine::Task<void> UpdateTranslations();
    static void ClearCacheFolder();

    [[nodiscard]] static std::string GetTranslation(std::string_view identifier);
    [[nodiscard]] static std::string GetSource(std::string_view identifier);
    static void SetVariable(std::string_view variable, std::string_view value);
    static Translation::ListenerId StartListeningForChanges(std::string_view identifier,
                                                            Translation::Listener callback);
    static void StopListeningForChanges(std::string_view identifier, Translation::ListenerId listener);

    [[nodiscard]] static Translator& translator();
    [[nodiscard]] static FileController& fileController();
    // Forgets the whole state; the next use starts the module again. Listeners and handlers
    // registered before are dropped with it.
    static void Shutdown();
};

} // namespace TarnModules::Localization
