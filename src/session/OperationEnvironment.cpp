#include "session/OperationEnvironment.h"

#include <exception>
#include <utility>

#include "session/PublicAddressLookup.h"
#include "store/DeviceProfileStore.h"
#include "store/SettingsRegistry.h"

namespace halyard {

OperationEnvironment MakeOperationEnvironment(SessionLogs& logs, ResultsTable& results,
                                              ParameterTypes& types, DeviceProfileStore& profiles,
                                              const SettingsRegistry& registry,
                                              StoreWriteScheduler scheduleWrite) {
    auto keep = [&profiles, schedule = std::move(scheduleWrite)](const std::string& deviceName,
                                                                 const std::string& url) {
        auto write = [&profiles, deviceName, url] {
            try {
                profiles.saveReportedConnectionRequestUrl(deviceName, url);
            } catch (const std::exception&) {
                // Only a hint for later is lost; the run's results stand.
            }
        };
        if (schedule) {
            schedule(std::move(write));
        } else {
            write();
        }
    };
    return OperationEnvironment{logs,
                                results,
                                types,
                                [&profiles](const std::string& deviceName) {
                                    return profiles.readDeviceProfile(deviceName);
                                },
                                [&registry] { return PublicAddressUrlOrDefault(registry); },
                                std::move(keep)};
}

}  // namespace halyard
