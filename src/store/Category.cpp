/*
 * Holds the fixed default category list, built once on first call, and tests a category against it
 * by exact name and path, so a default pointed at another path counts as the operator's own.
 */
#include "store/Category.h"

#include <algorithm>

namespace halyard {

const std::vector<Category>& DefaultCategories() {
    // A function-local static is built once on first call and the returned reference stays valid
    // for the program's life; no path has a final ".", matching how paths are stored.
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

bool IsDefaultCategory(const Category& category) {
    const auto& defaults = DefaultCategories();
    return std::any_of(defaults.begin(), defaults.end(), [&](const Category& each) {
        // Both fields must match exactly, letter case included; {"Time",
        // "InternetGatewayDevice.Time."} is not a default because of its trailing dot.
        return each.name == category.name && each.path == category.path;
    });
}

}  // namespace halyard
