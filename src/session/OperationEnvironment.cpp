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
    // Only hints for later are lost when a write fails; the run's results stand.
    auto keeper = [&profiles, schedule = scheduleWrite](
                      void (DeviceProfileStore::*save)(const std::string&, const std::string&)) {
        return [&profiles, schedule, save](const std::string& deviceName, const std::string& text) {
            auto write = [&profiles, save, deviceName, text] {
                try {
                    (profiles.*save)(deviceName, text);
                } catch (const std::exception&) {
                }
            };
            if (schedule) {
                schedule(std::move(write));
            } else {
                write();
            }
        };
    };
    auto heard = [&profiles, schedule = scheduleWrite](const HeardDevice& device) {
        auto write = [&profiles, device] {
            try {
                HeardDeviceStore(profiles.registry()).record(device);
            } catch (const std::exception&) {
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
                                keeper(&DeviceProfileStore::saveReportedConnectionRequestUrl),
                                {},
                                keeper(&DeviceProfileStore::saveDataModelRoot),
                                keeper(&DeviceProfileStore::saveDeviceIdentity),
                                std::move(heard)};
}

}  // namespace halyard
