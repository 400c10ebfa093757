// Which data model a device uses, as its Inform shows it.
#include <gtest/gtest.h>

#include <string>

#include "cwmp/DataModelRoot.h"

namespace halyard {
namespace {

// The given prefix is bound to cwmp-1-2; structs go into the ParameterList after a DeviceId.
std::string Inform(const std::string& prefix, const std::string& structs) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:" + prefix +
           "=\"urn:dslforum-org:cwmp-1-2\"><s:Body><" + prefix +
           ":Inform><DeviceId><Manufacturer>Acme</Manufacturer></DeviceId><ParameterList>" +
           structs + "</ParameterList></" + prefix + ":Inform></s:Body></s:Envelope>";
}

// prefix, such as "c:", is put on the struct's own element names, which still must be read.
std::string Struct(const std::string& name, const std::string& value = "x",
                   const std::string& prefix = "") {
    return "<" + prefix + "ParameterValueStruct><" + prefix + "Name>" + name + "</" + prefix +
           "Name><" + prefix + "Value>" + value + "</" + prefix + "Value></" + prefix +
           "ParameterValueStruct>";
}

// The root comes from the first parameter name that starts with a known root and its dot:
// X_VENDOR.Thing is skipped and Device. before InternetGatewayDevice. gives Tr181. A DeviceSummary
// value alone also decides, from the text before its colon.
TEST(DataModelRoot, LearntFromTheInformsNamesOrSummary) {
    const struct {
        const char* what;
        std::string body;
        DataModelRoot root;
    } cases[] = {
        {"TR-098 names", Inform("cwmp", Struct("InternetGatewayDevice.DeviceSummary")),
         DataModelRoot::Tr098},
        {"TR-181 names, another prefix",
         Inform("c", Struct("Device.RootDataModelVersion", "2.17") +
                         Struct("Device.ManagementServer.ConnectionRequestURL")),
         DataModelRoot::Tr181},
        {"prefixed structs", Inform("c", Struct("Device.DeviceInfo.SoftwareVersion", "1", "c:")),
         DataModelRoot::Tr181},
        {"first known root wins",
         Inform("cwmp", Struct("X_VENDOR.Thing") + Struct("Device.DeviceInfo.HardwareVersion") +
                            Struct("InternetGatewayDevice.DeviceInfo.HardwareVersion")),
         DataModelRoot::Tr181},
        {"summary alone", Inform("cwmp", Struct(".DeviceSummary", "Device:2.11[](Baseline:1)")),
         DataModelRoot::Tr181},
        {"TR-098 summary alone",
         Inform("cwmp", Struct("DeviceSummary", "InternetGatewayDevice:1.4[](Baseline:2)")),
         DataModelRoot::Tr098},
        {"a root needs its dot", Inform("cwmp", Struct("DeviceX.Info")), DataModelRoot::Unknown},
        {"no parameters", Inform("cwmp", ""), DataModelRoot::Unknown},
        {"not XML", "<Inform><ParameterValueStruct><Name>Device.", DataModelRoot::Unknown},
        {"empty", "", DataModelRoot::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataModelRootOfInform(c.body), c.root) << c.what;
    }
}

// Empty text and "auto" in any letter case give Unknown, and tr098 and TR181 parse without regard
// to case; "tr-181" and "Device." give nullopt, a refusal, which differs from Unknown.
TEST(DataModelRoot, SettingTexts) {
    const struct {
        const char* text;
        std::optional<DataModelRoot> parsed;
    } cases[] = {
        {"", DataModelRoot::Unknown},     {"auto", DataModelRoot::Unknown},
        {"AUTO", DataModelRoot::Unknown}, {"tr098", DataModelRoot::Tr098},
        {"TR181", DataModelRoot::Tr181},  {"tr-181", std::nullopt},
        {"Device.", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDataModelSetting(c.text), c.parsed) << c.text;
    // Each root, Unknown included, must come back unchanged through its setting text and through
    // its object name.
    for (DataModelRoot root :
         {DataModelRoot::Unknown, DataModelRoot::Tr098, DataModelRoot::Tr181}) {
        EXPECT_EQ(ParseDataModelSetting(DataModelSettingText(root)), root);
        EXPECT_EQ(RootFromObjectName(RootObjectName(root)), root);
    }
}

}  // namespace
}  // namespace halyard
