#pragma once
// Stretches its rectangle over its parent and insets the chosen edges by the safe-area
// insets: the root of a screen whose buttons and texts must stay clear of a notch.

#include "TarnModules/SafeArea/ASafeArea.h"

namespace TarnModules::SafeArea
{

class SafeAreaContainer final : public ASafeArea
{
protected:
    void Prepare() override;
    void UpdateLayoutTracker() override;
    void UpdateAnchors() override;
};

} // namespace TarnModules::SafeArea
