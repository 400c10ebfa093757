#pragma once

#include <string>

#include "cwmp/OperationRequest.h"

namespace halyard {

// The operator's text in a request that XML cannot carry (a control byte
// other than TAB, LF and CR, or bytes that are not UTF-8), named for the
// operator: "parameter value",
// "download URL", "ping Host", ... Empty when every text can be sent.
std::string UnsendableField(const OperationRequest& request);
// What to tell the operator about such a text ("The parameter value cannot be
// sent: it contains control characters." or "...: it is not UTF-8 text."),
// or empty when all can be sent.
std::string UnsendableTextError(const OperationRequest& request);

}  // namespace halyard
