/*
 * Builds the CPE's SOAP requests: the Inform that opens a session, TransferComplete and
 * GetRPCMethods, each written in element order through a SoapEnvelope. The Inform's DeviceId is
 * read from the model's DeviceInfo, with fixed fallbacks. Its ParameterList comes from the TR-181
 * list when the model's root is "Device." and from the TR-098 list for any other root. Names the
 * model lacks, or holds as objects, are left out, so a sparse model sends a shorter list.
 */
#include "sim/InformMessage.h"

#include "sim/SoapEnvelope.h"
#include "sim/TimeText.h"

namespace halyard {

namespace {

// The parameters every Inform carries, by the model's root.
const char* const kTr098InformParameters[] = {
    "DeviceSummary",
    "DeviceInfo.SpecVersion",
    "DeviceInfo.HardwareVersion",
    "DeviceInfo.SoftwareVersion",
    "DeviceInfo.ProvisioningCode",
    "ManagementServer.ConnectionRequestURL",
    "ManagementServer.ParameterKey",
    "WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.ExternalIPAddress",
};
// Device:2 has no DeviceSummary; its root version says what it is.
const char* const kTr181InformParameters[] = {
    "RootDataModelVersion",
    "DeviceInfo.HardwareVersion",
    "DeviceInfo.SoftwareVersion",
    "DeviceInfo.ProvisioningCode",
    "ManagementServer.ConnectionRequestURL",
    "ManagementServer.ParameterKey",
    "ManagementServer.AliasBasedAddressing",
};

// With root "Device." and name "SerialNumber" this reads "Device.DeviceInfo.SerialNumber", and
// gives back the fallback text when the model has no such entry.
std::string ValueOr(const DataModel& model, const char* name, const char* fallback) {
    const std::string* value = model.value(RootObjectOf(model) + "DeviceInfo." + name);
    return value ? *value : fallback;
}

std::vector<const ModelEntry*> InformParameters(const DataModel& model) {
    const std::string root = RootObjectOf(model);
    std::vector<const ModelEntry*> parameters;
    const auto add = [&](const auto& names) {
        for (const char* name : names) {
            const ModelEntry* entry = model.find(root + name);
            // Filtering here keeps the count that BuildInform passes to openArray equal to the
            // number of structs it writes.
            if (entry && !entry->object) parameters.push_back(entry);
        }
    };
    if (root == "Device.") {
        add(kTr181InformParameters);
    } else {
        add(kTr098InformParameters);
    }
    return parameters;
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
    // openArray is given the element count up front, so it must match the EventStruct elements
    // written below; an empty event list gives an array of size 0.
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
    const std::vector<const ModelEntry*> parameters = InformParameters(model);
    inform.openArray("ParameterList", names.prefix + ":ParameterValueStruct", parameters.size());
    for (const ModelEntry* entry : parameters) {
        inform.open("ParameterValueStruct");
        inform.element("Name", entry->name);
        // The value text comes from ReportedValue(*entry) and its type from the entry, not from
        // the entry's value field directly.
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
    // A FaultCode of 0 with an empty FaultString is how a successful RunTransfer result arrives
    // here.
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
    // The method element stays empty because this request carries no arguments.
    message.openMethod("GetRPCMethods");
    message.closeMethod("GetRPCMethods");
    return message.finish();
}

}  // namespace halyard
