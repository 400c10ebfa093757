#include "cwmp/CwmpResponseParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "cwmp/CwmpTags.h"
#include "cwmp/ListSlices.h"
#include "cwmp/NameFilter.h"
#include "cwmp/PlainElements.h"
#include "cwmp/RpcReplyReader.h"
#include "cwmp/StagedRows.h"
#include "cwmp/Tr181Mapping.h"
#include "cwmp/XmlQueries.h"
#include "util/AsciiCase.h"

namespace halyard {

namespace {

// Rows are written under one table lock per run of elements: cheap for a
// large reply, and the window still gets in between runs.
constexpr std::size_t kElementsPerEdit = 512;

// From this many elements on, the name index and the type map outgrow the
// caches, and a lookup mostly waits for memory: the slots of the element this
// far ahead are asked for early. Below it the extra work would not pay.
constexpr std::size_t kPrefetchFrom = 32 * 1024;
constexpr std::size_t kPrefetchAhead = 8;

constexpr const char* kNamesList = "ParameterInfoStruct";
constexpr const char* kValuesList = "ParameterValueStruct";

bool Contains(std::string_view text, std::string_view piece) {
    return text.find(piece) != std::string_view::npos;
}

// The element list of a reply; when several apply the last one wins, so a
// values reply after a names reply reads as values, and a fault beats all.
// The CWMP elements go by the prefix the device bound to the namespace.
std::string ChooseElementList(std::string_view body, const SessionState& state) {
    const auto cwmp = [&](std::string_view name) { return QualifiedName(state.cwmpPrefix, name); };
    std::string list;
    if (state.namesReplied) list = kNamesList;
    if (state.valuesReplied) list = kValuesList;
    if (state.transferCompleted && Contains(body, "<" + cwmp("TransferComplete") + ">")) {
        list = cwmp("TransferComplete");
    }
    if (state.uploadCompleted && Contains(body, "<" + cwmp("UploadResponse") + ">")) {
        list = cwmp("UploadResponse");
    }
    if (state.faultReceived) list = cwmp("Fault");
    return list;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text's leading decimal integer (after optional white space and
// sign) is 1, as atoi would read it, but without overflow: "1", "01" and
// " +1x" are, "-1" and "" are not.
bool ReadsAsOne(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    while (i < text.size() && text[i] == '0') ++i;
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return !negative && text.substr(start, i - start) == "1";
}

// Writable is an xsd:boolean: devices write "1" or "true" (in any letter
// case, maybe with blanks around it).
bool ReadsAsTrue(std::string_view text) {
    while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsCSpace(text.back())) text.remove_suffix(1);
    return EqualsIgnoreAsciiCase(text, "true") || ReadsAsOne(text);
}

// The bytes after the first `openTag` of the raw body, up to the next "<";
// empty when the body has no such tag.
std::string_view CutFromBody(std::string_view body, std::string_view openTag) {
    const std::size_t at = body.find(openTag);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + openTag.size();
    return body.substr(start, body.find('<', start) - start);
}

// From FaultStruct on, reading a child changes the session state or depends
// on the elements before it.
enum class Child {
    Other,
    Name,
    Writable,
    Value,
    FaultStruct,
    StartTime,
    CompleteTime,
    FaultCode,
    FaultString
};

// Whether the C string `text` equals `lower` (all small letters), ignoring
// ASCII letter case; reads no further than the first byte that differs. The
// rule's length is known at compile time, so the loop unrolls.
template <std::size_t N>
bool IsIgnoringCase(const char* text, const char (&lower)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (FoldAsciiByte(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return text[N - 1] == '\0';
}

// Whether the C string `text` is exactly `word`; stops at the first difference.
template <std::size_t N>
bool IsExactly(const char* text, const char (&word)[N]) {
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N; ++i) {
        if (text[i] != word[i]) return false;
    }
    return true;
}

// The rule for a child, by its name ignoring letter case. Dispatching on the
// first letter keeps this to about one short comparison for every child,
// with no need to measure the name first.
Child ClassifyChild(const char* name) {
    // The spellings devices use, settled by plain byte comparisons first.
    if (IsExactly(name, "Name")) return Child::Name;
    if (IsExactly(name, "Value")) return Child::Value;
    if (IsExactly(name, "Writable")) return Child::Writable;
    switch (FoldAsciiByte(static_cast<unsigned char>(name[0]))) {
        case 'n':
            return IsIgnoringCase(name, "name") ? Child::Name : Child::Other;
        case 'v':
            return IsIgnoringCase(name, "value") ? Child::Value : Child::Other;
        case 'w':
            return IsIgnoringCase(name, "writable") ? Child::Writable : Child::Other;
        case 's':
            return IsIgnoringCase(name, "starttime") ? Child::StartTime : Child::Other;
        case 'c':
            return IsIgnoringCase(name, "completetime") ? Child::CompleteTime : Child::Other;
        case 'f':
            if (IsIgnoringCase(name, "faultstruct")) return Child::FaultStruct;
            if (IsIgnoringCase(name, "faultcode")) return Child::FaultCode;
            return IsIgnoringCase(name, "faultstring") ? Child::FaultString : Child::Other;
        default:
            return Child::Other;
    }
}

// The working state of one parseResponse call and the rules for each child.
// `Rows` and `Types` are the table's editor and the type map's writer, or
// StagedRows for both when a reply is read in slices.
template <class Rows, class Types>
class ReplyReader {
  public:
    ReplyReader(std::string_view body, SessionState& state)
        : body_(body),
          state_(state),
          filter_(state.resultFilter),
          pathIsBranch_(state.parameterPath.empty() || state.parameterPath.back() == '.') {}

    // `types` is where this element's value type goes: the map, locked for a
    // run of elements alongside the table. Tells whether anything below the
    // element may be another element of the list (`tagName`): a child of
    // that name, or a child with children of its own.
    bool readElement(pugi::xml_node element, const char* tagName, Rows& rows, Types& types) {
        types_ = &types;
        if (needsOrder_) return false;
        currentRow_.reset();
        bool mayHoldMore = false;
        // Text between children has an empty name and matches no rule.
        for (pugi::xml_node child = element.first_child(); !IsNull(child);
             child = child.next_sibling()) {
            const char* name = child.name();
            const pugi::xml_node grandchild = child.first_child();
            const Child kind = ClassifyChild(name);
            // The list's tag names fall under no rule, so only Other can be one.
            if (!IsNull(grandchild) || (kind == Child::Other && std::strcmp(name, tagName) == 0)) {
                mayHoldMore = true;
            }
            readChild(kind, child, grandchild, rows);
        }
        return mayHoldMore;
    }

    // Starts loading what reading `element` will look up (the type map only
    // for a values reply), when its first child is a Name in one piece of text.
    // The name's hash is kept for when the element is read.
    void prefetch(pugi::xml_node element, const Rows& rows, const Types& types, bool values) {
        const pugi::xml_node name = element.first_child();
        if (ClassifyChild(name.name()) != Child::Name || !IsNull(name.first_child())) return;
        const std::string_view text = name.value();
        const std::size_t hash = HashIgnoreAsciiCase(text);
        hashes_[hashSlot(text.data())] = KnownHash{text.data(), text.size(), hash};
        rows.prefetchRow(hash);
        if (values) types.prefetch(hash);
    }

    // The same for an element read without a parser (see PlainElements.h):
    // its Name, then its Writable (`values` false) or its Value.
    void readPlainElement(const PlainElement& element, bool values, Rows& rows, Types& types) {
        types_ = &types;
        currentRow_.reset();
        readName(element.name, rows);
        if (values) {
            readValue(element.second, element.type, rows);
        } else {
            readWritable(element.second, rows);
        }
    }

    // Makes this the reader of a later part of a list, read alongside the
    // part before it: it changes no session state, and a child whose reading
    // would (or would depend on the elements before it) stops it instead.
    void readAside() { aside_ = true; }
    // Whether it stopped so: its part must then be read again, in order.
    bool needsOrder() const { return needsOrder_; }

  private:
    bool transferRowsApply() const { return state_.transferCompleted || state_.uploadCompleted; }

    void readChild(Child kind, pugi::xml_node child, pugi::xml_node grandchild, Rows& rows) {
        if (aside_ && kind >= Child::FaultStruct) {
            needsOrder_ = true;
            return;
        }
        switch (kind) {
            case Child::Name:
                return readName(TextContent(child, grandchild, nameScratch_), rows);
            case Child::Writable:
                return readWritable(TextContent(child, grandchild, scratch_), rows);
            case Child::Value:
                return readValue(child, TextContent(child, grandchild, scratch_), rows);
            case Child::FaultStruct:
                if (transferRowsApply()) appendFaultStructRows(rows);
                return;
            case Child::StartTime:
            case Child::CompleteTime:
                if (transferRowsApply()) appendTimeRows(kind, text(child), rows);
                return;
            case Child::FaultCode:
                faultCode_.assign(text(child));
                return;
            case Child::FaultString:
                return readFaultString(text(child));
            case Child::Other:
                return;
        }
    }

    std::string_view text(pugi::xml_node node) { return TextContent(node, scratch_); }

    void readName(std::string_view name, Rows& rows) {
        // The branch asked for is no row of its own; a single parameter
        // asked for by its full name is the one row wanted.
        if (pathIsBranch_ && EqualsIgnoreAsciiCase(name, state_.parameterPath)) return;
        if (!filter_.accepts(name)) return;
        // Within one edit rows are only appended, so this stays the first row
        // with this name for the rest of the element: Writable and Value reuse it.
        currentHash_ = knownHash(name);
        currentRow_ =
            currentHash_ ? rows.findOrAppendRow(name, *currentHash_) : rows.findOrAppendRow(name);
        currentName_ = name;
    }

    // Texts are told apart by where they lie in the document, so a hash
    // kept by prefetch() is only ever used for the very text it was made of.
    static std::size_t hashSlot(const char* text) {
        return (reinterpret_cast<std::uintptr_t>(text) >> 3) % kKnownHashes;
    }

    std::optional<std::size_t> knownHash(std::string_view name) const {
        const KnownHash& known = hashes_[hashSlot(name.data())];
        if (known.text != name.data() || known.size != name.size()) return std::nullopt;
        return known.hash;
    }

    // A Writable or Value before the element's accepted Name has no row to
    // change (testing for a name, not for an empty one, keeps it from reaching
    // a row whose reported name was empty).
    void readWritable(std::string_view text, Rows& rows) {
        if (currentRow_ && ReadsAsTrue(text)) rows.setWritable(*currentRow_);
    }

    void readValue(pugi::xml_node value, std::string_view text, Rows& rows) {
        readValue(text, value.attribute("xsi:type").value(), rows);
    }

    void readValue(std::string_view text, std::string_view type, Rows& rows) {
        if (!currentRow_) return;
        rows.setValue(*currentRow_, text);
        if (currentHash_) {
            types_->set(currentName_, type, *currentHash_);
        } else {
            types_->set(currentName_, type);
        }
    }

    void appendFaultStructRows(Rows& rows) {
        const std::string_view code = CutFromBody(body_, "<FaultCode>");
        const std::string_view faultString = CutFromBody(body_, "<FaultString>");
        rows.appendRow(transferRowName("FaultStruct.FaultCode"), code);
        rows.appendRow(transferRowName("FaultStruct.FaultString"), faultString);
        if (!state_.transferFaultStruct) {
            state_.transferFaultStruct = FaultStruct{std::string(code), std::string(faultString)};
        }
    }

    void appendTimeRows(Child kind, std::string_view time, Rows& rows) {
        const std::string_view field = kind == Child::StartTime ? "StartTime" : "CompleteTime";
        std::optional<std::size_t> last;
        if (state_.transferCompleted) {
            last = rows.appendRow(transferRowName("TransferComplete." + std::string(field)));
        }
        if (state_.uploadCompleted) {
            last = rows.appendRow(transferRowName("UploadResponse." + std::string(field)));
        }
        if (last) rows.setValue(*last, time);
    }

    // A transfer's rows go under the root the run goes by, like the built-in
    // reads: "Device.TransferComplete.StartTime" on a TR-181 device.
    std::string transferRowName(std::string_view field) const {
        const DataModelRoot root = EffectiveRoot(state_) == DataModelRoot::Tr181
                                       ? DataModelRoot::Tr181
                                       : DataModelRoot::Tr098;
        return RootObjectName(root) + std::string(field);
    }

    void readFaultString(std::string_view faultString) {
        std::string message = "Fault: ";
        message += faultString;
        if (!faultCode_.empty()) message += " (" + faultCode_ + ")";
        state_.setResult(ResultKind::Fault, std::move(message));
    }

    std::string_view body_;
    SessionState& state_;
    Types* types_ = nullptr;
    const NameFilter filter_;
    const bool pathIsBranch_;
    std::string faultCode_;                  // kept across all elements of the reply
    std::optional<std::size_t> currentRow_;  // the row of the element's accepted Name
    // The accepted Name as written: in the document, or in nameScratch_ when
    // the text came in pieces; other fields use scratch_, so it stays valid.
    std::string_view currentName_;
    std::optional<std::size_t> currentHash_;  // HashIgnoreAsciiCase(currentName_), when known
    // Hashes of the names prefetch() has seen, by where the name lies.
    struct KnownHash {
        const char* text = nullptr;
        std::size_t size = 0;
        std::size_t hash = 0;
    };
    static constexpr std::size_t kKnownHashes = 64;
    std::array<KnownHash, kKnownHashes> hashes_{};
    std::string nameScratch_;
    std::string scratch_;
    bool aside_ = false;
    bool needsOrder_ = false;
};

// The list's elements in order, with up to `depth` of the next ones found in
// advance for prefetching. Those are found without looking below the
// elements before them; when reading one shows that something below it may
// be another, the ones found in advance are dropped and found again.
class ElementQueue {
  public:
    ElementQueue(ElementsByTagName& walk, pugi::xml_node first, std::size_t depth)
        : walk_(walk), current_(first), depth_(std::min(depth, kRing)) {
        fill();
    }

    pugi::xml_node current() const { return current_; }
    // The element `depth` places after the current one; null if none is known.
    pugi::xml_node ahead() const {
        if (depth_ == 0 || queued_ < depth_) return {};
        return ring_[(head_ + depth_ - 1) % kRing];
    }

    // Moves to the next element; `lookBelow` when the current one may have
    // others below it.
    void advance(bool lookBelow) {
        if (lookBelow) {
            queued_ = 0;
            walkEnded_ = false;
            walk_.resumeAfter(current_);
        }
        if (queued_ == 0) {
            current_ = walk_.next(!lookBelow);
            if (IsNull(current_)) walkEnded_ = true;
        } else {
            current_ = ring_[head_];
            head_ = (head_ + 1) % kRing;
            --queued_;
        }
        fill();
    }

  private:
    static constexpr std::size_t kRing = 16;

    void fill() {
        while (queued_ < depth_ && !walkEnded_) {
            const pugi::xml_node node = walk_.next(true);
            if (IsNull(node)) {
                walkEnded_ = true;
                return;
            }
            ring_[(head_ + queued_) % kRing] = node;
            ++queued_;
        }
    }

    ElementsByTagName& walk_;
    pugi::xml_node current_;
    const std::size_t depth_;
    std::array<pugi::xml_node, kRing> ring_{};
    std::size_t head_ = 0;
    std::size_t queued_ = 0;
    bool walkEnded_ = false;
};

}  // namespace

CwmpResponseParser::CwmpResponseParser(ResultsTable& results, ParameterTypes& types,
                                       std::function<bool()> stopRequested)
    : results_(results), types_(types), stopRequested_(std::move(stopRequested)) {}

namespace {
bool IsOtherReply(const SessionState& state) {
    return !state.faultReceived &&
           (state.reply == ReplyKind::Attributes || state.reply == ReplyKind::RpcMethods);
}
}  // namespace

namespace {

// A reply whose document would take many times its size is not read: the
// operator is told, and nothing is built.
bool MarkupFits(std::string_view body, std::size_t times, SessionState& state) {
    if (DomFitsBound(body, times)) return true;
    state.setResult(ResultKind::Error,
                    "Error: The device's reply (" +
                        std::to_string((body.size() + (1u << 20) - 1) >> 20) +
                        " MiB) holds too many elements to be read; it was not read.");
    return false;
}

}  // namespace

void CwmpResponseParser::parseResponse(const std::string& body, SessionState& state) {
    if (IsOtherReply(state)) return readOtherReply(body, state);
    // Choosing first spares parsing a body that could give nothing anyway.
    const std::string tagName = ChooseElementList(body, state);
    if (tagName.empty()) return;
    pugi::xml_document document;
    // Loaded from a copy: the copy and the document share two bodies' room.
    if (!MarkupFits(body, 1, state)) return;
    if (!LoadDocument(document, body, kReplyParseOptions)) return;
    readElements(document, body.size(), body, tagName, state);
    // A refused SetParameterValues names each parameter it refused.
    if (state.faultReceived && !state.resultMessage.empty()) {
        if (const std::string refused = RefusedParametersText(document); !refused.empty()) {
            state.setResult(ResultKind::Fault, state.resultMessage + refused);
        }
    }
}

void CwmpResponseParser::readOtherReply(const std::string& body, SessionState& state) {
    pugi::xml_document document;
    if (!MarkupFits(body, 1, state)) return;
    if (!LoadDocument(document, body, kReplyParseOptions)) return;
    readOtherReply(document, state);
}

void CwmpResponseParser::readOtherReply(const pugi::xml_document& document, SessionState& state) {
    std::size_t leftOut = 0;
    results_.edit([&](ResultsTable::Editor& rows) {
        if (stopRequested_ && stopRequested_()) return;
        if (state.reply == ReplyKind::Attributes) {
            ReadAttributesReply(document, state, rows);
        } else {
            leftOut = ReadRpcMethodsReply(document, rows);
        }
    });
    if (leftOut > 0) {
        state.setResult(ResultKind::Success,
                        "Success: The device lists " +
                            std::to_string(leftOut + kMostRpcMethodRows) + " methods; the first " +
                            std::to_string(kMostRpcMethodRows) + " are shown.");
    }
}

void CwmpResponseParser::parseResponse(std::string&& body, SessionState& state) {
    parseResponse(std::move(body), state, [] {});
}

void CwmpResponseParser::parseResponse(std::string&& body, SessionState& state,
                                       const std::function<void()>& release) {
    // Transfer rows are cut from the raw body while reading, and a fault's
    // refused parameters after it; only when neither can be is the body free
    // to be parsed where it lies.
    if (state.transferCompleted || state.uploadCompleted || state.faultReceived) {
        return parseResponse(static_cast<const std::string&>(body), state);
    }
    if (IsOtherReply(state)) {
        release();
        pugi::xml_document document;
        if (!MarkupFits(body, 2, state)) return;
        if (!LoadDocumentInPlace(document, body, kReplyParseOptions)) return;
        return readOtherReply(document, state);
    }
    const std::string tagName = ChooseElementList(body, state);
    if (tagName.empty()) return;
    if (body.size() >= sliceFrom_ && (tagName == kNamesList || tagName == kValuesList) &&
        readInSlices(body, tagName, state)) {
        return;
    }
    release();
    pugi::xml_document document;
    if (!MarkupFits(body, 2, state)) return;
    if (!LoadDocumentInPlace(document, body, kReplyParseOptions)) return;
    readElements(document, body.size(), {}, tagName, state);
}

namespace {

// NotXml: the slice is no fragment to be read alone, so neither is the list.
enum class SliceRead { Done, Stopped, NotXml, NeedsOrder };

// After the first slice of a run, which tells about how many rows the run
// holds, room for them all.
void ReserveForRun(std::span<const ListSlice> slices, const ListSlice& slice, StagedRows& staged) {
    if (&slice != &slices.front() || slices.size() < 2) return;
    const std::size_t runBytes = slices.back().end - slice.begin;
    const std::size_t sliceBytes = std::max<std::size_t>(slice.end - slice.begin, 1);
    staged.reserve(staged.rows().size() * (runBytes / sliceBytes + 1) + 16);
}

// Reads a run of slices of `body` into `staged`: a plain one where it lies,
// any other parsed in a copy, so that the body stays whole for reading it as
// one document should a slice not be well formed after all.
SliceRead ReadSlices(std::string_view body, std::span<const ListSlice> slices,
                     const std::string& tagName, ReplyReader<StagedRows, StagedRows>& reader,
                     StagedRows& staged, const std::function<bool()>& stopped) {
    pugi::xml_document document;
    std::string copy;
    const bool values = tagName == kValuesList;
    std::vector<PlainElement> plain;
    for (const ListSlice& slice : slices) {
        if (stopped()) return SliceRead::Stopped;
        if (!SliceHoldsOnlyTagsAndText(body, slice)) return SliceRead::NotXml;
        const std::string_view text = body.substr(slice.begin, slice.end - slice.begin);
        if (ReadPlainElements(text, values, plain)) {
            // Read where it lies: its texts are the body's own bytes.
            staged.readingCopy(text, slice.begin);
            for (const PlainElement& element : plain) {
                reader.readPlainElement(element, values, staged, staged);
            }
            ReserveForRun(slices, slice, staged);
            continue;
        }
        copy.assign(text);
        staged.readingCopy(copy, slice.begin);
        if (!document.load_buffer_inplace(copy.data(), copy.size(),
                                          kReplyParseOptions | pugi::parse_fragment,
                                          pugi::encoding_utf8)) {
            return SliceRead::NotXml;
        }
        ElementsByTagName elements(document, tagName.c_str());
        ElementQueue queue(elements, elements.next(), 0);
        while (!IsNull(queue.current())) {
            queue.advance(reader.readElement(queue.current(), tagName.c_str(), staged, staged));
        }
        if (reader.needsOrder()) return SliceRead::NeedsOrder;
        ReserveForRun(slices, slice, staged);
    }
    return SliceRead::Done;
}

// From this many slices on, the second half is read on a thread of its own.
constexpr std::size_t kSlicesForTwoThreads = 4;

}  // namespace

bool CwmpResponseParser::readInSlices(const std::string& body, const std::string& tagName,
                                      SessionState& state) {
    const std::vector<ListSlice> slices = PlanListSlices(body, tagName, sliceBytes_);
    if (slices.empty()) return false;
    StagedRows first(body, std::move(stagedRoom_));
    StagedRows second(body, std::move(stagedRoomAside_));
    struct KeepRoom {
        CwmpResponseParser& parser;
        StagedRows& first;
        StagedRows& second;
        ~KeepRoom() {
            parser.stagedRoom_ = first.takeRoom();
            parser.stagedRoomAside_ = second.takeRoom();
        }
    } keepRoom{*this, first, second};
    const std::function<bool()> stop = [this] { return stopped(); };
    std::span<const ListSlice> firstRun(slices);
    std::span<const ListSlice> secondRun;
    ReplyReader<StagedRows, StagedRows> reader({}, state);
    ReplyReader<StagedRows, StagedRows> asideReader({}, state);
    asideReader.readAside();
    SliceRead secondRead = SliceRead::Done;
    std::exception_ptr secondError;
    std::jthread alongside;
    if (slices.size() >= kSlicesForTwoThreads) {
        // Two cores read a large list in about half the time. The second
        // half's reader touches no session state, so the two share nothing
        // but the body, which both only read.
        firstRun = firstRun.first(slices.size() / 2);
        secondRun = std::span<const ListSlice>(slices).subspan(firstRun.size());
        try {
            alongside = std::jthread([&] {
                try {
                    secondRead = ReadSlices(body, secondRun, tagName, asideReader, second, stop);
                } catch (...) {
                    secondError = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            firstRun = slices;
            secondRun = {};
        }
    }
    const SliceRead firstRead = ReadSlices(body, firstRun, tagName, reader, first, stop);
    if (alongside.joinable()) alongside.join();
    if (secondError) std::rethrow_exception(secondError);
    if (firstRead != SliceRead::Done) return firstRead == SliceRead::Stopped;
    const bool readAgain = secondRead == SliceRead::NeedsOrder;
    if (readAgain) {
        // Read again after the first half, as one reader would have.
        secondRead = ReadSlices(body, secondRun, tagName, reader, first, stop);
    }
    if (secondRead != SliceRead::Done) return secondRead == SliceRead::Stopped;
    if (readAgain) {
        applyStaged({&first}, tagName == kValuesList);
    } else {
        applyStaged({&first, &second}, tagName == kValuesList);
    }
    return true;
}

namespace {
void ApplyStagedRowToTable(const StagedRows::Row& staged, ResultsTable::Editor& rows) {
    const std::size_t row = staged.appended ? rows.appendRow(staged.nameText())
                                            : rows.findOrAppendRow(staged.nameText(), staged.hash);
    if (staged.writable) rows.setWritable(row);
    if (staged.hasValue) rows.setValue(row, staged.valueText());
}

void ApplyStagedType(const StagedRows::Row& staged, ParameterTypes::Writer& types) {
    if (staged.hasType) types.set(staged.nameText(), staged.typeText(), staged.hash);
}

// From this many rows of a values reply on, their types go into the map on
// a thread of their own while the rows go into the table.
constexpr std::size_t kTypesAlongsideFrom = 16 * 1024;
}  // namespace

void CwmpResponseParser::applyStaged(std::initializer_list<const StagedRows*> runs,
                                     bool valuesList) {
    std::size_t count = 0;
    for (const StagedRows* staged : runs) count += staged->rows().size();
    results_.edit([&](ResultsTable::Editor& table) {
        if (!valuesList || table.rowCount() == 0) table.reserve(count);
    });
    if (valuesList) types_.reserve(count);
    // The table and the type map share no lock: neither waits for the other,
    // and whoever holds both took the table's first.
    std::exception_ptr typesError;
    std::jthread typesAlongside;
    if (valuesList && count >= kTypesAlongsideFrom) {
        try {
            typesAlongside = std::jthread([this, runs, &typesError] {
                try {
                    for (const StagedRows* staged : runs) {
                        if (!applyStagedTypes(staged->rows())) return;
                    }
                } catch (...) {
                    typesError = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
        }
    }
    const bool withTypes = !typesAlongside.joinable();
    for (const StagedRows* staged : runs) {
        if (!applyStagedRows(staged->rows(), valuesList, withTypes)) break;
    }
    if (typesAlongside.joinable()) typesAlongside.join();
    if (typesError) std::rethrow_exception(typesError);
}

bool CwmpResponseParser::applyStagedRows(const std::vector<StagedRows::Row>& rows, bool valuesList,
                                         bool withTypes) {
    const std::size_t ahead = rows.size() >= kPrefetchFrom ? kPrefetchAhead : 0;
    bool stop = false;
    for (std::size_t at = 0; at < rows.size() && !stop;) {
        // Table before map, always: the only place that holds both locks.
        results_.edit([&](ResultsTable::Editor& table) {
            if ((stop = stopped())) return;
            const std::size_t end = std::min(rows.size(), at + kElementsPerEdit);
            const auto applyRun = [&](ParameterTypes::Writer* types) {
                for (; at < end; ++at) {
                    if (ahead > 0 && at + ahead < rows.size()) {
                        table.prefetchRow(rows[at + ahead].hash);
                        if (types && valuesList) types->prefetch(rows[at + ahead].hash);
                    }
                    ApplyStagedRowToTable(rows[at], table);
                    if (types) ApplyStagedType(rows[at], *types);
                }
            };
            if (withTypes) {
                types_.edit([&](ParameterTypes::Writer& types) { applyRun(&types); });
            } else {
                applyRun(nullptr);
            }
        });
    }
    return !stop;
}

bool CwmpResponseParser::applyStagedTypes(const std::vector<StagedRows::Row>& rows) {
    const std::size_t ahead = rows.size() >= kPrefetchFrom ? kPrefetchAhead : 0;
    bool stop = false;
    for (std::size_t at = 0; at < rows.size() && !stop;) {
        types_.edit([&](ParameterTypes::Writer& types) {
            if ((stop = stopped())) return;
            for (const std::size_t end = std::min(rows.size(), at + kElementsPerEdit); at < end;
                 ++at) {
                if (ahead > 0 && at + ahead < rows.size()) types.prefetch(rows[at + ahead].hash);
                ApplyStagedType(rows[at], types);
            }
        });
    }
    return !stop;
}

void CwmpResponseParser::readElements(const pugi::xml_document& document, std::size_t bodySize,
                                      std::string_view rawBody, const std::string& tagName,
                                      SessionState& state) {
    ReplyReader<ResultsTable::Editor, ParameterTypes::Writer> reader(rawBody, state);
    ElementsByTagName elements(document, tagName.c_str());
    pugi::xml_node element = elements.next();
    if (IsNull(element)) return;
    // A names reply (or any reply into an empty table) adds about a row per
    // element, a values reply a type per element; making room at once spares
    // a large reply repeated regrowth of the table and the map. An estimate
    // from the first element's size does; counting would take a pass over
    // the whole list.
    const std::size_t expected = EstimateListLength(element, bodySize);
    const bool namesList = tagName == kNamesList;
    results_.edit([&](ResultsTable::Editor& rows) {
        if (namesList || rows.rowCount() == 0) rows.reserve(expected);
    });
    const bool valuesList = tagName == kValuesList;
    if (valuesList) types_.reserve(expected);
    const bool prefetching = expected >= kPrefetchFrom;
    ElementQueue queue(elements, element, prefetching ? kPrefetchAhead : 0);
    bool stopped = false;
    while (!stopped && !IsNull(queue.current())) {
        // Table before map, always: the only place that holds both locks.
        results_.edit([&](ResultsTable::Editor& rows) {
            // Asked under the table's lock: once a Stop has been seen, a
            // table emptied after it gets no more rows from this reply.
            if (stopRequested_ && stopRequested_()) {
                stopped = true;
                return;
            }
            types_.edit([&](ParameterTypes::Writer& types) {
                for (std::size_t n = 0; !IsNull(queue.current()) && n < kElementsPerEdit; ++n) {
                    const pugi::xml_node ahead = queue.ahead();
                    if (!IsNull(ahead)) reader.prefetch(ahead, rows, types, valuesList);
                    queue.advance(
                        reader.readElement(queue.current(), tagName.c_str(), rows, types));
                }
            });
        });
    }
}

}  // namespace halyard
