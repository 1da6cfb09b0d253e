/*
 * Turns compiler type names into readable ones and keeps them per type. The first request
 * demangles the name and cuts its namespaces; later requests return references to the stored
 * strings. Those stay valid as the map grows, because unordered_map does not move its elements.
 */
#include "Engine/Core/TypeInfo.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace Engine
{
namespace
{

struct TypeNames
{
    std::string full;
    std::string shortName;
};

std::string Demangle(const char* mangled)
{
    int status = 0;
    // The buffer comes from malloc, so it has to go back through free.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

// Strips namespaces outside template brackets: "A::B<C::D>" -> "B<C::D>".
std::string StripNamespaces(const std::string& full)
{
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < full.size(); ++i)
    {
        // In "A::B<C::D>" the first "::" sets start to 3; the second lies at depth 1 and is
        // ignored.
        const char c = full[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':')
            start = i + 2;
    }
    return full.substr(start);
}

const TypeNames& NamesOf(TypeKey type)
{
    static std::unordered_map<TypeKey, TypeNames, TypeKeyHash> cache;
    auto it = cache.find(type);
    if (it == cache.end())
    {
        TypeNames names;
        names.full = Demangle(type.name());
        names.shortName = StripNamespaces(names.full);
        it = cache.emplace(type, std::move(names)).first;
    }
    return it->second;
}

} // namespace

const std::string& ShortTypeName(TypeKey type)
{
    return NamesOf(type).shortName;
}

const std::string& FullTypeName(TypeKey type)
{
    return NamesOf(type).full;
}

} // namespace Engine
