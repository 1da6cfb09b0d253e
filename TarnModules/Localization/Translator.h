#pragma once
// The meanings of every known identifier in one language, and the variables they share.
// An unknown identifier translates to itself. Main thread only.

#include "TarnModules/Localization/Language.h"
#include "TarnModules/Localization/Translation.h"
#include "TarnModules/Localization/VariablesManager.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TarnModules::Localization
{

class Translator
{
public:
    // Without a language the translator's language is named "None" with the id "None".
    Translator();
    explicit Translator(LanguagePtr startLanguage);
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // The same as Learn(identifier, meaning, meaning).
    void Learn(std::string_view identifier, std::string_view meaning) { Learn(identifier, meaning, meaning); }
    // A new identifier takes `source` as its reference text; a known one keeps its first.
    void Learn(std::string_view identifier, std::string_view source, std::string_view meaning);

    [[nodiscard]] bool KnowsIdentifier(std::string_view identifier) const;
    [[nodiscard]] const std::vector<std::string>& knownIdentifiers() const;
    void Forget(std::string_view identifier);
    void ForgetEverything();

    [[nodiscard]] std::string Translate(std::string_view identifier);
    [[nodiscard]] std::string GetSource(std::string_view identifier) const;
    // The pattern as learned, or the identifier when unknown.
    [[nodiscard]] std::string GetPseudoMeaning(std::string_view identifier) const;

    // An unknown identifier is first learned as itself. The callback is told the current
    // meaning at once and every change after; the answer removes it again.
    Translation::ListenerId StartListeningForChanges(std::string_view identifier,
                                                     Translation::Listener callback);
    void StopListeningForChanges(std::string_view identifier, Translation::ListenerId listener);
    // How many listeners `identifier` has (0 when unknown).
    [[nodiscard]] size_t ListenerCount(std::string_view identifier) const;

    // The variable `name` (bare, without percent signs) takes `value`.
    void SetVariable(std::string_view name, std::string_view value);
    [[nodiscard]] std::string GetVariable(std::string_view name);

    // Every known identifier's current meaning.
    [[nodiscard]] std::vector<std::string> GetAllTranslations();

    LanguagePtr language;

private:
    [[nodiscard]] Translation* Find(std::string_view identifier) const;

    // The variables outlive every translation that binds them: declared first, destroyed last.
    VariablesManager m_variablesManager;
    std::unordered_map<std::string, std::unique_ptr<Translation>> m_knowledge;
    mutable std::optional<std::vector<std::string>> m_cachedKnownIdentifiers;
};

} // namespace TarnModules::Localization
