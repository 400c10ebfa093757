#include "store/Category.h"

namespace halyard {

const std::vector<Category>& DefaultCategories() {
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

}  // namespace halyard
