#pragma once
// The meaning of one identifier in the current language. A meaning may name variables
// between percent signs ("Level %level%"); they are bound when the meaning changes, and
// every listener is told the filled-in text whenever the meaning or a bound variable changes.
// Main thread only.

#include "TarnModules/Localization/Variable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TarnModules::Localization
{

class VariablesManager;

class Translation
{
public:
    using Listener = std::function<void(const std::string&)>;
    using ListenerId = uint64_t;

    Translation(std::string identifier, std::string source, VariablesManager& variables);
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    const std::string identifier;
    const std::string source; // the reference text of the first learning; never changes

    // The meaning with every bound variable replaced by its value.
    [[nodiscard]] const std::string& meaning();
    // The meaning as learned, placeholders included.
    [[nodiscard]] const std::string& pseudoMeaning() const noexcept { return m_pseudoMeaning; }
    void ChangeMeaning(std::string newMeaning);

    // The new listener (only it) is told the current meaning at once.
    ListenerId AddListener(Listener listener);
    void RemoveListener(ListenerId id);
    [[nodiscard]] size_t ListenerCount() const noexcept { return m_onChange.size(); }
    // Bare names of the variables the current meaning binds, in binding order.
    [[nodiscard]] std::vector<std::string> BoundVariableNames() const;

private:
    struct Binding
    {
        std::string bareName;
        Variable* variable;
        Notification::HandlerId handler;
    };

    void BindVariables();
    void UnbindVariables();
    void Refresh();
    void Build();

    VariablesManager* m_variablesManager;
    std::vector<Binding> m_variables; // binding order; each name once
    std::string m_pseudoMeaning;
    std::optional<std::string> m_cachedMeaning;
    std::vector<std::pair<ListenerId, Listener>> m_onChange;
};

} // namespace TarnModules::Localization
