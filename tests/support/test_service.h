// A service-module class that exists only in the test programs, to drive the
// call contract (argument types, results, errors, answer hooks, sessions)
// independently of the plant modules.
#pragma once

#include "frame/service.h"

namespace test_support {

// Registry with the test class "TTeste" and "TFalhaCriacao" (whose first
// creation in a session fails, like a module that connects at creation).
const frame::ServiceRegistry& test_registry();

}  // namespace test_support
