// How a module status or a transport failure becomes a PTResult.
#pragma once

#include <cstdint>

#include "device/PTResult.h"

namespace azro::device {

PTResult MapModuleError(std::int32_t aCode);

}  // namespace azro::device
