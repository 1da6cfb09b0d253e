/*
 * Holds the translations by identifier, together with the variables their meanings use. Learn
 * creates an entry or changes the meaning of an existing one, which informs its listeners. Lookups
 * of an unknown identifier return the identifier itself, so callers get some text to show. The
 * list of known identifiers is built on demand and dropped when an entry is added or removed.
 */
#include "TarnModules/Localization/Translator.h"

namespace TarnModules::Localization
{

Translator::Translator() : Translator(std::make_shared<const Language>("None")) {}

Translator::Translator(LanguagePtr startLanguage) : language(std::move(startLanguage))
{
    // A null start language becomes "None", so `language` is set once construction ends.
    if (!language)
        language = std::make_shared<const Language>("None");
}

// The map keeps ownership; the pointer is good until the identifier is forgotten.
Translation* Translator::Find(std::string_view identifier) const
{
    const auto found = m_knowledge.find(std::string(identifier));
    return found == m_knowledge.end() ? nullptr : found->second.get();
}

void Translator::Learn(std::string_view identifier, std::string_view source, std::string_view meaning)
{
    Translation* translation = Find(identifier);
    if (!translation)
    {
        // Held by pointer so that its address never moves: its variable subscriptions capture
        // `this`.
        auto created =
            std::make_unique<Translation>(std::string(identifier), std::string(source), m_variablesManager);
        translation = created.get();
        m_knowledge.emplace(std::string(identifier), std::move(created));
        m_cachedKnownIdentifiers.reset();
    }
    // For a known identifier this is the only effect: its listeners stay, and `source` is ignored
    // because the first one is kept.
    translation->ChangeMeaning(std::string(meaning));
}

bool Translator::KnowsIdentifier(std::string_view identifier) const
{
    return Find(identifier) != nullptr;
}

// The returned list stays valid until an identifier is added or forgotten, which resets the cache.
const std::vector<std::string>& Translator::knownIdentifiers() const
{
    if (!m_cachedKnownIdentifiers)
    {
        m_cachedKnownIdentifiers.emplace();
        m_cachedKnownIdentifiers->reserve(m_knowledge.size());
        for (const auto& [identifier, translation] : m_knowledge)
            m_cachedKnownIdentifiers->push_back(identifier);
    }
    return *m_cachedKnownIdentifiers;
}

void Translator::Forget(std::string_view identifier)
{
    // Destroying the translation drops its listeners as well; learning the identifier again starts
    // without them.
    if (m_knowledge.erase(std::string(identifier)) > 0)
        m_cachedKnownIdentifiers.reset();
}

void Translator::ForgetEverything()
{
    m_knowledge.clear();
    m_cachedKnownIdentifiers.reset();
}

std::string Translator::Translate(std::string_view identifier)
{
    Translation* translation = Find(identifier);
    return translation ? translation->meaning() : std::string(identifier);
}

std::string Translator::GetSource(std::string_view identifier) const
{
    const Translation* translation = Find(identifier);
    return translation ? translation->source : std::string(identifier);
}

std::string Translator::GetPseudoMeaning(std::string_view identifier) const
{
    const Translation* translation = Find(identifier);
    return translation ? translation->pseudoMeaning() : std::string(identifier);
}

Translation::ListenerId Translator::StartListeningForChanges(std::string_view identifier,
                                                             Translation::Listener callback)
{
    // Listening may begin before the identifier is learned; it then stands in as its own source
    // and meaning. A listener on "play" first gets "play", and after Learn("play", "Play",
    // "Jouer") it gets "Jouer", while GetSource still returns "play".
    if (!KnowsIdentifier(identifier))
        Learn(identifier, identifier, identifier);
    return Find(identifier)->AddListener(std::move(callback));
}

void Translator::StopListeningForChanges(std::string_view identifier, Translation::ListenerId listener)
{
    // An identifier forgotten in the meantime is ignored, so stopping late does no harm.
    if (Translation* translation = Find(identifier))
        translation->RemoveListener(listener);
}

size_t Translator::ListenerCount(std::string_view identifier) const
{
    const Translation* translation = Find(identifier);
    return translation ? translation->ListenerCount() : 0;
}

void Translator::SetVariable(std::string_view name, std::string_view value)
{
    m_variablesManager.GetVariable(name).SetValue(std::string(value));
}

std::string Translator::GetVariable(std::string_view name)
{
    return m_variablesManager.GetVariable(name).value();
}

// Walks the same map as knownIdentifiers(), so the two lists match position by position as long as
// no identifier is added or forgotten in between. Not const, because meaning() may have to build a
// text first.
std::vector<std::string> Translator::GetAllTranslations()
{
    std::vector<std::string> meanings;
    meanings.reserve(m_knowledge.size());
    for (auto& [identifier, translation] : m_knowledge)
        meanings.push_back(translation->meaning());
    return meanings;
}

} // namespace TarnModules::Localization
