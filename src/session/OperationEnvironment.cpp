/*
 * Builds the OperationEnvironment a run gets from the device profile store and the settings
 * registry. Reads such as the profile and the public address URL call the store directly. Each
 * value the run hands back for keeping becomes a closure given to scheduleWrite, or run at once
 * when none is given. profiles and registry are captured by reference, so they must outlive the
 * environment and every write still queued; acsPortBound and acsCertificate stay empty.
 */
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
                                              StoreWriteScheduler scheduleWrite,
                                              std::function<void(const std::string&)> tellUnsaved) {
    // Only hints for later are lost when a write fails; the run's results
    // stand, and the operator is told what was not kept.
    auto keeper = [&profiles, schedule = scheduleWrite, tell = std::move(tellUnsaved)](
                      void (DeviceProfileStore::*save)(const std::string&, const std::string&),
                      std::string what) {
        // One callback per store setter. A failed save turns into "Warning: <what> could not be
        // saved: <reason>" through tellUnsaved, and the run goes on.
        return [&profiles, schedule, tell, save, what](const std::string& deviceName,
                                                       const std::string& text) {
            // Device name and text are copied into the write, so it still holds them when it is
            // run later by the scheduler.
            auto write = [&profiles, tell, save, what, deviceName, text] {
                try {
                    (profiles.*save)(deviceName, text);
                } catch (const std::exception& error) {
                    // Without tellUnsaved, the failure is dropped without a word.
                    if (tell) tell("Warning: " + what + " could not be saved: " + error.what());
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
                // Heard devices are recorded through a HeardDeviceStore over the profile store's
                // registry; any exception is swallowed, with no warning.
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
    // Positional aggregate: entries must follow the struct's field order, with {} filling the
    // acsPortBound slot between the URL keeper and the root keeper.
    return OperationEnvironment{
        logs,
        results,
        types,
        [&profiles](const std::string& deviceName) {
            return profiles.readDeviceProfile(deviceName);
        },
        [&registry] { return PublicAddressUrlOrDefault(registry); },
        keeper(&DeviceProfileStore::saveReportedConnectionRequestUrl,
               "The connection request URL the device reported"),
        {},
        keeper(&DeviceProfileStore::saveDataModelRoot, "The data model root the device showed"),
        keeper(&DeviceProfileStore::saveDeviceIdentity, "The identity of the device served"),
        std::move(heard)};
}

}  // namespace halyard
