#pragma once

#include <string>

#include "session/OperationRequest.h"

namespace halyard {

// The operator's text in a request that XML cannot carry (a control byte
// other than TAB, LF and CR), named for the operator: "parameter value",
// "download URL", "ping Host", ... Empty when every text can be sent.
std::string UnsendableField(const OperationRequest& request);

}  // namespace halyard
