#include "sim/InformMessage.h"

#include "sim/SoapEnvelope.h"
#include "sim/TimeText.h"

namespace halyard {

namespace {

const char* const kInformParameters[] = {
    "InternetGatewayDevice.DeviceSummary",
    "InternetGatewayDevice.DeviceInfo.SpecVersion",
    "InternetGatewayDevice.DeviceInfo.HardwareVersion",
    "InternetGatewayDevice.DeviceInfo.SoftwareVersion",
    "InternetGatewayDevice.DeviceInfo.ProvisioningCode",
    "InternetGatewayDevice.ManagementServer.ConnectionRequestURL",
    "InternetGatewayDevice.ManagementServer.ParameterKey",
    ("InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1."
     "ExternalIPAddress"),
};

std::string ValueOr(const DataModel& model, const char* name, const char* fallback) {
    const std::string* value = model.value(std::string("InternetGatewayDevice.DeviceInfo.") + name);
    return value ? *value : fallback;
}

}  // namespace

std::string BuildInform(const DataModel& model, const std::vector<InformEvent>& events,
                        unsigned retryCount, const CwmpNames& names, const std::string& id) {
    SoapEnvelope inform(names, id);
    inform.openMethod("Inform");
    inform.open("DeviceId");
    inform.element("Manufacturer", ValueOr(model, "Manufacturer", "Corvane"));
    inform.element("OUI", ValueOr(model, "ManufacturerOUI", "00A0C5"));
    inform.element("ProductClass", ValueOr(model, "ProductClass", "HG2200"));
    inform.element("SerialNumber", ValueOr(model, "SerialNumber", "CV22000001"));
    inform.close("DeviceId");
    inform.openArray("Event", names.prefix + ":EventStruct", events.size());
    for (const auto& event : events) {
        inform.open("EventStruct");
        inform.element("EventCode", event.code);
        inform.element("CommandKey", event.commandKey);
        inform.close("EventStruct");
    }
    inform.close("Event");
    inform.element("MaxEnvelopes", "1");
    inform.element("CurrentTime", UtcNowText());
    inform.element("RetryCount", std::to_string(retryCount));
    std::vector<const ModelEntry*> parameters;
    for (const char* name : kInformParameters) {
        const ModelEntry* entry = model.find(name);
        if (entry && !entry->object) parameters.push_back(entry);
    }
    inform.openArray("ParameterList", names.prefix + ":ParameterValueStruct", parameters.size());
    for (const ModelEntry* entry : parameters) {
        inform.open("ParameterValueStruct");
        inform.element("Name", entry->name);
        inform.typedValue(entry->type, ReportedValue(*entry));
        inform.close("ParameterValueStruct");
    }
    inform.close("ParameterList");
    inform.closeMethod("Inform");
    return inform.finish();
}

std::string BuildTransferComplete(const TransferResult& result, const CwmpNames& names,
                                  const std::string& id) {
    SoapEnvelope message(names, id);
    message.openMethod("TransferComplete");
    message.element("CommandKey", result.commandKey);
    message.open("FaultStruct");
    message.element("FaultCode", std::to_string(result.faultCode));
    message.element("FaultString", result.faultString);
    message.close("FaultStruct");
    message.element("StartTime", result.startTime);
    message.element("CompleteTime", result.completeTime);
    message.closeMethod("TransferComplete");
    return message.finish();
}

std::string BuildGetRpcMethods(const CwmpNames& names, const std::string& id) {
    SoapEnvelope message(names, id);
    message.openMethod("GetRPCMethods");
    message.closeMethod("GetRPCMethods");
    return message.finish();
}

}  // namespace halyard
