#pragma once
// A concealed 32-bit integer with its own IntConcealer; stored in records as a plain JSON
// integer (see ElusiveIntJsonConverter).

#include "GameModules/Storage/Elusive.h"
#include "GameModules/Storage/IntConcealer.h"

#include <cstdint>

namespace Game
{

class ElusiveInt final : public Elusive<int32_t>
{
public:
    ElusiveInt() : ElusiveInt(0) {}
    ElusiveInt(int32_t newValue) : Elusive<int32_t>(newValue, std::make_unique<IntConcealer>()) {}
    // A copy masks the value with a concealer of its own.
    ElusiveInt(const ElusiveInt& other) : ElusiveInt(other.Get()) {}
    ElusiveInt& operator=(const ElusiveInt& other)
    {
        Set(other.Get());
        return *this;
    }
    // A move is a copy: the source stays a readable, masked value.
    ElusiveInt(ElusiveInt&& other) : ElusiveInt(other.Get()) {}
    ElusiveInt& operator=(ElusiveInt&& other)
    {
        Set(other.Get());
        return *this;
    }

    friend bool operator==(const ElusiveInt& a, const ElusiveInt& b) { return a.Get() == b.Get(); }
};

} // namespace Game
