// The engine calls the window makes for the new RPCs, against the simulated
// gateway: the request builders, the run's result and the rows it leaves.
#include "OperationFixture.h"
#include "session/OperationRequests.h"

namespace halyard::test {
namespace {

const std::string kPortMapping =
    "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.PortMapping.";

// "Add instance", then the branch read again with attributes, then "Delete
// instance": each a run of its own, as the window makes them.
TEST_F(OperationE2E, AddReadWithAttributesAndDeleteAnInstance) {
    startSim();
    EXPECT_EQ(runOperation(MakeAddObjectRequest(kPortMapping)), RunOutcome::Completed);
    const RunResult added = run_->result();
    EXPECT_EQ(added.kind, RunKind::Success);
    ASSERT_EQ(added.instanceNumber, 1u);
    const std::string instance = kPortMapping + "1.";
    EXPECT_EQ(added.message, "Success: Added instance 1: " + instance);
    EXPECT_EQ(observer_->calls(), completedCalls(captions::kAddObject, added.message));

    results_.clear();
    observer_ = std::make_shared<RecordingObserver>();
    EXPECT_EQ(runOperation(MakeReadWithAttributesRequest(kPortMapping)), RunOutcome::Completed);
    const auto row = results_.findRow(instance + "PortMappingProtocol");
    ASSERT_TRUE(row);
    EXPECT_EQ(results_.row(*row),
              (ResultRow{instance + "PortMappingProtocol", "TCP", true, "off", ""}));
    // The instance object itself is a row, with no attributes of its own.
    ASSERT_TRUE(results_.findRow(instance));
    EXPECT_EQ(results_.row(*results_.findRow(instance)).notification, "");

    results_.clear();
    observer_ = std::make_shared<RecordingObserver>();
    EXPECT_EQ(runOperation(MakeDeleteObjectRequest(instance)), RunOutcome::Completed);
    EXPECT_EQ(run_->result().message, "Success: Deleted instance " + instance);
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(5)));
    EXPECT_FALSE(sim_->parameterValue(instance + "PortMappingProtocol"));
}

// "Set selected...": the values go together, and their rows show them after.
TEST_F(OperationE2E, SeveralValuesUpdateTheirRows) {
    startSim();
    const std::string interval = "InternetGatewayDevice.ManagementServer.PeriodicInformInterval";
    const std::string enable = "InternetGatewayDevice.ManagementServer.PeriodicInformEnable";
    results_.appendRow(interval, "3600");
    results_.appendRow(enable, "0");
    EXPECT_EQ(runOperation(MakeSetValuesRequest(
                  {{interval, "xsd:unsignedInt", "60"}, {enable, "xsd:boolean", "1"}})),
              RunOutcome::Completed);
    EXPECT_EQ(run_->result().kind, RunKind::Success);
    EXPECT_EQ(results_.row(0).value, "60");
    EXPECT_EQ(results_.row(1).value, "1");
    ASSERT_TRUE(sim_->waitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(sim_->parameterValue(enable), "1");
}

// "Supported Methods" and a notification switched on from the tree.
TEST_F(OperationE2E, MethodsAndNotification) {
    startSim();
    EXPECT_EQ(runOperation(MakeRpcMethodsRequest()), RunOutcome::Completed);
    EXPECT_EQ(results_.row(0).name, "GetRPCMethods");
    EXPECT_TRUE(results_.findRow("SetParameterAttributes"));

    results_.clear();
    observer_ = std::make_shared<RecordingObserver>();
    const std::string name = "InternetGatewayDevice.Time.NTPServer1";
    EXPECT_EQ(runOperation(MakeSetAttributesRequest({AttributeChange{name, 1}})),
              RunOutcome::Completed);
    EXPECT_EQ(run_->result().message, "Success: Parameter attributes changed.");
    results_.clear();
    observer_ = std::make_shared<RecordingObserver>();
    EXPECT_EQ(runOperation(MakeGetAttributesRequest(name)), RunOutcome::Completed);
    ASSERT_EQ(results_.rowCount(), 1u);
    EXPECT_EQ(results_.row(0).notification, "passive");
}

}  // namespace
}  // namespace halyard::test
