// The one place that lists the six service-module classes of the server.
#pragma once

#include "frame/service.h"

namespace services {

// Built once on first use; read-only afterwards.
const frame::ServiceRegistry& registry();

}  // namespace services
