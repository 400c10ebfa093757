/*
 * Checks CwmpResponseParser, which reads one SOAP reply body into a ResultsTable of rows and a
 * ParameterTypes map, steered by SessionState flags set before the call: which reply is expected,
 * the parameter path, a name filter, the data-model root and the message's namespace prefix.
 * Faults go to state.resultMessage instead of rows. Helpers build envelopes and list elements
 * around test names, and a table of cases runs each body twice, once kept by the caller and once
 * handed over. Further tests cover replies read in sequence, bodies that are not XML, the size
 * bound on building a document, stopping part way, and NameFilter on its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cwmp/CwmpResponseParser.h"
#include "cwmp/NameFilter.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/SessionState.h"
#include "cwmp/XmlQueries.h"
#include "results/ResultsTable.h"

namespace halyard {

// GoogleTest uses a PrintTo overload found by argument-dependent lookup to print rows in failure
// messages, as {"name", "value"} with ", W" added when the row is writable.
void PrintTo(const ResultRow& row, std::ostream* out) {
    *out << "{\"" << row.name << "\", \"" << row.value << "\"" << (row.writable ? ", W}" : "}");
}

namespace {

// Reads a fixture from HALYARD_FIXTURES/parser/ in binary mode, so CRs and bytes that are not
// UTF-8 reach the parser unchanged. A missing file fails the test through EXPECT_TRUE and yields
// an empty body.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(HALYARD_FIXTURES) + "/parser/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Declares the soap-env, xsi and cwmp prefixes that the bodies below use, so xsi:type and the
// cwmp: reply elements resolve.
std::string Envelope(const std::string& body) {
    return "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"><soap-env:Body>" +
           body + "</soap-env:Body></soap-env:Envelope>";
}

// writable is inserted as raw text, so a case can give "1", "TRUE", " True " or "truely".
std::string Info(const std::string& name, const std::string& writable) {
    return "<ParameterInfoStruct><Name>" + name + "</Name><Writable>" + writable +
           "</Writable></ParameterInfoStruct>";
}

// A GetParameterNamesResponse envelope around the given ParameterInfoStruct elements.
std::string Names(const std::string& structs) {
    return Envelope("<cwmp:GetParameterNamesResponse><ParameterList>" + structs +
                    "</ParameterList></cwmp:GetParameterNamesResponse>");
}

// Every value built here carries the type xsd:string; a case needing another type writes its
// element by hand.
std::string Val(const std::string& name, const std::string& value) {
    return "<ParameterValueStruct><Name>" + name + "</Name><Value xsi:type=\"xsd:string\">" +
           value + "</Value></ParameterValueStruct>";
}

// A GetParameterValuesResponse envelope around the given ParameterValueStruct elements.
std::string Values(const std::string& structs) {
    return Envelope("<cwmp:GetParameterValuesResponse><ParameterList>" + structs +
                    "</ParameterList></cwmp:GetParameterValuesResponse>");
}

void NamesReply(SessionState& s) { s.namesReplied = true; }
// ValuesReply sets namesReplied as well, the state in which a values reply is read.
void ValuesReply(SessionState& s) { s.namesReplied = s.valuesReplied = true; }

// A row defaults to an empty value and not writable, matching what a names reply alone produces.
ResultRow Row(std::string name, std::string value = {}, bool writable = false) {
    return ResultRow{std::move(name), std::move(value), writable};
}

// session sets up the state before parsing; rowsBefore seeds the table, so a case can check that
// rows are filled in, kept or appended; expectedMessage defaults to empty, meaning no fault text.
struct Case {
    const char* what;
    std::string body;
    std::function<void(SessionState&)> session;
    std::vector<ResultRow> expectedRows;
    std::string expectedMessage = {};
    std::vector<ResultRow> rowsBefore = {};
};

constexpr const char* kInfo = "InternetGatewayDevice.DeviceInfo.";
constexpr const char* kStats = "InternetGatewayDevice.WANDevice.1.WANEthernetInterfaceConfig.";

// Built fresh per call because the lambdas and fixtures are consumed per run of the table.
std::vector<Case> Cases() {
    const std::string stats = kStats;
    return {
        {"names reply: the path itself in other letter case skipped, writable read as an "
         "integer or as \"true\"",
         Fixture("names_reply.xml"),
         [](SessionState& s) {
             // The path the names reply was asked for, so the reply's entry for that path, written
             // in other letter case in the fixture, gets no row.
             s.parameterPath = kInfo;
             NamesReply(s);
         },
         {Row("InternetGatewayDevice.DeviceInfo.Manufacturer"),
          Row("InternetGatewayDevice.DeviceInfo.ProvisioningCode", "", true),
          Row("InternetGatewayDevice.DeviceInfo.X_Padded", "", true),
          Row("InternetGatewayDevice.DeviceInfo.X_Spaced", "", true),
          Row("InternetGatewayDevice.DeviceInfo.X_Word", "", true),
          Row("InternetGatewayDevice.DeviceInfo.X_Negative"),
          Row("InternetGatewayDevice.DeviceInfo.X_Empty")}},
        {"values reply fills the rows of the names reply, names matched ignoring case",
         Fixture("values_reply.xml"),
         [](SessionState& s) {
             s.parameterPath = kInfo;
             // The rowsBefore of this case stand for the names reply: Manufacturer and
             // ProvisioningCode get their values in place and keep ProvisioningCode writable,
             // while UpTime and Description are appended after them.
             ValuesReply(s);
         },
         {Row("InternetGatewayDevice.DeviceInfo.Manufacturer", "Corvane & Co"),
          Row("InternetGatewayDevice.DeviceInfo.ProvisioningCode", "ABC", true),
          Row("InternetGatewayDevice.DeviceInfo.UpTime", "3600"),
          Row("InternetGatewayDevice.DeviceInfo.Description", "no type")},
         "",
         {Row("InternetGatewayDevice.DeviceInfo.Manufacturer"),
          Row("InternetGatewayDevice.DeviceInfo.ProvisioningCode", "", true)}},
        {"filter keeps names containing a piece, letter case counting",
         Names(Info(stats + "Stats.BytesSent", "0") + Info(stats + "MACAddress", "0") +
               Info(stats + "Status", "0") + Info(stats + "Stats.bytesReceived", "0") +
               Info(stats + "Stats.PacketsSent", "0")),
         [](SessionState& s) {
             s.parameterPath = kStats;
             // Pieces split on "|" and must appear with their letter case: "Stats.bytesReceived"
             // fails ".Bytes" and "MACAddress" matches no piece, so three of the five names
             // remain.
             s.resultFilter = ".Status|.Bytes|.Packets";
             NamesReply(s);
         },
         {Row(stats + "Stats.BytesSent"), Row(stats + "Status"), Row(stats + "Stats.PacketsSent")}},
        {"leading bar accepts every name",
         Names(Info("A.MACAddress", "0") + Info("A.Status", "0")),
         [](SessionState& s) {
             // The empty piece before the bar matches any name, so MACAddress is kept though
             // ".Bytes" alone would drop it.
             s.resultFilter = "|.Bytes";
             NamesReply(s);
         },
         {Row("A.MACAddress"), Row("A.Status")}},
        {"two bars in a row accept every name",
         Names(Info("A.MACAddress", "0")),
         [](SessionState& s) {
             // The empty piece between the two bars matches any name.
             s.resultFilter = ".Bytes||.Packets";
             NamesReply(s);
         },
         {Row("A.MACAddress")}},
        {"a final bar adds no piece",
         Names(Info("A.MACAddress", "0") + Info("A.BytesSent", "0")),
         [](SessionState& s) {
             // Only "Bytes" is a piece here, so MACAddress is dropped; compare ".Bytes||" in the
             // NameFilter table, whose empty middle piece accepts everything.
             s.resultFilter = "Bytes|";
             NamesReply(s);
         },
         {Row("A.BytesSent")}},
        {"a name reported twice keeps one row with the last value",
         Values(Val("A.B", "first") + Val("a.b", "second") + Val("A.C", "c")),
         ValuesReply,
         {Row("A.B", "second"), Row("A.C", "c")}},
        {"value or writable before the accepted name change nothing",
         Names("<ParameterInfoStruct><Writable>1</Writable><Name>A.B</Name></ParameterInfoStruct>"),
         NamesReply,
         {Row("A.B")}},
        {"value before the name, or after a skipped name, changes nothing",
         Values("<ParameterValueStruct><Value>early</Value><Name>A.B</Name></ParameterValueStruct>"
                "<ParameterValueStruct><Name>A.</Name><Value>path</Value></ParameterValueStruct>"
                "<ParameterValueStruct><Value>orphan</Value></ParameterValueStruct>"),
         [](SessionState& s) {
             // "A." is the path itself, so its element is skipped and "path" written nowhere; the
             // nameless "orphan" value attaches to nothing, and A.C keeps "kept" from rowsBefore.
             s.parameterPath = "A.";
             ValuesReply(s);
         },
         {Row("A.B"), Row("A.C", "kept")},
         "",
         {Row("A.B"), Row("A.C", "kept")}},
        {"an empty reported name never takes a later element's value",
         Values("<ParameterValueStruct><Name></Name></ParameterValueStruct>"
                "<ParameterValueStruct><Value>orphan</Value></ParameterValueStruct>"),
         [](SessionState& s) {
             // The empty name still gives a row, and the next element's nameless value does not
             // land on it.
             s.parameterPath = "A.";
             ValuesReply(s);
         },
         {Row("")}},
        {"child names ignore letter case; prefixed and deeper children are ignored",
         Values("<ParameterValueStruct><NAME>A.B</NAME><value>v</value></ParameterValueStruct>"
                "<ParameterValueStruct><cwmp:Name>A.C</cwmp:Name><x><Name>A.D</Name></x>"
                "</ParameterValueStruct>"),
         ValuesReply,
         {Row("A.B", "v")}},
        {"list elements nested in others are read too, in document order",
         Values("<ParameterValueStruct><Name>A.1</Name><Value>1</Value>"
                "<x><ParameterValueStruct><Name>A.2</Name><Value>2</Value></ParameterValueStruct>"
                "</x><ParameterValueStruct><Name>A.3</Name><Value>3</Value>"
                "</ParameterValueStruct></ParameterValueStruct>" +
                Val("A.4", "4")),
         ValuesReply,
         {Row("A.1", "1"), Row("A.2", "2"), Row("A.3", "3"), Row("A.4", "4")}},
        {"text content joins all text below the value, white space kept",
         Values("<ParameterValueStruct><Name>A.B</Name><Value>a<![CDATA[<b>]]><i>c</i>d</Value>"
                "</ParameterValueStruct>" +
                Val("A.C", " ") + Val("A.D", "&lt;&#65;&gt;")),
         ValuesReply,
         {Row("A.B", "a<b>cd"), Row("A.C", " "), Row("A.D", "<A>")}},
        {"TransferComplete with FaultCode 0 and an empty FaultString gives four rows in order",
         Fixture("transfer_complete.xml"),
         [](SessionState& s) { s.transferCompleted = true; },
         {Row("InternetGatewayDevice.FaultStruct.FaultCode", "0"),
          Row("InternetGatewayDevice.FaultStruct.FaultString", ""),
          Row("InternetGatewayDevice.TransferComplete.StartTime", "2026-12-12T10:00:00Z"),
          Row("InternetGatewayDevice.TransferComplete.CompleteTime", "2026-12-12T10:00:05Z")}},
        {"TransferComplete rows are appended even when rows with those names exist",
         Fixture("transfer_complete.xml"),
         [](SessionState& s) { s.transferCompleted = true; },
         {Row("InternetGatewayDevice.FaultStruct.FaultCode", "7"),
          Row("InternetGatewayDevice.FaultStruct.FaultCode", "0"),
          Row("InternetGatewayDevice.FaultStruct.FaultString", ""),
          Row("InternetGatewayDevice.TransferComplete.StartTime", "2026-12-12T10:00:00Z"),
          Row("InternetGatewayDevice.TransferComplete.CompleteTime", "2026-12-12T10:00:05Z")},
         "",
         {Row("InternetGatewayDevice.FaultStruct.FaultCode", "7")}},
        {"TransferComplete not expected gives nothing",
         Fixture("transfer_complete.xml"),
         [](SessionState&) {},
         {}},
        {"UploadResponse with status 0 gives its time rows",
         Fixture("upload_response.xml"),
         [](SessionState& s) { s.uploadCompleted = true; },
         {Row("InternetGatewayDevice.UploadResponse.StartTime", "2026-12-12T11:00:00Z"),
          Row("InternetGatewayDevice.UploadResponse.CompleteTime", "2026-12-12T11:00:09Z")}},
        // A transfer's rows follow the root the run goes by, like the built-in reads.
        {"TransferComplete of a TR-181 device gives its rows under Device.",
         Fixture("transfer_complete.xml"),
         [](SessionState& s) {
             s.transferCompleted = true;
             // With the root seen as TR-181 the transfer rows take the Device. prefix instead of
             // InternetGatewayDevice.
             s.rootSeen = DataModelRoot::Tr181;
         },
         {Row("Device.FaultStruct.FaultCode", "0"), Row("Device.FaultStruct.FaultString", ""),
          Row("Device.TransferComplete.StartTime", "2026-12-12T10:00:00Z"),
          Row("Device.TransferComplete.CompleteTime", "2026-12-12T10:00:05Z")}},
        {"UploadResponse of a device remembered as TR-181 gives its rows under Device.",
         Fixture("upload_response.xml"),
         [](SessionState& s) {
             s.uploadCompleted = true;
             // A root remembered for the device steers the rows the same way as one seen in this
             // run.
             s.rememberedRoot = DataModelRoot::Tr181;
         },
         {Row("Device.UploadResponse.StartTime", "2026-12-12T11:00:00Z"),
          Row("Device.UploadResponse.CompleteTime", "2026-12-12T11:00:09Z")}},
        {"a forced TR-098 root wins over the TR-181 Inform for the transfer rows",
         Fixture("transfer_complete.xml"),
         [](SessionState& s) {
             s.transferCompleted = true;
             s.rootSeen = DataModelRoot::Tr181;
             // forcedRoot takes precedence: the rows stay under InternetGatewayDevice. though the
             // Inform showed TR-181.
             s.forcedRoot = DataModelRoot::Tr098;
         },
         {Row("InternetGatewayDevice.FaultStruct.FaultCode", "0"),
          Row("InternetGatewayDevice.FaultStruct.FaultString", ""),
          Row("InternetGatewayDevice.TransferComplete.StartTime", "2026-12-12T10:00:00Z"),
          Row("InternetGatewayDevice.TransferComplete.CompleteTime", "2026-12-12T10:00:05Z")}},
        // The parameters a SetParameterValues fault refused are named too.
        {"fault message with code, and no rows even after a names reply",
         Fixture("fault.xml"),
         [](SessionState& s) {
             NamesReply(s);
             // namesReplied is set too, yet the fault gives only the message: FaultString with
             // FaultCode in brackets, then each refused parameter with its own string and code.
             s.faultReceived = true;
         },
         {},
         "Fault: Invalid parameter name (9005). Refused: InternetGatewayDevice.X: Invalid "
         "parameter name (9005)"},
        {"fault message without FaultCode",
         Fixture("fault_without_code.xml"),
         [](SessionState& s) { s.faultReceived = true; },
         {},
         "Fault: Invalid parameter name. Refused: InternetGatewayDevice.X: Invalid parameter name "
         "(9005)"},
        {"another namespace prefix than the message's: TransferComplete gives nothing",
         Fixture("transfer_complete_other_prefix.xml"),
         [](SessionState& s) { s.transferCompleted = true; },
         {}},
        {"another namespace prefix than the message's: fault gives no message",
         Fixture("fault_other_prefix.xml"),
         [](SessionState& s) { s.faultReceived = true; },
         {}},
        {"the message's own prefix: TransferComplete gives its rows",
         Fixture("transfer_complete_other_prefix.xml"),
         [](SessionState& s) {
             s.transferCompleted = true;
             // The fixture writes its cwmp elements with the prefix cpe; naming that prefix here
             // makes them readable, where the default prefix of the cases above gave nothing.
             s.cwmpPrefix = "cpe";
         },
         {Row("InternetGatewayDevice.FaultStruct.FaultCode", "0"),
          Row("InternetGatewayDevice.FaultStruct.FaultString", ""),
          Row("InternetGatewayDevice.TransferComplete.StartTime", "2026-12-12T10:00:00Z"),
          Row("InternetGatewayDevice.TransferComplete.CompleteTime", "2026-12-12T10:00:05Z")}},
        {"the message's own prefix: fault gives its message",
         Fixture("fault_other_prefix.xml"),
         [](SessionState& s) {
             s.faultReceived = true;
             // Same as above for the fault fixture, whose prefix is cwmp2.
             s.cwmpPrefix = "cwmp2";
         },
         {},
         "Fault: Invalid parameter name (9005). Refused: InternetGatewayDevice.X: Invalid "
         "parameter name (9005)"},
        {"Writable as xsd:boolean text in any letter case and with blanks",
         Names(Info("A.T", "TRUE") + Info("A.U", " True ") + Info("A.F", "false") +
               Info("A.Z", "0") + Info("A.X", "truely")),
         NamesReply,
         {Row("A.T", "", true), Row("A.U", "", true), Row("A.F"), Row("A.Z"), Row("A.X")}},
        {"a single parameter read by its full name keeps its row",
         Values(Val("InternetGatewayDevice.DeviceInfo.SoftwareVersion", "1.2")),
         [](SessionState& s) {
             // Here the path is the full name of a single parameter, and unlike the kInfo case its
             // own row is kept.
             s.parameterPath = "InternetGatewayDevice.DeviceInfo.SoftwareVersion";
             ValuesReply(s);
         },
         {Row("InternetGatewayDevice.DeviceInfo.SoftwareVersion", "1.2")}},
        {"bytes that are not UTF-8 reach the rows unchanged",
         Fixture("not_utf8_values.xml"),
         ValuesReply,
         {Row("InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.SSID", "Caf\xe9 \xff\xfe"),
          Row("InternetGatewayDevice.X_\xc0\xc1", "\x80")}},
        {"a reply no operation asked for gives nothing",
         Envelope("<cwmp:SetParameterValuesResponse><Status>0</Status>"
                  "</cwmp:SetParameterValuesResponse>"),
         NamesReply,
         {Row("kept")},
         "",
         {Row("kept")}},
    };
}

// Every case twice: from a body the caller keeps, and from one it hands over,
// which the parser may take apart where it lies. Both must read the same.
TEST(CwmpResponseParser, ReplyShapes) {
    // handedOver passes a temporary, selecting the call that may take the body apart where it
    // lies; otherwise the caller's string is passed and stays intact. Every case must give the
    // same rows and message both ways.
    for (const bool handedOver : {false, true}) {
        for (const Case& c : Cases()) {
            ResultsTable table;
            for (const ResultRow& row : c.rowsBefore) {
                // appendRow returns the new row's index, which setWritable needs.
                const std::size_t i = table.appendRow(row.name, row.value);
                if (row.writable) table.setWritable(i);
            }
            ParameterTypes types;
            SessionState state;
            // The state is complete before the parser is built and called; the parser gets the
            // table and types it fills.
            c.session(state);
            CwmpResponseParser parser(table, types);
            if (handedOver) {
                parser.parseResponse(std::string(c.body), state);
            } else {
                parser.parseResponse(c.body, state);
            }
            // The suffix tells which of the two passes failed.
            EXPECT_EQ(table.rows(), c.expectedRows)
                << c.what << (handedOver ? " (handed over)" : "");
            EXPECT_EQ(state.resultMessage, c.expectedMessage) << c.what;
        }
    }
}

// A browse: the names reply, then the values reply with valuesReplied added, both read by one
// parser into one table.
TEST(CwmpResponseParser, BrowseFillsRowsAndTypesAcrossBothReplies) {
    ResultsTable table;
    ParameterTypes types;
    CwmpResponseParser parser(table, types);
    SessionState state;
    state.parameterPath = kInfo;
    state.namesReplied = true;
    parser.parseResponse(Fixture("names_reply.xml"), state);
    state.valuesReplied = true;
    parser.parseResponse(Fixture("values_reply.xml"), state);

    // Seven rows from the names reply plus UpTime and Description, which only the values reply
    // names, gives 9.
    ASSERT_EQ(table.rowCount(), 9u);
    // Row 1 got "ABC" from the values reply and kept its writable mark from the names reply; row 7
    // is the first row the values reply appended.
    EXPECT_EQ(table.row(1), Row("InternetGatewayDevice.DeviceInfo.ProvisioningCode", "ABC", true));
    EXPECT_EQ(table.row(7), Row("InternetGatewayDevice.DeviceInfo.UpTime", "3600"));
    // The map is keyed by the name as the values reply wrote it, compared exactly.
    EXPECT_EQ(types.find("INTERNETGATEWAYDEVICE.DEVICEINFO.PROVISIONINGCODE"), "xsd:string");
    EXPECT_EQ(types.find("InternetGatewayDevice.DeviceInfo.ProvisioningCode"), std::nullopt);
    EXPECT_EQ(types.find("InternetGatewayDevice.DeviceInfo.UpTime"), "xsd:unsignedInt");
    // Description has no xsi:type in the fixture and is still recorded, with an empty type.
    EXPECT_EQ(types.find("InternetGatewayDevice.DeviceInfo.Description"), "");
    // One entry per value element in the reply, four in all.
    EXPECT_EQ(types.size(), 4u);
}

// A second values reply for the same name updates its one row and replaces its recorded type.
TEST(CwmpResponseParser, LaterValueReplacesTheRecordedType) {
    ResultsTable table;
    ParameterTypes types;
    SessionState state;
    ValuesReply(state);
    CwmpResponseParser parser(table, types);
    parser.parseResponse(Values(Val("A.B", "1")), state);
    parser.parseResponse(
        Values("<ParameterValueStruct><Name>A.B</Name><Value xsi:type=\"xsd:int\">2</Value>"
               "</ParameterValueStruct>"),
        state);
    EXPECT_EQ(table.rows(), std::vector<ResultRow>{Row("A.B", "2")});
    EXPECT_EQ(types.find("A.B"), "xsd:int");
}

TEST(CwmpResponseParser, BodyThatIsNotXmlChangesNothing) {
    // Each body fails as a whole: cut short, empty, no markup, mismatched tags, text before or
    // after the envelope, two envelopes, or an unclosed element.
    const std::string bodies[] = {
        Fixture("truncated.xml"),
        "",
        "not xml at all",
        "<a><b></a>",
        Values(Val("A.B", "1")) + "trailing text",
        "leading text" + Values(Val("A.B", "1")),
        Values(Val("A.B", "1")) + Values(Val("A.C", "1")),
        "<ParameterValueStruct><Name>A.B</Name><Value>1</Value>",
    };
    for (const std::string& body : bodies) {
        ResultsTable table;
        table.appendRow("A.B", "old");
        ParameterTypes types;
        types.set("A.B", "xsd:old");
        // The state has faultReceived and a prior message so that neither the fault path nor the
        // row path can change anything unseen.
        SessionState state;
        ValuesReply(state);
        state.faultReceived = true;
        state.resultMessage = "before";
        // A temporary parser is enough, since the results land in table, types and state.
        CwmpResponseParser(table, types).parseResponse(body, state);
        EXPECT_EQ(table.rows(), std::vector<ResultRow>{Row("A.B", "old")}) << body;
        EXPECT_EQ(types.find("A.B"), "xsd:old") << body;
        EXPECT_EQ(types.size(), 1u) << body;
        EXPECT_EQ(state.resultMessage, "before") << body;
    }
}

// With both flags, each start and complete time gives a TransferComplete row left empty followed
// by an UploadResponse row holding the time, after the two fault rows.
TEST(CwmpResponseParser, BothTransferFlagsGiveBothTimeRowsWithTheTimeOnTheLast) {
    ResultsTable table;
    ParameterTypes types;
    SessionState state;
    state.transferCompleted = state.uploadCompleted = true;
    CwmpResponseParser(table, types).parseResponse(Fixture("transfer_complete.xml"), state);
    const std::vector<ResultRow> expected = {
        Row("InternetGatewayDevice.FaultStruct.FaultCode", "0"),
        Row("InternetGatewayDevice.FaultStruct.FaultString", ""),
        Row("InternetGatewayDevice.TransferComplete.StartTime"),
        Row("InternetGatewayDevice.UploadResponse.StartTime", "2026-12-12T10:00:00Z"),
        Row("InternetGatewayDevice.TransferComplete.CompleteTime"),
        Row("InternetGatewayDevice.UploadResponse.CompleteTime", "2026-12-12T10:00:05Z"),
    };
    EXPECT_EQ(table.rows(), expected);
}

// The rows a values reply holding `structs` gives in an empty table.
std::vector<ResultRow> RowsOfValuesReply(const std::string& structs, ParameterTypes& types) {
    // A fresh table and state for each call, while types comes from the caller so it can be
    // checked after.
    ResultsTable table;
    SessionState state;
    ValuesReply(state);
    CwmpResponseParser(table, types).parseResponse(Values(structs), state);
    return table.rows();
}

// A reply made of empty elements (or text between them) would take many
// times its size as one document: whatever reply it is, it is refused before
// anything is built, with a message, and gives no rows. Read whether the
// body is handed over to be parsed where it lies or kept.
TEST(CwmpResponseParser, RepliesOfEmptyElementsAreRefusedBeforeADocumentIsBuilt) {
    // Each kind of reply with its opening and closing markup; the filler goes between them, inside
    // the list or the fault detail.
    const struct {
        const char* what;
        std::function<void(SessionState&)> session;
        std::string open, close;
    } kinds[] = {
        {"attributes", [](SessionState& s) { s.reply = ReplyKind::Attributes; },
         "<cwmp:GetParameterAttributesResponse><ParameterList>",
         "</ParameterList></cwmp:GetParameterAttributesResponse>"},
        {"rpc methods", [](SessionState& s) { s.reply = ReplyKind::RpcMethods; },
         "<cwmp:GetRPCMethodsResponse><MethodList>", "</MethodList></cwmp:GetRPCMethodsResponse>"},
        {"fault", [](SessionState& s) { s.faultReceived = true; },
         "<soap-env:Fault><faultcode>Client</faultcode><faultstring>CWMP fault</faultstring>"
         "<detail><cwmp:Fault><FaultCode>9003</FaultCode><FaultString>x</FaultString>",
         "</cwmp:Fault></detail></soap-env:Fault>"},
        {"names", NamesReply, "<cwmp:GetParameterNamesResponse><ParameterList>" + Info("A.B", "0"),
         "</ParameterList></cwmp:GetParameterNamesResponse>"},
        {"values", ValuesReply,
         "<cwmp:GetParameterValuesResponse><ParameterList>" + Val("A.B", "v"),
         "</ParameterList></cwmp:GetParameterValuesResponse>"},
    };
    // 40 MiB of filler; with the envelope the body is just over 40 MiB, which the expected message
    // gives as 41 MiB.
    constexpr std::size_t kBytes = 40u << 20;  // past what any body may take as a document
    // Three fillers: bare empty elements, text between them, and empty elements with two empty
    // attributes each.
    for (const std::string unit : {"<a/>", "x<a/>", "<a b=\"\" c=\"\"/>"}) {
        std::string fill;
        fill.reserve(kBytes);
        while (fill.size() < kBytes) fill += unit;
        for (const auto& kind : kinds) {
            for (const bool inPlace : {true, false}) {
                SCOPED_TRACE(std::string(kind.what) + " of " + unit +
                             (inPlace ? ", in place" : ", kept"));
                // Built anew on each pass because the in-place pass moves it away.
                std::string body = Envelope(kind.open + fill + kind.close);
                ResultsTable results;
                ParameterTypes types;
                CwmpResponseParser parser(results, types);
                SessionState state;
                kind.session(state);
                if (inPlace) {
                    // Moving the body hands it over to be parsed where it lies.
                    parser.parseResponse(std::move(body), state);
                } else {
                    // The cast selects the call taking a const reference, so the body is kept
                    // though it is a non-const variable.
                    parser.parseResponse(static_cast<const std::string&>(body), state);
                }
                // Refused before any element is read: no rows, and the size named in the message.
                EXPECT_EQ(results.rowCount(), 0u);
                EXPECT_EQ(state.resultMessage,
                          "Error: The device's reply (41 MiB) holds too many elements to be read; "
                          "it was not read.");
            }
        }
    }
}

// The bound leaves replies as devices write them alone, however large.
TEST(CwmpResponseParser, RepliesAsDevicesWriteThemFitTheBound) {
    // Attributes in the usual layout, grown to 48 MiB, must fit the same bound the filler above
    // exceeded.
    std::string attributes;
    while (attributes.size() < (48u << 20)) {
        attributes +=
            "<ParameterAttributeStruct><Name>InternetGatewayDevice.LANDevice.1.Hosts.Host.1."
            "HostName</Name><Notification>0</Notification><AccessList "
            "soap-enc:arrayType=\"xsd:string[0]\"></AccessList></ParameterAttributeStruct>";
    }
    EXPECT_TRUE(DomFitsBound(attributes, 2));
    std::string names;
    while (names.size() < (48u << 20)) {
        names += Info("InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.SSID", "1");
    }
    EXPECT_TRUE(DomFitsBound(names, 2));
    // A 256 KiB body fits whatever it holds.
    EXPECT_TRUE(DomFitsBound(std::string(256u << 10, '<'), 1)) << "a small body always fits";
    // A 48 MiB body with no element structure at all does not fit.
    EXPECT_FALSE(DomFitsBound(std::string(48u << 20, '='), 2));
}

// One row per element, in reply order, and one type per distinct name.
TEST(CwmpResponseParser, ManyElementsLandInOrder) {
    // More elements than one locked run of the table takes.
    std::string structs;
    std::vector<ResultRow> expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "A.Host." + std::to_string(i) + ".IPAddress";
        structs += Val(name, std::to_string(i));
        expected.push_back(Row(name, std::to_string(i)));
    }
    ParameterTypes types;
    EXPECT_EQ(RowsOfValuesReply(structs, types), expected);
    EXPECT_EQ(types.size(), 2000u);
}

// After the operator's Stop a reply being read adds nothing more: the rows of
// the runs of elements read before it stay, and no further run lands.
TEST(CwmpResponseParser, StopEndsTheReadingAtTheNextRunOfElements) {
    std::string structs;
    std::vector<ResultRow> all;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "A.Host." + std::to_string(i) + ".IP";
        structs += Val(name, "v");
        all.push_back(Row(name, "v"));
    }
    std::vector<std::size_t> landed;
    for (const int asksBeforeStop : {0, 1, 2}) {
        ResultsTable table;
        ParameterTypes types;
        SessionState state;
        ValuesReply(state);
        int asked = 0;
        // The third argument is asked whether to stop; asked++ >= asksBeforeStop gives true on the
        // first ask for 0, on the second for 1 and on the third for 2, so 0, 1 and 2 runs land.
        CwmpResponseParser parser(table, types, [&] { return asked++ >= asksBeforeStop; });
        parser.parseResponse(Values(structs), state);
        const std::size_t rows = table.rowCount();
        // The first rows of the reply, in order, each with its type.
        EXPECT_EQ(table.rows(), std::vector<ResultRow>(all.begin(), all.begin() + rows));
        // Each row that landed also recorded its type, so the map holds as many names as rows.
        EXPECT_EQ(types.size(), rows);
        landed.push_back(rows);
    }
    EXPECT_EQ(landed[0], 0u);
    // Each extra ask before Stop lets one more run land, yet with 2000 elements not all of them
    // do.
    EXPECT_GT(landed[1], 0u);
    EXPECT_GT(landed[2], landed[1]);
    EXPECT_LT(landed[2], all.size());
}

// A reply large enough that later elements are looked up ahead of reading:
// elements nested in others, in the middle and at the end, still land in
// document order.
TEST(CwmpResponseParser, NestedElementsOfALargeReplyLandInOrder) {
    std::string structs;
    std::vector<ResultRow> expected;
    // add records the expected row and returns the opening of an element whose closing tag the
    // caller adds, so an inner one can sit inside it.
    auto add = [&](const std::string& name) {
        expected.push_back(Row(name, "v"));
        return "<ParameterValueStruct><Name>" + name + "</Name><Value>v</Value>";
    };
    constexpr int kCount = 40000;
    for (int i = 0; i < kCount; ++i) {
        structs += add("A.Host." + std::to_string(i) + ".IPAddress");
        // At i 20000 and 39999 an inner element is put inside the outer one, after its Value and
        // inside an x element, so in document order it follows the outer element and precedes the
        // next.
        if (i == kCount / 2 || i == kCount - 1) {
            structs += "<x>" + add("A.Inner." + std::to_string(i)) + "</ParameterValueStruct></x>";
        }
        structs += "</ParameterValueStruct>";
    }
    ParameterTypes types;
    EXPECT_EQ(RowsOfValuesReply(structs, types), expected);
}

// Filter pieces split on "|" match anywhere in a name with letter case counting. "{i}" needs one
// or more digits and "$" ends a piece at the name's end.
TEST(NameFilter, Pieces) {
    struct PieceCase {
        const char* filter;
        const char* name;
        bool accepted;
    };
    // ".Bytes||" accepts every name through the empty middle piece, ".Bytes|" does not; "Time$"
    // accepts "X.Time.Time" since only the end is checked; "{i}" refuses "x1" and an empty number.
    const PieceCase cases[] = {
        {"", "anything", true},
        {".Status|.Bytes|.Packets", "X.Stats.BytesSent", true},
        {".Status|.Bytes|.Packets", "X.MACAddress", false},
        {".Status|.Bytes|.Packets", "X.stats.bytesSent", false},
        {"|.Bytes", "X.MACAddress", true},
        {".Bytes||.Packets", "X.MACAddress", true},
        {".Bytes||", "X.MACAddress", true},
        {".Bytes|", "X.MACAddress", false},
        {".Bytes|", "X.BytesSent", true},
        {"|", "X.MACAddress", true},
        {"MAC", "X.MACAddress", true},
        // "{i}": an instance number; a final "$": the name ends there.
        {"SSID.{i}.SSID", "Device.WiFi.SSID.12.SSID", true},
        {"SSID.{i}.SSID", "Device.WiFi.SSID.SSID", false},
        {"SSID.{i}.SSID", "Device.WiFi.SSID.x1.SSID", false},
        {"SSID.{i}.SSID", "Device.WiFi.AccessPoint.1.SSIDReference", false},
        {"SSID.{i}.Stats.Bytes", "Device.WiFi.SSID.2.Stats.BytesSent", true},
        {"SSID.{i}.Stats.Bytes", "Device.WiFi.Radio.2.Stats.BytesSent", false},
        {"Interface.{i}.Status", "Device.IP.Interface.1.IPv4Address.1.Status", false},
        {"A.{i}.B.{i}.C", "X.A.1.B.22.C", true},
        {"A.{i}.B.{i}.C", "X.A.1.B..C", false},
        {".AverageResponseTime$", "X.IPPing.AverageResponseTime", true},
        {".AverageResponseTime$", "X.IPPing.AverageResponseTimeDetailed", false},
        {".Time$|.Detailed", "X.Time", true},
        {"Time$", "X.Time.Time", true},
        {"$", "X.Time", true},
        {"{i}", "X.1", true},
        {"{i}", "X.Time", false},
    };
    for (const PieceCase& c : cases) {
        // The filter and the name are printed together on failure.
        EXPECT_EQ(NameFilter(c.filter).accepts(c.name), c.accepted) << c.filter << " " << c.name;
    }
}

}  // namespace
}  // namespace halyard
