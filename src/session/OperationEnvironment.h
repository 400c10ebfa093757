#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "session/TlsCertificate.h"
#include "store/DeviceProfile.h"
#include "store/HeardDeviceStore.h"

namespace halyard {

class SessionLogs;
class ResultsTable;
class ParameterTypes;
class DeviceProfileStore;
class SettingsRegistry;

// What a run needs from the application: the logs, the results list, the
// parameter types, and the device settings by name.
struct OperationEnvironment {
    SessionLogs& logs;
    ResultsTable& results;
    ParameterTypes& types;
    // The stored settings of a device; ten empty texts for a missing device.
    std::function<DeviceProfile(const std::string& deviceName)> readProfile;
    // The what-is-my-address service, used when the device has no address.
    // Both are called on the thread that starts the run.
    std::function<std::string()> publicAddressUrl;
    // Given the connection request URL the device reported, on the run's
    // worker thread, when it reported one; may be left empty.
    std::function<void(const std::string& deviceName, const std::string& url)> keepReportedUrl = {};
    // Given the port the ACS listens on, on the thread that starts the run,
    // before anything is sent to the device; may be left empty.
    std::function<void(std::uint16_t port)> acsPortBound = {};
    // Given the data model root ("Device.", ...) the device's Inform showed,
    // on the run's worker thread, when it showed one; may be left empty.
    std::function<void(const std::string& deviceName, const std::string& root)> keepDataModelRoot =
        {};
    // Given the identity of the device a run served first, on the run's worker
    // thread, when the device had none pinned; may be left empty.
    std::function<void(const std::string& deviceName, const std::string& identity)>
        keepDeviceIdentity = {};
    // Given every device that informed, served or not, on the run's worker
    // thread; may be left empty.
    std::function<void(const HeardDevice& device)> keepHeardDevice = {};
    // The certificate and key an HTTPS device is served with, on the thread
    // that starts the run; nullopt with *error (a sentence) when there are
    // none that can serve. Left empty, HTTPS runs use the stored pair,
    // made on first use.
    std::function<std::optional<TlsCredentials>(std::string* error)> acsCertificate = {};
};

// Carries out a write to the settings store: at once, or on the thread that
// owns the store.
using StoreWriteScheduler = std::function<void(std::function<void()> write)>;

// The environment the programs give a run: settings from the store, the
// what-is-my-address service named in the registry, and the reported
// connection request URL and data model root kept for the device. Each write is handed to
// `scheduleWrite` (made at once without one); a failed write loses only that
// hint, never the run's results.
OperationEnvironment MakeOperationEnvironment(
    SessionLogs& logs, ResultsTable& results, ParameterTypes& types, DeviceProfileStore& profiles,
    const SettingsRegistry& registry, StoreWriteScheduler scheduleWrite = {},
    std::function<void(const std::string&)> tellUnsaved = {});

}  // namespace halyard
