/*
 * Holds the fixed lists the tree offers, the default parameter categories and the ready-made
 * statistics views, and builds the OperationRequest for each kind of operation. The lists are
 * function-local statics built once on first call. The returned references therefore stay valid
 * for the program's life, and FindStatisticsView can hand out pointers into them. Each request
 * builder sets the caption and only the fields its operation uses, leaving the rest at their
 * defaults.
 */
#include "app/OperationCatalog.h"

namespace halyard {

const std::vector<Category>& DefaultCategories() {
    // Paths are kept without the trailing dot, because ParameterReadRequest adds one when the
    // category is read.
    static const std::vector<Category> categories = {
        {"Device Info", "InternetGatewayDevice.DeviceInfo"},
        {"Device Config", "InternetGatewayDevice.DeviceConfig"},
        {"Management Server", "InternetGatewayDevice.ManagementServer"},
        {"Time", "InternetGatewayDevice.Time"},
        {"Services", "InternetGatewayDevice.Services"},
        {"User Interface", "InternetGatewayDevice.UserInterface"},
        {"Layer3 Forwarding", "InternetGatewayDevice.Layer3Forwarding"},
        {"Layer2 Bridging", "InternetGatewayDevice.Layer2Bridging"},
        {"Queue Management", "InternetGatewayDevice.QueueManagement"},
        {"LAN Config Security", "InternetGatewayDevice.LANConfigSecurity"},
        {"LAN Device", "InternetGatewayDevice.LANDevice"},
        {"WAN Device", "InternetGatewayDevice.WANDevice"},
    };
    return categories;
}

const std::vector<StatisticsView>& StatisticsViews() {
    // Each view keeps its trailing dot because StatisticsRequest sends the path unchanged. The
    // filter lists name pieces separated by '|'.
    static const std::vector<StatisticsView> views = {
        {"Hosts Statistics", "InternetGatewayDevice.LANDevice.1.Hosts.",
         ".IPAddress|.MACAddress|.HostName"},
        {"Ethernet Statistics", "InternetGatewayDevice.LANDevice.1.LANEthernetInterfaceConfig.",
         ".Status|.Bytes|.Packets"},
        {"WLAN Statistics", "InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.",
         ".Total|.AssociatedDeviceMACAddress"},
        {"WAN Statistics", "InternetGatewayDevice.WANDevice.1.WANCommonInterfaceConfig.",
         ".WANAccess|.LAYER|.Physical|.Total"},
        {"DSL Statistics", "InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.",
         ".Status|.Modulation|.Line|.Total.Interleave|.Upstream|.Downstream"},
    };
    return views;
}

const StatisticsView* FindStatisticsView(const std::string& name) {
    for (const auto& view : StatisticsViews()) {
        // A linear search with an exact, case-sensitive match, in which the first view with that
        // name wins.
        if (view.name == name) return &view;
    }
    return nullptr;
}

OperationRequest ParameterReadRequest(const std::string& categoryPath) {
    OperationRequest request;
    request.caption = captions::kReadParameters;
    // For example "InternetGatewayDevice.Time" becomes "InternetGatewayDevice.Time.". A path that
    // already ends in a dot gets a second one, so callers pass paths without it.
    request.parameterPath = categoryPath + ".";
    return request;
}

OperationRequest StatisticsRequest(const StatisticsView& view) {
    OperationRequest request;
    request.caption = captions::kStatistics;
    request.parameterPath = view.path;
    // Unlike a category read, the path goes out exactly as stored, and the view's filter is
    // attached to the request.
    request.resultFilter = view.filter;
    return request;
}

OperationRequest FactoryResetRequest() {
    OperationRequest request;
    request.caption = captions::kFactoryReset;
    // Only the caption and this flag are set; parameterPath stays at its default.
    request.factoryReset = 1;
    return request;
}

OperationRequest RebootRequest() {
    OperationRequest request;
    request.caption = captions::kReboot;
    request.reboot = 1;
    return request;
}

}  // namespace halyard
