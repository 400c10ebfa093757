/*
 * Serves three commands over the record of devices that have informed. list prints that record as
 * an aligned table, csv or json, all built from one shared column list. listen runs a hear-only
 * session whose observer prints each device as it informs, until the run ends, the duration passes
 * or an interrupt comes. addHeard turns one recorded device into a stored device profile. Each
 * method opens the device store at the settings path itself and returns an exit code; whenever a
 * method checks its output stream after flushing, a failed stream gives kExitOutput.
 */
#include "cli/HeardCommands.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "cli/CliContext.h"
#include "cli/DeviceStore.h"
#include "cli/ExitCodes.h"
#include "cli/JsonText.h"
#include "cli/TerminalText.h"
#include "cli/TimeText.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/SecretMask.h"
#include "results/ResultsTable.h"
#include "session/OperationEnvironment.h"
#include "session/OperationRun.h"
#include "session/SessionLogs.h"
#include "store/ConnectionRequestUrl.h"
#include "store/DeviceNames.h"
#include "store/HeardDeviceStore.h"
#include "util/DelimitedText.h"

namespace halyard::cli {

namespace {

// Used by addHeard when the heard device recorded no ACS port.
constexpr const char* kDefaultAcsPort = "8080";

std::string LocalTime(std::int64_t seconds) { return TimeText(seconds, false); }
std::string UtcTime(std::int64_t seconds) { return TimeText(seconds, true); }

// One output column: heading names it in the table and the csv header row, key names it in json,
// and value renders it from a device as text.
struct Column {
    const char* heading;  // table and csv
    const char* key;      // json
    std::string (*value)(const HeardDevice&);
};

// Every column, in the order csv and json give them; the table shows the first few.
const std::vector<Column>& Columns() {
    // Built once, on first use. Order matters: the table takes only the first kTableColumns
    // entries, while csv and json take all sixteen in this order. The connection request URL goes
    // through MaskUrlPassword here, so every format shows it masked.
    static const std::vector<Column> columns{
        {"Identity", "identity", [](const HeardDevice& d) { return d.identity; }},
        {"Manufacturer", "manufacturer", [](const HeardDevice& d) { return d.manufacturer; }},
        {"Address", "address", [](const HeardDevice& d) { return d.address; }},
        {"Last seen", "lastSeen", [](const HeardDevice& d) { return LocalTime(d.lastSeen); }},
        {"Pinned by", "pinnedBy", [](const HeardDevice& d) { return d.pinnedBy; }},
        {"Software", "softwareVersion", [](const HeardDevice& d) { return d.softwareVersion; }},
        {"OUI", "oui", [](const HeardDevice& d) { return d.oui; }},
        {"Product class", "productClass", [](const HeardDevice& d) { return d.productClass; }},
        {"Serial number", "serialNumber", [](const HeardDevice& d) { return d.serialNumber; }},
        {"Hardware", "hardwareVersion", [](const HeardDevice& d) { return d.hardwareVersion; }},
        {"Connection request URL", "connectionRequestUrl",
         [](const HeardDevice& d) { return MaskUrlPassword(d.connectionRequestUrl); }},
        {"Data model", "dataModelRoot", [](const HeardDevice& d) { return d.dataModelRoot; }},
        {"Events", "events", [](const HeardDevice& d) { return d.events; }},
        {"First seen", "firstSeen", [](const HeardDevice& d) { return LocalTime(d.firstSeen); }},
        {"ACS port", "acsPort", [](const HeardDevice& d) { return d.acsPort; }},
        {"ACS path", "acsPath", [](const HeardDevice& d) { return d.acsPath; }},
    };
    return columns;
}
// The table shows Identity through Software; the other ten columns appear only in csv and json.
constexpr std::size_t kTableColumns = 6;

// Every column becomes a string member, empty ones included. The two time columns are rendered
// again as UTC instead of the column's local time, so the same device shows different time text in
// the table and in json.
std::string JsonObject(const HeardDevice& device) {
    std::string out = "{";
    bool first = true;
    for (const Column& column : Columns()) {
        if (!first) out += ",";
        first = false;
        AppendJsonString(out, column.key);
        out += ":";
        // Times in JSON are for programs: UTC, ISO 8601.
        const std::string_view key = column.key;
        if (key == "lastSeen") {
            AppendJsonString(out, UtcTime(device.lastSeen));
        } else if (key == "firstSeen") {
            AppendJsonString(out, UtcTime(device.firstSeen));
        } else {
            AppendJsonString(out, column.value(device));
        }
    }
    return out + "}";
}

// Builds a header row plus one row per device, then pads each cell to the widest display width in
// its column plus two spaces. Cells go through Printable only for a terminal, so a pipe receives
// the raw bytes.
void WriteTable(std::ostream& out, const std::vector<HeardDevice>& devices, bool terminal) {
    std::vector<std::vector<std::string>> cells;
    std::vector<std::size_t> widths(kTableColumns, 0);
    std::vector<std::string> headings;
    for (std::size_t i = 0; i < kTableColumns; ++i) headings.push_back(Columns()[i].heading);
    cells.push_back(headings);
    for (const HeardDevice& device : devices) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < kTableColumns; ++i) {
            row.push_back(terminal ? Printable(Columns()[i].value(device))
                                   : Columns()[i].value(device));
        }
        cells.push_back(std::move(row));
    }
    for (const auto& row : cells) {
        for (std::size_t i = 0; i < kTableColumns; ++i) {
            // Widths are measured on the text as it will be written, so on a terminal escaped
            // control characters count at their shown width.
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        }
    }
    for (const auto& row : cells) {
        std::string line;
        for (std::size_t i = 0; i < kTableColumns; ++i) {
            line += row[i];
            // The last column is never padded; in the other columns, a column 10 wide followed by
            // a 3-wide cell gets 9 spaces.
            if (i + 1 < kTableColumns)
                line += std::string(widths[i] - DisplayWidth(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    }
}

// Prints each device as it informs; the run's own messages go to standard error.
class ListenObserver final : public SessionObserver {
  public:
    // json selects one object per line instead of the readable line; terminal decides whether that
    // readable line goes through Printable.
    ListenObserver(std::ostream& out, std::ostream& err, bool json, bool terminal)
        : out_(out), err_(err), json_(json), terminal_(terminal) {}

    // The status line and wait dialog do nothing, and a credentials request is always answered
    // with nullopt.
    void setStatusLine(const std::string&) override {}
    void closeWaitDialog() override {}
    // Written under the same lock as device lines, so only one write happens at a time.
    void showMessage(const std::string& text) override {
        std::lock_guard lock(mutex_);
        err_ << Printable(text) << std::endl;
    }
    std::optional<Credentials> askCredentials(const std::string&) override { return std::nullopt; }
    // Counts the device before writing, in either format. The readable line is the local time, two
    // spaces, then the identity or a placeholder when it is empty, then the manufacturer in
    // parentheses, the address, and the events; the manufacturer and events parts are dropped when
    // empty.
    void deviceHeard(const HeardDevice& device) override {
        std::lock_guard lock(mutex_);
        ++heard_;
        if (json_) {
            // std::endl flushes after each device, so a reader at the other end of a pipe sees it
            // as it arrives.
            out_ << JsonObject(device) << std::endl;
            return;
        }
        std::string line =
            LocalTime(device.lastSeen) + "  " +
            (device.identity.empty() ? std::string("(no serial number)") : device.identity);
        if (!device.manufacturer.empty()) line += " (" + device.manufacturer + ")";
        line += " from " + device.address;
        if (!device.events.empty()) line += ", events " + device.events;
        out_ << (terminal_ ? Printable(line) : line) << std::endl;
    }
    // listen reads this after the run has stopped, for the closing count.
    std::size_t heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }

  private:
    std::ostream& out_;
    std::ostream& err_;
    bool json_;
    bool terminal_;
    // Mutable so the const heard() can lock it; it guards heard_ and every write to both streams.
    mutable std::mutex mutex_;
    std::size_t heard_ = 0;
};

}  // namespace

// Reads the heard record from the registry and prints it: "json" and "csv" select those formats,
// and any other value gives the table. With no devices, json prints "[]", csv prints only the
// header row, and the table prints nothing on out but a hint on err.
int HeardCommands::list(const std::string& format) {
    DeviceStore store(context_.settingsPath);
    const std::vector<HeardDevice> devices = HeardDeviceStore(store.registry()).list();
    if (format == "json") {
        std::string out = "[";
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // Each object sits on its own line indented by two spaces, so two devices give "[", "
            // {...},", "  {...}", "]" on four lines.
            out += (i == 0 ? "\n  " : ",\n  ") + JsonObject(devices[i]);
        }
        out += devices.empty() ? "]\n" : "\n]\n";
        context_.out << out;
    } else if (format == "csv") {
        std::string out;
        for (std::size_t i = 0; i < Columns().size(); ++i) {
            if (i > 0) out += ',';
            AppendDelimitedField(out, Columns()[i].heading, ',');
        }
        // Every csv row ends in CR LF, the header row included.
        out += "\r\n";
        for (const HeardDevice& device : devices) {
            for (std::size_t i = 0; i < Columns().size(); ++i) {
                if (i > 0) out += ',';
                AppendDelimitedField(out, Columns()[i].value(device), ',');
            }
            out += "\r\n";
        }
        context_.out << out;
    } else {
        if (devices.empty()) {
            context_.err << "No device has been heard yet: \"halyard-cli listen\" records every "
                            "device that informs."
                         << std::endl;
        } else {
            WriteTable(context_.out, devices, context_.stdoutIsTerminal);
        }
    }
    context_.out.flush();
    // The stream's state after the flush decides between success and an output error.
    return context_.out ? kExitSuccess : kExitOutput;
}

// The environment's profile lookup always returns one profile carrying only the requested ACS port
// and path, whatever device name is asked for. listen then starts a hear-only run and polls it
// until it finishes, the duration passes or an interrupt arrives.
int HeardCommands::listen(const ListenOptions& options) {
    DeviceStore store(context_.settingsPath);
    SessionLogs logs(context_.logFolder);
    ResultsTable results;
    ParameterTypes types;
    OperationEnvironment environment =
        MakeOperationEnvironment(logs, results, types, store.profiles(), store.registry());
    DeviceProfile profile;
    profile.ACSPort = options.acsPort;
    profile.ACSPath = options.acsPath;
    environment.readProfile = [profile](const std::string&) { return profile; };
    // Nothing here acts on a device: nothing is pinned or noted for a stored one.
    environment.keepReportedUrl = {};
    environment.keepDataModelRoot = {};
    environment.keepDeviceIdentity = {};
    OperationRun run(
        std::move(environment),
        {.loopbackOnly = options.loopbackOnly || context_.loopbackOnly, .hearOnly = true});
    auto observer = std::make_shared<ListenObserver>(context_.out, context_.err, options.json,
                                                     context_.stdoutIsTerminal);
    // The claim stays in scope until listen returns, covering the wait loop and the stop.
    const auto claim = context_.interrupt.claim();
    run.start(OperationRequest{}, {}, observer);
    if (!run.logsNote().empty()) context_.err << run.logsNote() << std::endl;
    // The banner needs a nonzero bound port and is written only when stderr is a terminal.
    if (run.boundPort() != 0 && context_.stderrIsTerminal) {
        context_.err << "Listening on port " << run.boundPort()
                     << "; every device that informs is answered and recorded (Ctrl-C ends)."
                     << std::endl;
    }
    using Clock = std::chrono::steady_clock;
    // Used only when durationSeconds is above 0; at 0 the loop waits for the run to end or an
    // interrupt.
    const auto deadline = Clock::now() + std::chrono::seconds(options.durationSeconds);
    while (!run.finished()) {
        // Waits in slices of at most 200 ms, so run.finished() is checked again at least that
        // often.
        auto slice = std::chrono::milliseconds(200);
        if (options.durationSeconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= std::chrono::milliseconds::zero()) break;
            // The extra millisecond lets the last wait pass the deadline. With 150 ms left the
            // slice is 151 ms, and the next pass finds no time left and breaks.
            slice = std::min(slice, left + std::chrono::milliseconds(1));
        }
        // A true return while the run is still going is taken as the interrupt. A true return
        // because the run has finished ends the loop through its condition instead.
        if (context_.interrupt.waitFor(slice, [&] { return run.finished(); }) && !run.finished()) {
            break;  // Ctrl-C
        }
    }
    // stop, then wait, so result() is read only after the run has ended.
    run.stop();
    run.wait();
    const RunResult result = run.result();
    // Only a failed listen or a failed connection is an error here; any other outcome, an early
    // stop included, goes on towards a success exit.
    if (result.outcome == RunOutcome::ListenFailed ||
        result.outcome == RunOutcome::ConnectionFailed) {
        context_.err << result.message << std::endl;
        return kExitConnection;
    }
    // The count goes to stderr, and only on a terminal, so stdout carries just the device lines.
    if (context_.stderrIsTerminal) {
        const std::size_t heard = observer->heard();
        context_.err << heard << (heard == 1 ? " Inform" : " Informs") << " heard." << std::endl;
    }
    context_.out.flush();
    return context_.out ? kExitSuccess : kExitOutput;
}

// The checks run in order: valid name, heard identity, unused name. Each failure returns
// kExitUsage before anything is written. The new profile copies the heard device's ACS port (the
// default when none was recorded), ACS path, identity, reported URL and data model root.
int HeardCommands::addHeard(const std::string& identity, const std::string& name) {
    // An empty problem text means the name is acceptable.
    if (!DeviceNameProblem(name, {}).empty()) {
        context_.err << "Error: Invalid device name." << std::endl;
        return kExitUsage;
    }
    DeviceStore store(context_.settingsPath);
    const std::optional<HeardDevice> heard = HeardDeviceStore(store.registry()).find(identity);
    if (!heard) {
        context_.err << "Error: No device with the identity \"" << Printable(identity)
                     << "\" has been heard (\"halyard-cli heard\" lists them)." << std::endl;
        return kExitUsage;
    }
    // A name already in the store is refused rather than overwritten.
    if (const auto existing = store.find(name)) {
        context_.err << "Error: A device named \"" << Printable(*existing) << "\" exists already."
                     << std::endl;
        return kExitUsage;
    }
    DeviceProfile profile;
    profile.ACSPort = heard->acsPort.empty() ? kDefaultAcsPort : heard->acsPort;
    profile.ACSPath = heard->acsPath;
    profile.DeviceIdentity = heard->identity;
    profile.ReportedConnectionRequestURL = heard->connectionRequestUrl;
    profile.DataModelRoot = heard->dataModelRoot;
    // A URL that cannot be split leaves the CPE address, port and path unset; the profile is saved
    // anyway, followed by a hint.
    const auto cpe = SplitConnectionRequestUrl(heard->connectionRequestUrl);
    if (cpe) {
        profile.CPEAddress = cpe->address;
        profile.CPEPort = cpe->port;
        profile.CPEPath = cpe->path;
    }
    // The no-op updater leaves the profile exactly as built above.
    store.profiles().updateDeviceProfile(name, profile, [](DeviceProfile&) {});
    if (!cpe) {
        context_.err << "The device reported no connection request URL that can be used; set "
                        "its CPE address with \"halyard-cli device set\", or run its operations "
                        "with --listen-only."
                     << std::endl;
    }
    // Returns success even without a usable URL, because the device has been stored.
    return kExitSuccess;
}

}  // namespace halyard::cli
