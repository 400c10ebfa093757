// Reads through the whole engine against the simulated gateway: a branch, the
// statistics views, and a set value read back.
#include <ostream>
#include <string_view>

#include "OperationFixture.h"
#include "session/OperationRequests.h"

namespace halyard {
// Names the view in test listings instead of dumping its bytes.
void PrintTo(const StatisticsView& view, std::ostream* out) { *out << view.name; }
}  // namespace halyard

namespace halyard::test {
namespace {

// The rows a read of `path` should give: every entry below the path (the
// path itself excluded) whose name holds one of the filter's pieces, with the
// value a read reports and the writable mark.
std::vector<ResultRow> ExpectedRows(const DataModel& model, const std::string& path,
                                    const std::string& filter) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= filter.size() && !filter.empty();) {
        const auto bar = filter.find('|', start);
        pieces.push_back(filter.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<ResultRow> rows;
    for (const auto& entry : model.entries()) {
        if (entry.name.rfind(path, 0) != 0 || entry.name == path) continue;
        bool kept = pieces.empty();
        for (const auto& piece : pieces) kept = kept || entry.name.find(piece) != std::string::npos;
        if (!kept) continue;
        const std::string value = entry.object ? "" : std::string(ReportedValue(entry));
        rows.push_back({entry.name, value, entry.writable});
    }
    return rows;
}

TEST_F(OperationE2E, ReadBranchGivesTheModelsRowsAndMarks) {
    startSim();
    const std::string path = "InternetGatewayDevice.DeviceInfo.";
    const auto expected = ExpectedRows(sim_->model(), path, "");
    ASSERT_GT(expected.size(), 5u);

    EXPECT_EQ(runOperation(MakeCategoryRequest("InternetGatewayDevice.DeviceInfo")),
              RunOutcome::Completed);

    EXPECT_EQ(results_.rows(), expected);
    EXPECT_FALSE(results_.findRow(path).has_value());
    EXPECT_EQ(types_.find(path + "SoftwareVersion"), "xsd:string");
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kReadParameters));
    EXPECT_EQ(run_->result().message, "");

    const auto connection = connectionLog();
    for (const char* line : {"Setting connection credentials", "Sending connection request",
                             "Successful response (200)", "Connection established."}) {
        EXPECT_TRUE(Contains(connection, line)) << line;
    }
    const auto operation = operationLog();
    for (const char* line : {"Waiting for CPE session request", "Receiving CPE Inform message",
                             "Receiving CPE Get Parameter Names Response message",
                             "Receiving CPE Get Parameter Values Response message",
                             "Sending ACS Close Session message", "Session finished"}) {
        EXPECT_TRUE(Contains(operation, line)) << line;
    }
    EXPECT_TRUE(sim_->waitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(sim_->lastSessionError(), "");
}

class StatisticsE2E : public OperationE2E, public ::testing::WithParamInterface<StatisticsView> {};

TEST_P(StatisticsE2E, KeepsExactlyTheFilteredNames) {
    const StatisticsView& view = GetParam();
    startSim();
    const auto expected = ExpectedRows(sim_->model(), view.path, view.filter);

    const auto request = MakeStatisticsRequest(view.key);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(runOperation(*request), RunOutcome::Completed);

    ASSERT_FALSE(expected.empty()) << view.name;
    EXPECT_EQ(results_.rows(), expected);
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kStatistics));
}

// ".LAYER" and ".Total.Interleave" name nothing in the simulated model; the
// other pieces of those views still keep rows.
INSTANTIATE_TEST_SUITE_P(Views, StatisticsE2E, ::testing::ValuesIn(StatisticsViews()),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.key); });

TEST_F(OperationE2E, SetValueThenReadItBack) {
    startSim();
    const std::string name = "InternetGatewayDevice.DeviceInfo.ProvisioningCode";
    EXPECT_EQ(runOperation(MakeSetRequest(name, "xsd:string", "Lab <7> & co")),
              RunOutcome::Completed);
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kSetParameter));
    EXPECT_TRUE(Contains(operationLog(), "Receiving CPE Set Parameter Values Response message"));
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(sim_->parameterValue(name), "Lab <7> & co");

    // A second operation, as the operator's next click, reads it back.
    observer_ = std::make_shared<RecordingObserver>();
    run_.reset();
    EXPECT_EQ(runOperation(MakeCategoryRequest("InternetGatewayDevice.DeviceInfo")),
              RunOutcome::Completed);
    const auto row = results_.findRow(name);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(results_.row(*row), (ResultRow{name, "Lab <7> & co", true}));
}

}  // namespace
}  // namespace halyard::test
