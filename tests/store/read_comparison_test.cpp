// Two reads compared: what was added, removed and changed, in the newer
// read's order; counters left out on request; exports read back.
#include <gtest/gtest.h>

#include "store/CounterNames.h"
#include "store/ReadComparison.h"

namespace halyard {
namespace {

// Tests CompareReads, which turns an older and a newer list of KeptRow into RowChange entries
// listed in the newer read's order, with each removed row placed where it stood in the older read.
// CompareOptions can keep unchanged rows, limit each side to the path it read, or leave out
// counter names judged by IsCounterName. RowsFromExport reads a delimited export back into rows
// and marks which fields its columns supplied, so only those fields are compared. Row builds a row
// that defaults to type xsd:string and not writable, and Lines flattens changes into "kind name"
// strings so one assertion checks both order and kinds.
KeptRow Row(const std::string& name, const std::string& value,
            const std::string& type = "xsd:string", bool writable = false) {
    KeptRow row;
    row.name = name;
    row.value = value;
    row.type = type;
    row.writable = writable;
    return row;
}

// "kind name" per entry, in order.
std::vector<std::string> Lines(const std::vector<RowChange>& changes) {
    std::vector<std::string> lines;
    for (const RowChange& change : changes) {
        // ChangeKindName supplies the word seen in the expected strings, such as "removed" or
        // "changed".
        lines.push_back(std::string(ChangeKindName(change.kind)) + " " + change.name);
    }
    return lines;
}

TEST(ReadComparison, AddedRemovedAndChangedInTheNewerReadsOrder) {
    const std::vector<KeptRow> before = {
        Row("D.A", "1"), Row("D.Gone1", "x"), Row("D.B", "2"), Row("D.C", "3", "xsd:int"),
        Row("D.D", "4"), Row("D.Gone2", "y"),
    };
    const std::vector<KeptRow> after = {
        Row("D.A", "1"),
        Row("D.B", "20"),
        Row("D.C", "3", "xsd:unsignedInt"),
        Row("D.New", "n"),
        Row("D.D", "4", "xsd:string", true),
    };
    // D.Gone1 sat between D.A and D.B in the older read, so its removal comes before the change to
    // D.B. D.Gone2 was last, so it comes last, and D.New stays where the newer read has it. D.A is
    // identical on both sides and is left out by default.
    const auto changes = CompareReads(before, after);
    EXPECT_EQ(Lines(changes),
              (std::vector<std::string>{"removed D.Gone1", "changed D.B", "changed D.C",
                                        "added D.New", "changed D.D", "removed D.Gone2"}));
    // changes[1] is D.B; a changed entry carries both rows, reached through before and after.
    EXPECT_TRUE(changes[1].valueChanged);
    EXPECT_EQ(changes[1].before->value, "2");
    EXPECT_EQ(changes[1].after->value, "20");
    // D.C keeps value 3 but moves from xsd:int to xsd:unsignedInt, so only typeChanged is set.
    EXPECT_TRUE(changes[2].typeChanged);
    EXPECT_FALSE(changes[2].valueChanged);
    // D.D differs only in writable, from false to true.
    EXPECT_TRUE(changes[4].writableChanged);
    EXPECT_TRUE(AnyDifference(changes));

    CompareOptions all;
    all.keepUnchanged = true;
    // keepUnchanged adds D.A as an Unchanged entry, giving the 6 differences plus 1, still in the
    // same order.
    const auto everything = CompareReads(before, after, all);
    ASSERT_EQ(everything.size(), 7u);
    EXPECT_EQ(everything[0].kind, ChangeKind::Unchanged);
    EXPECT_EQ(everything[0].name, "D.A");
    EXPECT_EQ(everything[1].name, "D.Gone1");

    // Identical reads give no entries; with keepUnchanged they give Unchanged entries only, which
    // AnyDifference does not count.
    EXPECT_TRUE(CompareReads(after, after).empty());
    EXPECT_FALSE(AnyDifference(CompareReads(after, after, all)));
}

// A field one side did not read (attributes, a file without a Type column)
// is no difference.
TEST(ReadComparison, FieldsNotReadOnBothSidesAreNoChange) {
    KeptRow withAttributes = Row("D.A", "1");
    withAttributes.notification = "active";
    // Only this side flags attributes as known, and plain never does, so the notification is not
    // compared at all.
    withAttributes.known |= KeptRow::kAttributesKnown;
    KeptRow plain = Row("D.A", "1");
    EXPECT_TRUE(CompareReads({withAttributes}, {plain}).empty());
    // An empty type is treated like a missing Type column: xsd:int against "" is no change.
    KeptRow untyped = Row("D.A", "1", "");
    EXPECT_TRUE(CompareReads({Row("D.A", "1", "xsd:int")}, {untyped}).empty());
    KeptRow passive = withAttributes;
    passive.notification = "passive";
    // Both sides now know attributes, so active against passive is a real change, reported as
    // attributesChanged.
    const auto changes = CompareReads({withAttributes}, {passive});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].attributesChanged);
}

// Reads of overlapping paths compare where both looked.
TEST(ReadComparison, OverlappingPathsCompareWhereBothReadsLooked) {
    const std::vector<KeptRow> wide = {Row("D.Time.NTP", "a"), Row("D.Info.Name", "x"),
                                       Row("D.Time.Zone", "z")};
    const std::vector<KeptRow> narrow = {Row("D.Time.NTP", "b"), Row("D.Time.Extra", "e")};
    CompareOptions options;
    // The older read covered all of "D." and the newer one only "D.Time.", so D.Info.Name, outside
    // the newer path, is not reported as removed. D.Time.Zone lies inside both paths and is
    // reported.
    options.beforePath = "D.";
    options.afterPath = "D.Time.";
    EXPECT_EQ(Lines(CompareReads(wide, narrow, options)),
              (std::vector<std::string>{"changed D.Time.NTP", "removed D.Time.Zone",
                                        "added D.Time.Extra"}));
    EXPECT_TRUE(PathCovers("D.Time.NTP", "D.Time.NTP"));
    // A plain string prefix is not enough: D.Time.NTP does not cover D.Time.NTPServer.
    EXPECT_FALSE(PathCovers("D.Time.NTP", "D.Time.NTPServer"));
}

TEST(ReadComparison, IgnoreCountersLeavesOutTheNamesOfTheOneList) {
    const std::vector<KeptRow> before = {
        Row("IGD.WANDevice.1.WANEthernetInterfaceConfig.Stats.BytesSent", "10"),
        Row("IGD.DeviceInfo.UpTime", "100"),
        Row("IGD.Time.CurrentLocalTime", "2026-01-01T00:00:00"),
        Row("IGD.LANDevice.1.WLANConfiguration.1.TotalPacketsReceived", "5"),
        Row("IGD.LANDevice.1.WLANConfiguration.1.SSID", "home"),
    };
    std::vector<KeptRow> after = before;
    // Appending "9" changes every value, so all 5 rows differ unless counters are ignored.
    for (KeptRow& row : after) row.value += "9";
    CompareOptions ignore;
    ignore.ignoreCounters = true;
    // With ignoreCounters, the byte and packet counters, UpTime and the clock are dropped, and
    // only the SSID change remains.
    EXPECT_EQ(Lines(CompareReads(before, after, ignore)),
              (std::vector<std::string>{"changed IGD.LANDevice.1.WLANConfiguration.1.SSID"}));
    EXPECT_EQ(CompareReads(before, after).size(), 5u);

    struct Case {
        const char* name;
        bool counter;
    };
    const Case cases[] = {
        {"Device.Ethernet.Interface.1.Stats.BytesReceived", true},
        {"Device.DeviceInfo.UpTime", true},
        {"Device.IP.Interface.1.LastChange", true},
        {"InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.Stats.Showtime.ErroredSecs",
         true},
        {"Device.WiFi.SSID.1.Stats.PacketsSent", true},
        {"Device.DeviceInfo.SoftwareVersion", false},
        {"Device.WiFi.SSID.1.SSID", false},
        {"Device.ManagementServer.PeriodicInformInterval", false},
    };
    // Streaming c.name makes a failure show which parameter name was misjudged.
    for (const Case& c : cases) EXPECT_EQ(IsCounterName(c.name), c.counter) << c.name;
}

TEST(ReadComparison, ExportsAreReadBackWithQuotedFieldsAndLineBreaks) {
    // The export covers CRLF line ends, a quoted comma, doubled quotes, line breaks inside quotes,
    // an empty value and a last line with no line end.
    const std::string csv =
        "\"Name\",\"Value\"\r\n"
        "D.Plain,abc\r\n"
        "D.Comma,\"a,b\"\r\n"
        "D.Quote,\"say \"\"hi\"\"\"\r\n"
        "D.Lines,\"one\r\ntwo\nthree\"\r\n"
        "D.Empty,\r\n"
        "D.Last,end";
    std::vector<KeptRow> rows;
    std::string error;
    ASSERT_TRUE(RowsFromExport(csv, ',', rows, &error)) << error;
    // The header is not a row, so 6 data lines give 6 rows.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].value, "a,b");
    EXPECT_EQ(rows[2].value, "say \"hi\"");
    EXPECT_EQ(rows[3].value, "one\r\ntwo\nthree");
    EXPECT_EQ(rows[4].value, "");
    EXPECT_EQ(rows[5].name, "D.Last");
    EXPECT_EQ(rows[5].value, "end");
    // Only the columns the file has take part.
    EXPECT_EQ(rows[0].known, KeptRow::kValueKnown);

    // The header still parses with extra leading bytes before Name and a tab separator.
    // Notification and AccessList columns make attributes, and only attributes, known.
    ASSERT_TRUE(RowsFromExport("\xEF\xBB\xBFName\tNotification\tAccessList\nD.A\tactive\t\n", '\t',
                               rows, &error))
        << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].notification, "active");
    EXPECT_EQ(rows[0].known, KeptRow::kAttributesKnown);

    EXPECT_FALSE(RowsFromExport("Name,Value\nD.A,\"never ends\n", ',', rows, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // A file with no Name column is refused, and the error says so.
    EXPECT_FALSE(RowsFromExport("Parameter,Value\nD.A,1\n", ',', rows, &error));
    EXPECT_NE(error.find("Name"), std::string::npos) << error;
    // Empty input is refused rather than read as zero rows.
    EXPECT_FALSE(RowsFromExport("", ',', rows, &error));
}

}  // namespace
}  // namespace halyard
