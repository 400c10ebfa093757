#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cwmp/ParameterTypes.h"
#include "cwmp/ResponseHandler.h"
#include "cwmp/SessionState.h"
#include "results/ResultsTable.h"

namespace pugi {
class xml_document;
}

namespace halyard {

// Reads one device reply into what the operator sees: rows of the results
// table (names, values, writable marks, transfer results), the xsi:type of
// every value shown into `types`, and a CWMP fault into state.resultMessage.
// It only adds and updates rows; it never removes, moves or sorts them.
// A body that is not well-formed XML changes nothing.
class CwmpResponseParser : public ResponseHandler {
  public:
    // `stopRequested`, when given, tells whether the operator has stopped the
    // run: a reply being read then adds nothing more, so a results table
    // emptied for the next operation stays empty.
    CwmpResponseParser(ResultsTable& results, ParameterTypes& types,
                       std::function<bool()> stopRequested = {});

    void parseResponse(const std::string& body, SessionState& state) override;
    void parseResponse(std::string&& body, SessionState& state) override;

  private:
    // The replies the element lists do not cover: attributes and methods.
    void readOtherReply(const std::string& body, SessionState& state);
    // Reads the elements named `tagName` from a body of `bodySize` bytes;
    // `rawBody` is where transfer rows are cut from.
    void readElements(const pugi::xml_document& document, std::size_t bodySize,
                      std::string_view rawBody, const std::string& tagName, SessionState& state);

    ResultsTable& results_;
    ParameterTypes& types_;
    const std::function<bool()> stopRequested_;
};

}  // namespace halyard
