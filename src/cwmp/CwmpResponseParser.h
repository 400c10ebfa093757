#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "cwmp/ParameterTypes.h"
#include "cwmp/ResponseHandler.h"
#include "cwmp/SessionState.h"
#include "cwmp/StagedRows.h"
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
    // A large list is read without overwriting the body, so `release` is
    // only called when the body is to be parsed where it lies after all.
    void parseResponse(std::string&& body, SessionState& state,
                       const std::function<void()>& release) override;

    // A names or values list in a body of `fromBytes` or more, when laid out
    // as devices send it, is parsed a slice of about `sliceBytes` at a time
    // instead of as one document tree; the rows are the same. Tests make
    // both small to read small replies that way.
    void readListsInSlices(std::size_t fromBytes, std::size_t sliceBytes) {
        sliceFrom_ = fromBytes;
        sliceBytes_ = sliceBytes;
    }

  private:
    // The replies the element lists do not cover: attributes and methods.
    void readOtherReply(const std::string& body, SessionState& state);
    void readOtherReply(const pugi::xml_document& document, SessionState& state);
    // Reads the elements named `tagName` from a body of `bodySize` bytes;
    // `rawBody` is where transfer rows are cut from.
    void readElements(const pugi::xml_document& document, std::size_t bodySize,
                      std::string_view rawBody, const std::string& tagName, SessionState& state);

    // Reads the list `tagName` of `body` slice by slice; false, having
    // changed nothing, when it cannot be read that way.
    bool readInSlices(const std::string& body, const std::string& tagName, SessionState& state);
    // Adds what was read in slices to the table and the type map, run after
    // run, unless the operator stops the run meanwhile.
    void applyStaged(std::initializer_list<const StagedRows*> runs, bool valuesList);
    // One run's rows, with their types unless `withTypes` is false; false
    // when stopped.
    bool applyStagedRows(const std::vector<StagedRows::Row>& rows, bool valuesList, bool withTypes);
    // One run's types alone; false when stopped.
    bool applyStagedTypes(const std::vector<StagedRows::Row>& rows);
    bool stopped() const { return stopRequested_ && stopRequested_(); }

    ResultsTable& results_;
    ParameterTypes& types_;
    const std::function<bool()> stopRequested_;
    std::size_t sliceFrom_ = 1024 * 1024;
    std::size_t sliceBytes_ = 256 * 1024;
    // The staged rows' storage, kept from one large reply for the next: a
    // names reply is followed by a values reply of as many rows, and fresh
    // memory costs a page fault per page.
    std::vector<StagedRows::Row> stagedRoom_;
    std::vector<StagedRows::Row> stagedRoomAside_;  // for the half read alongside
};

}  // namespace halyard
