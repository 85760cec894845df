// Encodes a server method's result as the body of its answer:
// {"result":[]} for a procedure, else {"result":[value]}.
#pragma once

#include <string>

#include "frame/service.h"

namespace frame {

// Result lists become the list container with each table encoded; a failure
// here is an encoding failure of the whole answer. Text that is not UTF-8 is
// written with replacement characters.
std::string encode_answer(const Result& result);

}  // namespace frame
