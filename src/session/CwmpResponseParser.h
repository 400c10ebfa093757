#pragma once

#include <string>

#include "controls/ResultsTable.h"
#include "session/ParameterTypes.h"
#include "session/ResponseHandler.h"
#include "session/SessionState.h"

namespace halyard {

// Reads one device reply into what the operator sees: rows of the results
// table (names, values, writable marks, transfer results), the xsi:type of
// every value shown into `types`, and a CWMP fault into state.resultMessage.
// It only adds and updates rows; it never removes, moves or sorts them.
// A body that is not well-formed XML changes nothing.
class CwmpResponseParser : public ResponseHandler {
public:
    CwmpResponseParser(ResultsTable& results, ParameterTypes& types);

    void parseResponse(const std::string& body, SessionState& state) override;

private:
    ResultsTable& results_;
    ParameterTypes& types_;
};

}  // namespace halyard
