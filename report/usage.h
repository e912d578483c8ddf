// The usage screen: command form, input layout and a complete sample case.
#pragma once

#include "platform/console.h"

namespace tevo {

void ShowUsage(Console& console);

}  // namespace tevo
