/*
 * Turns a learned meaning with placeholders into the text listeners see. ChangeMeaning finds the
 * named variables and subscribes to them; a change of the meaning or a variable leads to Refresh,
 * which drops the cached text and rebuilds it if anyone listens. Otherwise the text is built when
 * next asked for. The subscriptions capture `this`, so they must be removed before the object
 * goes.
 */
#include "TarnModules/Localization/Translation.h"

#include "TarnModules/Localization/VariablesManager.h"

#include <algorithm>
#include <atomic>

namespace TarnModules::Localization
{
namespace
{

// Shared by all translations, so an id from one can't match a listener of another.
std::atomic<Translation::ListenerId> g_nextListenerId{1};

// One scratch text for every translation's building: meanings are built on the main thread
// only, and the buffer keeps its capacity between builds.
std::string& SharedBuilder()
{
    static std::string builder;
    return builder;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return;
    // The search resumes after the inserted text, so a value containing `from` can't loop forever:
    // replacing "a" with "aa" in "aba" gives "aabaa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

Translation::Translation(std::string identifierText, std::string sourceText, VariablesManager& variables)
    : identifier(std::move(identifierText)), source(std::move(sourceText)), m_variablesManager(&variables)
{
    m_variables.reserve(5);
}

Translation::~Translation()
{
    UnbindVariables();
}

const std::string& Translation::meaning()
{
    if (!m_cachedMeaning)
        Build();
    return *m_cachedMeaning;
}

void Translation::ChangeMeaning(std::string newMeaning)
{
    // The old subscriptions go first, then the new text is bound, and only then refreshed: Build
    // fills in just the variables bound at that moment.
    UnbindVariables();
    m_pseudoMeaning = std::move(newMeaning);
    BindVariables();
    Refresh();
}

Translation::ListenerId Translation::AddListener(Listener listener)
{
    const ListenerId id = g_nextListenerId.fetch_add(1);
    m_onChange.emplace_back(id, std::move(listener));
    if (!m_cachedMeaning)
        Build();
    // A copy, because the listener may cause a refresh that resets the cached text while it is
    // still reading it.
    const std::string current = *m_cachedMeaning;
    m_onChange.back().second(current);
    return id;
}

void Translation::RemoveListener(ListenerId id)
{
    std::erase_if(m_onChange, [id](const auto& entry) { return entry.first == id; });
}

std::vector<std::string> Translation::BoundVariableNames() const
{
    std::vector<std::string> names;
    for (const Binding& binding : m_variables)
        names.push_back(binding.bareName);
    return names;
}

// A percent sign not preceded by a backslash opens or closes a name; an unfinished name at
// the end is dropped. An empty name ("%%") binds nothing, so a doubled percent stays as written.
void Translation::BindVariables()
{
    bool inside = false;
    std::string name;
    char previous = ' ';
    for (const char c : m_pseudoMeaning)
    {
        // In "Level %level%" the first percent starts collecting, and the second finds "level" in
        // `name` and binds it.
        if (c == '%' && previous != '\\')
        {
            if (inside && !name.empty())
            {
                // A name used twice is bound once; ReplaceAll fills in its repeats, and a change
                // triggers one refresh instead of two.
                const bool bound = std::any_of(m_variables.begin(), m_variables.end(),
                                               [&](const Binding& b) { return b.bareName == name; });
                if (!bound)
                {
                    Variable& variable = m_variablesManager->GetVariable(name);
                    const Notification::HandlerId handler =
                        variable.onChange.Subscribe([this] { Refresh(); });
                    m_variables.push_back({name, &variable, handler});
                }
            }
            name.clear();
            inside = !inside;
        }
        else if (c != '%' && inside)
            name.push_back(c);
        previous = c;
    }
}

void Translation::UnbindVariables()
{
    for (const Binding& binding : m_variables)
        binding.variable->onChange.Unsubscribe(binding.handler);
    m_variables.clear();
}

void Translation::Refresh()
{
    // Without listeners the work stops here, and meaning() rebuilds on demand.
    m_cachedMeaning.reset();
    if (m_onChange.empty())
        return;
    Build();
    const std::string current = *m_cachedMeaning;
    // A listener may add or remove listeners: call the ones present now.
    const auto listeners = m_onChange;
    for (const auto& [id, listener] : listeners)
        listener(current);
}

void Translation::Build()
{
    std::string& builder = SharedBuilder();
    builder.assign(m_pseudoMeaning);
    // Replacement runs over the whole text in binding order, so a value that contains the name of
    // a later binding has that replaced too.
    for (const Binding& binding : m_variables)
        ReplaceAll(builder, binding.variable->name(), binding.variable->value());
    m_cachedMeaning = builder;
}

} // namespace TarnModules::Localization
