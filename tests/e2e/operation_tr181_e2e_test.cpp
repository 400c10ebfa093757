// The window's reads through the engine against the simulated TR-181 gateway:
// every default category reads its TR-181 equivalent.
#include "OperationFixture.h"
#include "cwmp/Tr181Mapping.h"
#include "session/OperationRequests.h"
#include "store/Category.h"

namespace halyard::test {
namespace {

// The name pieces of a filter; none for an empty one.
std::vector<std::string> Pieces(const std::string& filter) {
    // Splits the filter at each bar; for example "a|" gives "a" and then an empty piece, and an
    // empty piece passes the prefix test below for every name.
    std::vector<std::string> pieces;
    for (std::size_t start = 0; !filter.empty();) {
        const auto bar = filter.find('|', start);
        pieces.push_back(filter.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return pieces;
}

// Each default category's path is mapped to its TR-181 read, and every row must lie under that
// path and start with one of the filter's pieces.
TEST_F(OperationE2E, EveryDefaultCategoryReadsItsTr181Branch) {
    SimOptions options = simOptions();
    options.model = "tr181";
    startSim(options);
    for (const Category& category : DefaultCategories()) {
        SCOPED_TRACE(category.name);
        const auto read = Tr181ReadFor(category.path + ".");
        ASSERT_TRUE(read);
        // Results, the observer and the run are replaced on each pass, so each category is checked
        // against its own rows and calls only.
        results_.clear();
        observer_ = std::make_shared<RecordingObserver>();
        run_.reset();
        EXPECT_EQ(runOperation(MakeCategoryRequest(category)), RunOutcome::Completed);
        EXPECT_EQ(run_->result().kind, RunKind::Success) << run_->result().message;
        EXPECT_EQ(run_->result().dataModelRoot, "Device.");
        const auto rows = results_.rows();
        EXPECT_FALSE(rows.empty());
        const auto pieces = Pieces(read->filter);
        for (const ResultRow& row : rows) {
            EXPECT_EQ(row.name.rfind(read->path, 0), 0u) << row.name;
            bool kept = pieces.empty();
            // Here a piece must be a prefix of the name, whereas the read tests match pieces
            // anywhere in the name.
            for (const auto& piece : pieces) kept = kept || row.name.rfind(piece, 0) == 0;
            EXPECT_TRUE(kept) << row.name;
        }
        // The simulator must be idle before the next category's run starts, since a connection
        // request made during a session is answered with 503.
        ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(5)));
    }
}

// The first default category reads the TR-181 DeviceInfo branch, and rows must match exactly in
// name, value and writable mark.
TEST_F(OperationE2E, DeviceInfoCategoryOnTr181GivesTheModelsRows) {
    SimOptions options = simOptions();
    options.model = "tr181";
    startSim(options);
    EXPECT_EQ(runOperation(MakeCategoryRequest(DefaultCategories().front())),
              RunOutcome::Completed);
    const ResultRow manufacturer{"Device.DeviceInfo.Manufacturer", "Corvane", false};
    const ResultRow code{"Device.DeviceInfo.ProvisioningCode", "", true};
    const auto rows = results_.rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), manufacturer), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), code), rows.end());
    EXPECT_EQ(types_.find("Device.DeviceInfo.UpTime"), "xsd:unsignedInt");
}

}  // namespace
}  // namespace halyard::test
