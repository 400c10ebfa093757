/*
 * Builds the simulator's starting data model from a fixed table of rows under
 * "InternetGatewayDevice." and can pad it with generated LAN hosts to reach a chosen size.
 * BuildDefaultModel adds the root object first and then every row in table order. DataModel
 * creates each missing intermediate object just before the first parameter below it, so the
 * resulting order follows the row order. The builder then declares the port-mapping table with its
 * per-instance defaults and makes sure two more objects exist. AddGeneratedHosts appends
 * parameters for hosts numbered from 4 upward and rewrites the host count.
 */
#include "sim/DefaultModel.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace halyard {

namespace {

// One row of the built-in model. Every field in the shown tables is a string literal or a bool, so
// kRows can be constexpr; text becomes std::string only when BuildDefaultModel copies it.
struct Row {
    const char* name;  // below "InternetGatewayDevice."
    // Stored as given: the builder does not check a row's value against its type.
    const char* value;
    const char* type;  // without "xsd:"
    // Becomes ModelEntry::writable. Notification starts at 0 and the access list starts empty for
    // every row.
    bool writable;
};

// clang-format off
constexpr Row kRows[] = {
    {"DeviceSummary", "InternetGatewayDevice:1.4[](Baseline:2, EthernetLAN:1, WiFiLAN:2, ADSLWAN:1, IPPing:1, Time:1)", "string", false},
    {"LANDeviceNumberOfEntries", "1", "unsignedInt", false},
    {"WANDeviceNumberOfEntries", "1", "unsignedInt", false},
    {"DeviceInfo.Manufacturer", "Corvane", "string", false},
    {"DeviceInfo.ManufacturerOUI", "00A0C5", "string", false},
    {"DeviceInfo.ModelName", "Corvane HG-2200", "string", false},
    {"DeviceInfo.Description", "ADSL2+ wireless home gateway (simulated)", "string", false},
    {"DeviceInfo.ProductClass", "HG2200", "string", false},
    {"DeviceInfo.SerialNumber", "CV22000001", "string", false},
    {"DeviceInfo.HardwareVersion", "HG2200-B1", "string", false},
    {"DeviceInfo.SoftwareVersion", "2.4.7", "string", false},
    {"DeviceInfo.ModemFirmwareVersion", "A2pB025k.d22h", "string", false},
    {"DeviceInfo.SpecVersion", "1.0", "string", false},
    {"DeviceInfo.ProvisioningCode", "", "string", true},
    {"DeviceInfo.UpTime", "86400", "unsignedInt", false},
    {"DeviceInfo.FirstUseDate", "2026-01-05T09:00:00Z", "dateTime", false},
    {"DeviceInfo.DeviceLog", "", "string", false},
    {"DeviceInfo.VendorConfigFileNumberOfEntries", "1", "unsignedInt", false},
    {"DeviceInfo.VendorConfigFile.1.Name", "config.cfg", "string", false},
    {"DeviceInfo.VendorConfigFile.1.Version", "2.4.7", "string", false},
    {"DeviceInfo.VendorConfigFile.1.Date", "2026-01-05T09:00:00Z", "dateTime", false},
    {"DeviceInfo.VendorConfigFile.1.Description", "Running configuration", "string", false},
    {"DeviceConfig.PersistentData", "", "string", true},
    {"DeviceConfig.ConfigFile", "", "string", true},
    {"ManagementServer.URL", "", "string", true},
    {"ManagementServer.Username", "cpe", "string", true},
    {"ManagementServer.Password", "", "string", true},
    {"ManagementServer.PeriodicInformEnable", "0", "boolean", true},
    {"ManagementServer.PeriodicInformInterval", "3600", "unsignedInt", true},
    {"ManagementServer.PeriodicInformTime", "0001-01-01T00:00:00Z", "dateTime", true},
    {"ManagementServer.ParameterKey", "", "string", false},
    {"ManagementServer.ConnectionRequestURL", "", "string", false},
    {"ManagementServer.ConnectionRequestUsername", "", "string", true},
    {"ManagementServer.ConnectionRequestPassword", "", "string", true},
    {"ManagementServer.UpgradesManaged", "0", "boolean", true},
    {"Time.Enable", "1", "boolean", true},
    {"Time.Status", "Synchronized", "string", false},
    {"Time.NTPServer1", "pool.ntp.org", "string", true},
    {"Time.NTPServer2", "", "string", true},
    {"Time.CurrentLocalTime", "2026-12-12T12:00:00Z", "dateTime", false},
    {"Time.LocalTimeZone", "+01:00", "string", true},
    {"Time.LocalTimeZoneName", "CET-1CEST,M3.5.0,M10.5.0/3", "string", true},
    {"Time.DaylightSavingsUsed", "1", "boolean", true},
    {"Services.VoiceServiceNumberOfEntries", "0", "unsignedInt", false},
    {"UserInterface.PasswordRequired", "1", "boolean", true},
    {"UserInterface.PasswordUserSelectable", "1", "boolean", true},
    {"UserInterface.UpgradeAvailable", "0", "boolean", true},
    {"UserInterface.WarrantyDate", "2028-01-05T00:00:00Z", "dateTime", true},
    {"UserInterface.ISPName", "Example ISP", "string", true},
    {"UserInterface.ISPHelpDesk", "+1 555 0100", "string", true},
    {"UserInterface.ISPHomePage", "http://www.example.net/", "string", true},
    {"Layer3Forwarding.DefaultConnectionService", "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1", "string", true},
    {"Layer3Forwarding.ForwardNumberOfEntries", "1", "unsignedInt", false},
    {"Layer3Forwarding.Forwarding.1.Enable", "1", "boolean", true},
    {"Layer3Forwarding.Forwarding.1.Status", "Enabled", "string", false},
    {"Layer3Forwarding.Forwarding.1.Type", "Default", "string", true},
    {"Layer3Forwarding.Forwarding.1.DestIPAddress", "0.0.0.0", "string", true},
    {"Layer3Forwarding.Forwarding.1.DestSubnetMask", "0.0.0.0", "string", true},
    {"Layer3Forwarding.Forwarding.1.GatewayIPAddress", "10.64.0.1", "string", true},
    {"Layer3Forwarding.Forwarding.1.Interface", "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1", "string", true},
    {"Layer2Bridging.MaxBridgeEntries", "4", "unsignedInt", false},
    {"Layer2Bridging.BridgeNumberOfEntries", "1", "unsignedInt", false},
    {"Layer2Bridging.Bridge.1.BridgeKey", "1", "unsignedInt", false},
    {"Layer2Bridging.Bridge.1.BridgeEnable", "1", "boolean", true},
    {"Layer2Bridging.Bridge.1.BridgeStatus", "Enabled", "string", false},
    {"Layer2Bridging.Bridge.1.BridgeName", "br0", "string", true},
    {"QueueManagement.Enable", "0", "boolean", true},
    {"QueueManagement.MaxQueues", "8", "unsignedInt", false},
    {"QueueManagement.DefaultQueue", "1", "unsignedInt", true},
    {"QueueManagement.QueueNumberOfEntries", "0", "unsignedInt", false},
    {"LANConfigSecurity.ConfigPassword", "", "string", true},
    {"IPPingDiagnostics.DiagnosticsState", "None", "string", true},
    {"IPPingDiagnostics.Interface", "", "string", true},
    {"IPPingDiagnostics.Host", "", "string", true},
    {"IPPingDiagnostics.NumberOfRepetitions", "4", "unsignedInt", true},
    {"IPPingDiagnostics.Timeout", "4000", "unsignedInt", true},
    {"IPPingDiagnostics.DataBlockSize", "32", "unsignedInt", true},
    {"IPPingDiagnostics.DSCP", "0", "unsignedInt", true},
    {"IPPingDiagnostics.SuccessCount", "0", "unsignedInt", false},
    {"IPPingDiagnostics.FailureCount", "0", "unsignedInt", false},
    {"IPPingDiagnostics.AverageResponseTime", "0", "unsignedInt", false},
    {"IPPingDiagnostics.MinimumResponseTime", "0", "unsignedInt", false},
    {"IPPingDiagnostics.MaximumResponseTime", "0", "unsignedInt", false},
    {"LANDevice.1.LANEthernetInterfaceNumberOfEntries", "1", "unsignedInt", false},
    {"LANDevice.1.LANWLANConfigurationNumberOfEntries", "1", "unsignedInt", false},
    {"LANDevice.1.LANHostConfigManagement.DHCPServerEnable", "1", "boolean", true},
    {"LANDevice.1.LANHostConfigManagement.MinAddress", "192.168.1.100", "string", true},
    {"LANDevice.1.LANHostConfigManagement.MaxAddress", "192.168.1.199", "string", true},
    {"LANDevice.1.LANHostConfigManagement.SubnetMask", "255.255.255.0", "string", true},
    {"LANDevice.1.LANHostConfigManagement.DNSServers", "192.168.1.1", "string", true},
    {"LANDevice.1.LANHostConfigManagement.IPRouters", "192.168.1.1", "string", true},
    {"LANDevice.1.LANHostConfigManagement.DHCPLeaseTime", "86400", "int", true},
    {"LANDevice.1.LANHostConfigManagement.IPInterfaceNumberOfEntries", "1", "unsignedInt", false},
    {"LANDevice.1.LANHostConfigManagement.IPInterface.1.Enable", "1", "boolean", true},
    {"LANDevice.1.LANHostConfigManagement.IPInterface.1.IPInterfaceIPAddress", "192.168.1.1", "string", true},
    {"LANDevice.1.LANHostConfigManagement.IPInterface.1.IPInterfaceSubnetMask", "255.255.255.0", "string", true},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.Enable", "1", "boolean", true},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.Status", "Up", "string", false},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.MACAddress", "00:A0:C5:12:34:56", "string", false},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.MaxBitRate", "Auto", "string", true},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.DuplexMode", "Auto", "string", true},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.Stats.BytesSent", "734003200", "unsignedInt", false},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.Stats.BytesReceived", "96468992", "unsignedInt", false},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.Stats.PacketsSent", "612480", "unsignedInt", false},
    {"LANDevice.1.LANEthernetInterfaceConfig.1.Stats.PacketsReceived", "301552", "unsignedInt", false},
    {"LANDevice.1.WLANConfiguration.1.Enable", "1", "boolean", true},
    {"LANDevice.1.WLANConfiguration.1.Status", "Up", "string", false},
    {"LANDevice.1.WLANConfiguration.1.BSSID", "00:A0:C5:12:34:57", "string", false},
    {"LANDevice.1.WLANConfiguration.1.MaxBitRate", "Auto", "string", true},
    {"LANDevice.1.WLANConfiguration.1.Channel", "6", "unsignedInt", true},
    {"LANDevice.1.WLANConfiguration.1.SSID", "Corvane-3456", "string", true},
    {"LANDevice.1.WLANConfiguration.1.BeaconType", "11i", "string", true},
    {"LANDevice.1.WLANConfiguration.1.Standard", "g", "string", false},
    {"LANDevice.1.WLANConfiguration.1.SSIDAdvertisementEnabled", "1", "boolean", true},
    {"LANDevice.1.WLANConfiguration.1.TotalBytesSent", "52428800", "unsignedInt", false},
    {"LANDevice.1.WLANConfiguration.1.TotalBytesReceived", "10485760", "unsignedInt", false},
    {"LANDevice.1.WLANConfiguration.1.TotalPacketsSent", "40960", "unsignedInt", false},
    {"LANDevice.1.WLANConfiguration.1.TotalPacketsReceived", "20480", "unsignedInt", false},
    {"LANDevice.1.WLANConfiguration.1.TotalAssociations", "1", "unsignedInt", false},
    {"LANDevice.1.WLANConfiguration.1.AssociatedDevice.1.AssociatedDeviceMACAddress", "3C:22:FB:10:20:30", "string", false},
    {"LANDevice.1.WLANConfiguration.1.AssociatedDevice.1.AssociatedDeviceIPAddress", "192.168.1.102", "string", false},
    {"LANDevice.1.WLANConfiguration.1.AssociatedDevice.1.AssociatedDeviceAuthenticationState", "1", "boolean", false},
    {"LANDevice.1.WLANConfiguration.1.PreSharedKey.1.PreSharedKey", "", "string", true},
    {"LANDevice.1.WLANConfiguration.1.PreSharedKey.1.KeyPassphrase", "", "string", true},
    {"LANDevice.1.Hosts.HostNumberOfEntries", "3", "unsignedInt", false},
    {"LANDevice.1.Hosts.Host.1.IPAddress", "192.168.1.100", "string", false},
    {"LANDevice.1.Hosts.Host.1.AddressSource", "DHCP", "string", false},
    {"LANDevice.1.Hosts.Host.1.LeaseTimeRemaining", "80000", "int", false},
    {"LANDevice.1.Hosts.Host.1.MACAddress", "F0:DE:F1:01:02:03", "string", false},
    {"LANDevice.1.Hosts.Host.1.HostName", "laptop", "string", false},
    {"LANDevice.1.Hosts.Host.1.InterfaceType", "Ethernet", "string", false},
    {"LANDevice.1.Hosts.Host.1.Active", "1", "boolean", false},
    {"LANDevice.1.Hosts.Host.2.IPAddress", "192.168.1.101", "string", false},
    {"LANDevice.1.Hosts.Host.2.AddressSource", "DHCP", "string", false},
    {"LANDevice.1.Hosts.Host.2.LeaseTimeRemaining", "70000", "int", false},
    {"LANDevice.1.Hosts.Host.2.MACAddress", "B8:27:EB:04:05:06", "string", false},
    {"LANDevice.1.Hosts.Host.2.HostName", "printer", "string", false},
    {"LANDevice.1.Hosts.Host.2.InterfaceType", "Ethernet", "string", false},
    {"LANDevice.1.Hosts.Host.2.Active", "1", "boolean", false},
    {"LANDevice.1.Hosts.Host.3.IPAddress", "192.168.1.102", "string", false},
    {"LANDevice.1.Hosts.Host.3.AddressSource", "DHCP", "string", false},
    {"LANDevice.1.Hosts.Host.3.LeaseTimeRemaining", "60000", "int", false},
    {"LANDevice.1.Hosts.Host.3.MACAddress", "3C:22:FB:10:20:30", "string", false},
    {"LANDevice.1.Hosts.Host.3.HostName", "phone", "string", false},
    {"LANDevice.1.Hosts.Host.3.InterfaceType", "802.11", "string", false},
    {"LANDevice.1.Hosts.Host.3.Active", "0", "boolean", false},
    {"WANDevice.1.WANConnectionNumberOfEntries", "1", "unsignedInt", false},
    {"WANDevice.1.WANCommonInterfaceConfig.EnabledForInternet", "1", "boolean", true},
    {"WANDevice.1.WANCommonInterfaceConfig.WANAccessType", "DSL", "string", false},
    {"WANDevice.1.WANCommonInterfaceConfig.Layer1UpstreamMaxBitRate", "1024000", "unsignedInt", false},
    {"WANDevice.1.WANCommonInterfaceConfig.Layer1DownstreamMaxBitRate", "24576000", "unsignedInt", false},
    {"WANDevice.1.WANCommonInterfaceConfig.PhysicalLinkStatus", "Up", "string", false},
    {"WANDevice.1.WANCommonInterfaceConfig.WANAccessProvider", "Example ISP", "string", false},
    {"WANDevice.1.WANCommonInterfaceConfig.TotalBytesSent", "104857600", "unsignedInt", false},
    {"WANDevice.1.WANCommonInterfaceConfig.TotalBytesReceived", "1073741824", "unsignedInt", false},
    {"WANDevice.1.WANCommonInterfaceConfig.TotalPacketsSent", "209715", "unsignedInt", false},
    {"WANDevice.1.WANCommonInterfaceConfig.TotalPacketsReceived", "838860", "unsignedInt", false},
    {"WANDevice.1.WANCommonInterfaceConfig.MaximumActiveConnections", "8", "unsignedInt", false},
    {"WANDevice.1.WANCommonInterfaceConfig.NumberOfActiveConnections", "1", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Enable", "1", "boolean", true},
    {"WANDevice.1.WANDSLInterfaceConfig.Status", "Up", "string", false},
    {"WANDevice.1.WANDSLInterfaceConfig.ModulationType", "ADSL_2plus", "string", false},
    {"WANDevice.1.WANDSLInterfaceConfig.LineEncoding", "DMT", "string", false},
    {"WANDevice.1.WANDSLInterfaceConfig.DataPath", "Interleaved", "string", false},
    {"WANDevice.1.WANDSLInterfaceConfig.UpstreamCurrRate", "1019", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.DownstreamCurrRate", "18432", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.UpstreamMaxRate", "1180", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.DownstreamMaxRate", "21560", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.UpstreamNoiseMargin", "90", "int", false},
    {"WANDevice.1.WANDSLInterfaceConfig.DownstreamNoiseMargin", "62", "int", false},
    {"WANDevice.1.WANDSLInterfaceConfig.UpstreamAttenuation", "120", "int", false},
    {"WANDevice.1.WANDSLInterfaceConfig.DownstreamAttenuation", "235", "int", false},
    {"WANDevice.1.WANDSLInterfaceConfig.UpstreamPower", "124", "int", false},
    {"WANDevice.1.WANDSLInterfaceConfig.DownstreamPower", "183", "int", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.ReceiveBlocks", "91827364", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.TransmitBlocks", "12837465", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.CellDelin", "0", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.LinkRetrain", "2", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.InitErrors", "0", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.InitTimeouts", "0", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.LossOfFraming", "0", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.ErroredSecs", "14", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.SeverelyErroredSecs", "1", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.FECErrors", "3021", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.HECErrors", "7", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Total.CRCErrors", "12", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Showtime.ReceiveBlocks", "9182736", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Showtime.TransmitBlocks", "1283746", "unsignedInt", false},
    {"WANDevice.1.WANDSLInterfaceConfig.Stats.Showtime.CRCErrors", "1", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANDSLLinkConfig.Enable", "1", "boolean", true},
    {"WANDevice.1.WANConnectionDevice.1.WANDSLLinkConfig.LinkStatus", "Up", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANDSLLinkConfig.LinkType", "PPPoA", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANDSLLinkConfig.DestinationAddress", "PVC: 8/35", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnectionNumberOfEntries", "1", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Enable", "1", "boolean", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.ConnectionStatus", "Connected", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.ConnectionType", "IP_Routed", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Name", "Internet", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Uptime", "86000", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.LastConnectionError", "ERROR_NONE", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.NATEnabled", "1", "boolean", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Username", "user@example.net", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Password", "", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.ExternalIPAddress", "203.0.113.45", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.RemoteIPAddress", "10.64.0.1", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.DNSServers", "198.51.100.1,198.51.100.2", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.MACAddress", "00:A0:C5:12:34:58", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.ConnectionTrigger", "AlwaysOn", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Stats.EthernetBytesSent", "104857600", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Stats.EthernetBytesReceived", "1073741824", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Stats.EthernetPacketsSent", "209715", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANPPPConnection.1.Stats.EthernetPacketsReceived", "838860", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnectionNumberOfEntries", "1", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.Enable", "1", "boolean", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.ConnectionStatus", "Connected", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.PossibleConnectionTypes", "IP_Routed,IP_Bridged", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.ConnectionType", "IP_Routed", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.Name", "wan_ip", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.Uptime", "86200", "unsignedInt", false},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.LastConnectionError", "ERROR_NONE", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.RSIPAvailable", "0", "boolean", false},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.NATEnabled", "1", "boolean", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.AddressingType", "DHCP", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.ExternalIPAddress", "198.51.100.23", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.SubnetMask", "255.255.255.0", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.DefaultGateway", "198.51.100.1", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.DNSEnabled", "1", "boolean", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.DNSOverrideAllowed", "0", "boolean", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.DNSServers", "198.51.100.53", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.MaxMTUSize", "1500", "unsignedInt", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.MACAddress", "00:A0:C5:22:00:01", "string", false},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.ConnectionTrigger", "AlwaysOn", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.RouteProtocolRx", "Off", "string", true},
    {"WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.PortMappingNumberOfEntries", "0", "unsignedInt", false},
    {"TraceRouteDiagnostics.DiagnosticsState", "None", "string", true},
    {"TraceRouteDiagnostics.Interface", "", "string", true},
    {"TraceRouteDiagnostics.Host", "", "string", true},
    {"TraceRouteDiagnostics.NumberOfTries", "3", "unsignedInt", true},
    {"TraceRouteDiagnostics.Timeout", "5000", "unsignedInt", true},
    {"TraceRouteDiagnostics.DataBlockSize", "38", "unsignedInt", true},
    {"TraceRouteDiagnostics.DSCP", "0", "unsignedInt", true},
    {"TraceRouteDiagnostics.MaxHopCount", "30", "unsignedInt", true},
    {"TraceRouteDiagnostics.ResponseTime", "0", "unsignedInt", false},
    {"TraceRouteDiagnostics.RouteHopsNumberOfEntries", "0", "unsignedInt", false},
};

// The parameters a new port mapping starts with.
constexpr Row kPortMappingDefaults[] = {
    {"PortMappingEnabled", "0", "boolean", true},
    {"PortMappingLeaseDuration", "0", "unsignedInt", true},
    {"RemoteHost", "", "string", true},
    {"ExternalPort", "0", "unsignedInt", true},
    {"InternalPort", "0", "unsignedInt", true},
    {"PortMappingProtocol", "TCP", "string", true},
    {"InternalClient", "", "string", true},
    {"PortMappingDescription", "", "string", true},
};
// clang-format on

constexpr std::array<const char*, 5> kHostFields = {"IPAddress", "MACAddress", "HostName", "Active",
                                                    "AddressSource"};

// The value of field number field (an index into kHostFields) for generated host number host: 0
// IPAddress, 1 MACAddress, 2 HostName, 3 Active, anything else AddressSource. The address and MAC
// spread the host number over three bytes, high byte first, so distinct hosts below 16,777,216 get
// distinct values.
std::string GeneratedHostValue(std::size_t host, std::size_t field) {
    char text[64];
    switch (field) {
        case 0:
            std::snprintf(text, sizeof text, "10.%zu.%zu.%zu", (host >> 16) & 255,
                          (host >> 8) & 255, host & 255);
            // The char buffer converts to the returned std::string here, before it goes out of
            // scope.
            return text;
        case 1:
            // The same three bytes appear as two-digit uppercase hex after the fixed 02:00:00
            // start, so host 300 (0x12C) gives "02:00:00:00:01:2C". %zX matches the size_t
            // arguments.
            std::snprintf(text, sizeof text, "02:00:00:%02zX:%02zX:%02zX", (host >> 16) & 255,
                          (host >> 8) & 255, host & 255);
            return text;
        case 2:
            // Host 4 becomes "host-4" and host 1000 "host-1000"; to_string has no width limit,
            // unlike the fixed buffer.
            return "host-" + std::to_string(host);
        case 3:
            // Every third host number reads as inactive: hosts 6, 9 and 12 get "0", while hosts 4,
            // 5 and 7 get "1".
            return host % 3 == 0 ? "0" : "1";
        default:
            // Reached for field 4, AddressSource, and for any larger index.
            return "DHCP";
    }
}

}  // namespace

// Each call builds a fresh model of its own and returns it.
DataModel BuildDefaultModel() {
    DataModel model;
    const std::string root = "InternetGatewayDevice.";
    // The root goes in first and explicitly, so it is entry 0 and RootObjectOf reports it. It
    // takes the default writable false.
    model.addObject(root);
    // Rows are added in table order. For a row like "DeviceInfo.Manufacturer", addParameter first
    // creates "InternetGatewayDevice.DeviceInfo." through ensureAncestors, so each object lands
    // just before its first row. Later rows under an existing object are appended at the end, so
    // an object's rows stay together only while the table lists them together.
    for (const Row& row : kRows) {
        // The type gains the "xsd:" prefix here, so "unsignedInt" is stored as "xsd:unsignedInt".
        // A name repeated in kRows would overwrite the earlier row's value, type and writability
        // in place rather than add a second entry.
        model.addParameter(root + row.name, row.value, std::string("xsd:") + row.type,
                           row.writable);
    }
    // The "Services." object already exists from the VoiceServiceNumberOfEntries row, so this call
    // finds it and only sets its writable flag to the default false.
    model.addObject(root + "Services.");
    // Defaults for each new port mapping, named relative to the instance. The first addInstance
    // turns "PortMappingEnabled" into "...PortMapping.1.PortMappingEnabled".
    std::vector<ModelEntry> portMapping;
    for (const Row& row : kPortMappingDefaults) {
        // Built field by field in ModelEntry order: name, object false, writable, value, type with
        // "xsd:" added, notification 0, and an empty access list.
        portMapping.push_back(ModelEntry{
            row.name, false, row.writable, row.value, std::string("xsd:") + row.type, 0, {}});
    }
    // addTable creates the writable "PortMapping." object after every row, so it sits near the end
    // of the entry list. It then registers the template with instance numbering from 1. It also
    // sets the existing "PortMappingNumberOfEntries" row to "0", the number of instances it finds.
    // Later instances are inserted right after this object.
    model.addTable(root + "WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.PortMapping.",
                   std::move(portMapping));
    // An object with no rows below it, appended last after the port-mapping object. It is not
    // registered with addTable, so isInstance is false below it and addInstance on it throws
    // std::out_of_range from tables_.at.
    model.addObject(root + "TraceRouteDiagnostics.RouteHops.");
    return model;
}

// Appends count generated parameters, five per host, as hosts 4, 5, 6 and so on after the three
// hosts kRows lists, then sets HostNumberOfEntries to the last host number. All are added
// read-only. A second call rewrites the same names from host 4 again, because the numbering does
// not look at what already exists.
void AddGeneratedHosts(DataModel& model, std::size_t count) {
    // Host objects such as "...Host.4." are created by addParameter's ancestor step. "Hosts.Host."
    // is not registered with addTable, so they are plain objects, not table instances.
    const std::string prefix = "InternetGatewayDevice.LANDevice.1.Hosts.Host.";
    // Starts at the last listed host, so with count 0 the count parameter is rewritten as "3".
    std::size_t lastHost = 3;
    // Reserves one entry per parameter plus one per host object: count / 5 full hosts and one more
    // for a partial host. With count 12: 12 + 2 + 1 = 15, covering 12 parameters and host objects
    // 4, 5 and 6.
    model.reserveMore(count + count / kHostFields.size() + 1);  // parameters and host objects
    for (std::size_t i = 0; i < count; ++i) {
        // Five consecutive indices share a host: i 0 to 4 fill host 4 and i 5 to 9 fill host 5, so
        // i = 7 is host 5, field 2 (HostName).
        std::size_t host = 4 + i / kHostFields.size();
        std::size_t field = i % kHostFields.size();
        // Only field 3, Active, holds "0" or "1" and is typed boolean; the address, MAC, name and
        // source are strings.
        std::string type = field == 3 ? "xsd:boolean" : "xsd:string";
        model.addParameter(prefix + std::to_string(host) + "." + kHostFields[field],
                           GeneratedHostValue(host, field), type, false);
        // After the loop this holds the highest host number reached. The last host may hold fewer
        // than five fields when count is not a multiple of five.
        lastHost = host;
    }
    // The row already exists, so addParameter replaces its value in place. With count 12 the loop
    // ends at host 6, so this writes "6": 3 listed hosts plus 3 generated.
    model.addParameter("InternetGatewayDevice.LANDevice.1.Hosts.HostNumberOfEntries",
                       std::to_string(lastHost), "xsd:unsignedInt", false);
}

}  // namespace halyard
