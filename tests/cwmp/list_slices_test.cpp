/*
 * Tests how a large parameter-list reply is split into slices of whole elements and read slice by
 * slice. Reading in slices must give the same rows, types and message as reading the whole
 * document. PlanListSlices returns byte ranges of the body, each beginning with an element's start
 * tag and ending after its end tag. SliceHoldsOnlyTagsAndText is the check each slice gets before
 * it is read. CwmpResponseParser is switched to slices by readListsInSlices before parseResponse,
 * and it writes into a ResultsTable and ParameterTypes, with SessionState telling it which reply
 * it has.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "cwmp/CwmpResponseParser.h"
#include "cwmp/ListSlices.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/SessionState.h"
#include "results/ResultsTable.h"

namespace halyard {
namespace {

std::string Envelope(const std::string& list) {
    return "<?xml version=\"1.0\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>"
           "<cwmp:GetParameterValuesResponse><ParameterList>\n" +
           list +
           "\n</ParameterList></cwmp:GetParameterValuesResponse></soap:Body></soap:Envelope>";
}

std::string Val(const std::string& name, const std::string& value,
                const std::string& type = "xsd:string") {
    return "<ParameterValueStruct><Name>" + name + "</Name><Value xsi:type=\"" + type + "\">" +
           value + "</Value></ParameterValueStruct>";
}

std::string Info(const std::string& name, const std::string& writable) {
    return "<ParameterInfoStruct><Name>" + name + "</Name><Writable>" + writable +
           "</Writable></ParameterInfoStruct>";
}

// count structs named Device.Hosts.Host.<i>.HostName with value host<i>, each followed by a
// newline and two blanks.
std::string Many(std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
        list +=
            Val("Device.Hosts.Host." + std::to_string(i) + ".HostName", "host" + std::to_string(i));
        list += "\n  ";
    }
    return list;
}

// --- Where a list is cut ---------------------------------------------------

TEST(PlanListSlices, SlicesHoldWholeElementsAndCoverTheList) {
    // Blank text between the first two elements and none between the last two, so slices are
    // checked with and without a gap.
    const std::string list = Val("A.B", "1") + "\n " + Val("A.C", "2") + Val("A.D", "3");
    const std::string body = Envelope(list);
    // Slice sizes of 1 byte, 60 bytes and 1 MiB: one element per slice, a few per slice, and all
    // in one.
    for (const std::size_t sliceBytes : {std::size_t{1}, std::size_t{60}, std::size_t{1} << 20}) {
        const std::vector<ListSlice> slices =
            PlanListSlices(body, "ParameterValueStruct", sliceBytes);
        ASSERT_FALSE(slices.empty()) << sliceBytes;
        EXPECT_EQ(slices.front().begin, body.find("<ParameterValueStruct>"));
        EXPECT_EQ(slices.back().end, body.rfind("</ParameterValueStruct>") +
                                         std::string("</ParameterValueStruct>").size());
        // Concatenating the slices must give back the list exactly, so they are adjacent, with no
        // gap or overlap. The blank text between elements falls inside a slice, while the newlines
        // around the list stay outside.
        std::string joined;
        for (const ListSlice& slice : slices) {
            const std::string text = body.substr(slice.begin, slice.end - slice.begin);
            // A slice may begin with blank text left after the previous element but must then
            // start a whole element.
            EXPECT_EQ(text.substr(text.find_first_not_of(" \n"), 22), "<ParameterValueStruct>");
            EXPECT_TRUE(text.ends_with("</ParameterValueStruct>"));
            joined += text;
        }
        EXPECT_EQ(joined, list) << sliceBytes;
    }
    // One-byte slices give one slice per element, three here; 1 MiB gives a single slice for the
    // whole list.
    EXPECT_EQ(PlanListSlices(body, "ParameterValueStruct", 1).size(), 3u);
    EXPECT_EQ(PlanListSlices(body, "ParameterValueStruct", 1 << 20).size(), 1u);
}

// Whether the list of `body` is read in slices of one element: the plan
// cuts it, and every slice passes the look it gets as it is read.
bool ReadInSlices(const std::string& body) {
    const std::vector<ListSlice> slices = PlanListSlices(body, "ParameterValueStruct", 1);
    return !slices.empty() && std::all_of(slices.begin(), slices.end(), [&](const ListSlice& s) {
        return SliceHoldsOnlyTagsAndText(body, s);
    });
}

// "?" and "!" in text, wherever they fall, are no markup: the list is cut.
TEST(PlanListSlices, MarksInTextAreNoMarkup) {
    // pad moves the '?' and '!' through 40 positions in the body. The second value is escaped, so
    // its comment-like and PI-like texts are plain text.
    for (std::size_t pad = 0; pad < 40; ++pad) {
        const std::string list = Val("A.B", std::string(pad, 'x') + "?a=1!") + "\n" +
                                 Val("A.C", "&lt;!-- &lt;?pi --&gt;") + Val("A.D", "!?");
        const std::string body = Envelope(list);
        EXPECT_EQ(PlanListSlices(body, "ParameterValueStruct", 1).size(), 3u) << pad;
        EXPECT_TRUE(ReadInSlices(body)) << pad;
    }
}

TEST(PlanListSlices, RefusesBodiesTheSlicesCouldMisread) {
    const std::string good = Val("A.B", "1") + Val("A.C", "2");
    // Each case must be refused, either by an empty plan or by a slice failing its check. In the
    // XML declaration case, substr(21) drops the 21-byte declaration Envelope begins with, so the
    // declaration written in front is left open and ends at the "?>" inside A.B's value.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"no list", Envelope("<Other/>")},
        {"an element of the list after its end", Envelope(good + "<X><ParameterValueStruct/></X>")},
        {"text after the document", Envelope(good) + "trailing"},
        {"a zero byte", Envelope(good + std::string(1, '\0'))},
        {"a zero byte in a value", Envelope(Val("A.B", std::string("x\0y", 3)) + good)},
        {"a comment", Envelope(good + "<!-- c -->")},
        {"a CDATA section", Envelope(Val("A.B", "<![CDATA[x]]>"))},
        {"a processing instruction", Envelope(good + "<?pi x?>")},
        {"a processing instruction in a value", Envelope(Val("A.B", "<?pi x?>") + good)},
        {"a comment between elements", Envelope(Val("A.B", "1") + "<!-- c -->" + good)},
        {"an XML declaration that ends inside the list",
         "<?xml version=\"1.0\" " + Envelope(Val("A.B", "a?>b") + good).substr(21)},
        {"a comment after marks in text", Envelope(Val("A.B", "why? now!") + good + "<!-- c -->")},
        {"a zero byte after marks in text",
         Envelope(Val("A.B", "a?b!c") + good) + std::string(1, '\0') + "<?x?>"},
        {"the list's first tag in an attribute's value",
         "<a b=\"<ParameterValueStruct>\">" + good + "</a>"},
        {"the document never ends", Envelope(good).substr(0, Envelope(good).size() - 10)},
    };
    for (const auto& c : cases) EXPECT_FALSE(ReadInSlices(c.body)) << c.what;
}

// --- Reading in slices reads what reading the whole document reads ---------

struct Read {
    // rows is the table after reading; types[i] is the type recorded for rows[i].name, or "-" when
    // none is; message is the session's result message.
    std::vector<ResultRow> rows;
    std::vector<std::string> types;
    std::string message;
};

// Reads `body` (moved in, as the session hands it over) into a table holding
// `before`, slices of `sliceBytes` from `fromBytes` on.
Read ReadReply(std::string body, bool values, const std::vector<ResultRow>& before,
               std::size_t fromBytes, std::size_t sliceBytes, bool stop = false) {
    // The table is preloaded with before, as an earlier names reply would leave it.
    ResultsTable table;
    for (const ResultRow& row : before) table.appendRow(row.name, row.value);
    ParameterTypes types;
    SessionState state;
    // These flags tell the parser that a names reply came earlier and whether this body is the
    // values reply.
    state.namesReplied = true;
    state.valuesReplied = values;
    state.parameterPath = "A.";
    // The parser asks the lambda whether to stop; stop is captured by value, so its answer is
    // fixed for the whole read.
    CwmpResponseParser parser(table, types, [stop] { return stop; });
    // Must come before parseResponse: bodies of fromBytes or more are read in slices of about
    // sliceBytes.
    parser.readListsInSlices(fromBytes, sliceBytes);
    parser.parseResponse(std::move(body), state);
    Read read{table.rows(), {}, state.resultMessage};
    for (const ResultRow& row : read.rows) read.types.push_back(types.find(row.name).value_or("-"));
    return read;
}

void ExpectSameAsWhole(const std::string& what, const std::string& body, bool values,
                       const std::vector<ResultRow>& before = {}) {
    // The maximum for both sizes means no body is ever sliced, which gives the whole-document read
    // to compare against.
    const std::size_t never = std::numeric_limits<std::size_t>::max();
    const Read whole = ReadReply(body, values, before, never, never);
    // fromBytes of 0 makes every body, however small, be read in slices.
    for (const std::size_t sliceBytes : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
        const Read sliced = ReadReply(body, values, before, 0, sliceBytes);
        EXPECT_EQ(sliced.rows, whole.rows) << what << ", slices of " << sliceBytes;
        EXPECT_EQ(sliced.types, whole.types) << what << ", slices of " << sliceBytes;
        EXPECT_EQ(sliced.message, whole.message) << what << ", slices of " << sliceBytes;
    }
}

TEST(CwmpResponseParserInSlices, ReadsWhatTheWholeDocumentGives) {
    // Rows A.B and A.C with empty values, as a names reply leaves them; a values reply fills them
    // in.
    const std::vector<ResultRow> named = {{"A.B", "", false}, {"A.C", "", false}};
    const struct {
        const char* what;
        std::string list;
        bool values;
        std::vector<ResultRow> before;
    } cases[] = {
        {"names, writable as devices write it",
         Info("A.", "0") + Info("A.B", "1") + Info("A.C", " true ") + Info("a.b", "0"),
         false,
         {}},
        {"values into the rows of a names reply",
         Val("A.B", "1", "xsd:int") + Val("A.C", "x") + Val("A.D", "y", "xsd:boolean"), true,
         named},
        {"references in names and values", Val("A.&amp;B", "a&lt;b&#x41;") + Val("A.C", "&quot;"),
         true, named},
        {"CDATA holding the list's own tags",
         Val("A.B", "<![CDATA[x</ParameterValueStruct> <ParameterValueStruct>y]]>") +
             Val("A.C", "2"),
         true, named},
        {"comments between and inside elements",
         Val("A.B", "1") + "<!-- </ParameterValueStruct> <ParameterValueStruct> -->" +
             "<ParameterValueStruct><!-- c --><Name>A.C</Name><Value>2<!-- d -->3</Value>"
             "</ParameterValueStruct>",
         true, named},
        {"white space, 8-bit bytes and an empty name",
         Val("A.B", " ") + Val("A.\xff\xfe", "\x80") + Val("", "lost") + Val("A.C", ""), true,
         named},
        {"value before name, two names, unknown children",
         "<ParameterValueStruct><Value>early</Value><Name>A.B</Name><X>1</X></ParameterValueStruct>"
         "<ParameterValueStruct><Name>A.C</Name><Value>c</Value><Name>A.D</Name>"
         "<Value xsi:type=\"xsd:int\">d</Value></ParameterValueStruct>",
         true, named},
        {"an element inside another",
         "<ParameterValueStruct><Name>A.B</Name><ParameterValueStruct><Name>A.C</Name><Value>2"
         "</Value></ParameterValueStruct>\n<ParameterValueStruct><Name>A.D</Name></"
         "ParameterValueStruct><Value>1</Value></ParameterValueStruct>" +
             Val("A.E", "5"),
         true, named},
        {"a broken element halfway",
         Val("A.B", "1") + Val("A.C", "2") + "<ParameterValueStruct><Name>A.D</Nam>" +
             "</ParameterValueStruct>" + Val("A.E", "5"),
         true, named},
        {"a stray end tag halfway", Val("A.B", "1") + "</Value>" + Val("A.C", "2"), true, named},
        // Where a parser would stop reading; no slice may read past it.
        {"a zero byte in a value",
         Val("A.B", "1") + Val("A.C", std::string("x\0y", 3)) + Val("A.D", "3"), true, named},
        {"many", Many(300), true, {}},
        // A large list's second half is read alongside its first; what
        // depends on the elements before it is still read in order.
        {"a fault code early and its string late",
         "<ParameterValueStruct><Name>A.B</Name><FaultCode>9005</FaultCode>"
         "</ParameterValueStruct>" +
             Many(20) +
             "<ParameterValueStruct><FaultString>Bad</FaultString></ParameterValueStruct>" +
             Val("A.C", "3"),
         true, named},
        {"a fault string late only",
         Many(20) + "<ParameterValueStruct><FaultString>Bad</FaultString></ParameterValueStruct>",
         true, named},
        // Elements read without a parser, where the text is what a parser reads.
        // A reference or CR is looked for eight bytes at a time, and in the
        // last few bytes of a text one by one.
        {"references and CRs at every place of a run of eight",
         Val("A.B", "&amp;x") + Val("A.C", "1234567&amp;") + Val("A.D", "123456789&lt;") +
             Val("A.E", "1234\r\n78abcdefgh") + Val("A.F", "12\r") +
             Val("A.G", "1", "xsd:s\ttring"),
         true, named},
        {"plain texts as they stand",
         Val(" A.B ", " ") + Val("A.C", "", "") + Val("A.D", "x>y\t\n\xff", "a b>") +
             "<ParameterValueStruct><Name>A.E</Name><Value>5</Value></ParameterValueStruct>",
         true, named},
        {"plain names and writable marks",
         Info("A.B", " 1") + Info("A.C", "") + Info("", "1") + Info("A.D", "false"),
         false,
         {}},
        {"plain and parsed elements mixed",
         Val("A.B", "1") + Val("A.C", "&amp;") + Val("A.D", "a\rb") + Val("A.E", "\n"), true,
         named},
        {"the same name in both halves", Val("A.B", "1", "xsd:int") + Many(20) + Val("A.B", "2"),
         true, named},
    };
    for (const auto& c : cases) ExpectSameAsWhole(c.what, Envelope(c.list), c.values, c.before);
    // Cut where a list ends and the next document's begins.
    const std::string one = Envelope(Val("A.B", "1") + Val("A.C", "2"));
    // Two envelopes back to back: the list's last slice must not run into the second document.
    ExpectSameAsWhole("two documents", one + one, true, named);
    ExpectSameAsWhole("the list's last end tag in an attribute's value",
                      Envelope(Val("A.B", "1") + "<b c=\"</ParameterValueStruct>\"/>"), true,
                      named);
    // The outer ParameterValueStruct wraps two more, so the list's last end tag belongs to the
    // outer element.
    ExpectSameAsWhole("the list's end tag of an outer element after it",
                      Envelope("<ParameterValueStruct><Name>A.B</Name>" + Val("A.C", "2") +
                               Val("A.D", "3") + "</ParameterValueStruct>"),
                      true, named);
}

// With one broken element, the whole reply is dropped: A.B keeps "old", no row is added and no
// type is recorded.
TEST(CwmpResponseParserInSlices, BrokenReplyChangesNothing) {
    const std::string body =
        Envelope(Val("A.B", "1") + Val("A.C", "2") +
                 "<ParameterValueStruct><Name>A.D</Nam></ParameterValueStruct>");
    const Read read = ReadReply(body, true, {{"A.B", "old", false}}, 0, 1);
    EXPECT_EQ(read.rows, (std::vector<ResultRow>{{"A.B", "old", false}}));
    EXPECT_EQ(read.types, std::vector<std::string>{"-"});
}

// The stop callback answers true from the start, so none of the 50 elements reaches the table.
TEST(CwmpResponseParserInSlices, StoppedRunGetsNoRows) {
    const Read read = ReadReply(Envelope(Many(50)), true, {}, 0, 100, true);
    EXPECT_TRUE(read.rows.empty());
}

TEST(CwmpResponseParserInSlices, LargeReplyGivesEveryRowInOrder) {
    // Past the default size, with the default slices.
    const std::string body = Envelope(Many(20000));
    ASSERT_GT(body.size(), 1024u * 1024u);
    // A 1 MiB threshold with 256 KiB slices: over 1 MiB of elements, as asserted above, is split
    // across several slices.
    const Read read = ReadReply(body, true, {}, 1024 * 1024, 256 * 1024);
    ASSERT_EQ(read.rows.size(), 20000u);
    // Rows keep document order across slices: index 12345 holds element 12345, marked not
    // writable.
    EXPECT_EQ(read.rows[12345],
              (ResultRow{"Device.Hosts.Host.12345.HostName", "host12345", false}));
    // The type is taken from each element's xsi:type, here Val's default of xsd:string.
    EXPECT_EQ(read.types[19999], "xsd:string");
}

}  // namespace
}  // namespace halyard
