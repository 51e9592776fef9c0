// Pictures of the setup packages (the wizard's header, the full-screen pages' side pictures).
#pragma once

#include "core/setup_resources.h"
#include "platform/ui/image.h"

#include <string_view>

// The PNG file of that name from the packages. Raises the packages' error when it is missing,
// EInvalidOperation when it is no PNG that can be read.
platform::ui::Image LoadSetupImage(const TSetupResources& resources, std::u16string_view name);
