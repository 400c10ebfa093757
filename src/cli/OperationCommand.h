#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli/ResultsWriter.h"
#include "cwmp/DataModelRoot.h"
#include "cwmp/OperationRequest.h"

namespace halyard::cli {

struct CliContext;

// The options every operation takes.
struct SessionOptions {
    bool listenOnly = false;                 // wait for the device's own session
    bool loopbackOnly = false;               // listen on 127.0.0.1 only (tests, demos)
    unsigned timeoutSeconds = 120;           // then Stop; 0 waits without a limit
    bool valuesByName = false;               // read values by full names this once
    bool anyDevice = false;                  // listen-only, nothing pinned: whichever informs
    std::optional<DataModelRoot> dataModel;  // this once, whatever the device setting
    std::optional<ResultFormat> format;      // by the terminal when not given
    bool spreadsheetSafe = false;            // csv, tsv: "'" before a formula start
};

// Runs one operation for a stored device the way the wait dialog does, on the
// terminal: progress on standard error, Ctrl-C or the timeout as Stop, the
// results on standard output, then the result message ("Success: ..." on
// standard output, "Fault: ..." and "Error: ..." on standard error).
class OperationCommand {
  public:
    explicit OperationCommand(CliContext& context) : context_(context) {}

    // Asked once the device is known to exist, before anything is started;
    // false (with the exit code set) ends the command with nothing sent.
    using Confirm = std::function<bool(int* exitCode)>;

    // printResults: false for the operations whose results list stays empty
    // by design (set, reboot, factory reset). Returns the exit code.
    int run(const std::string& device, const OperationRequest& request,
            const SessionOptions& options, bool printResults = true, const Confirm& confirm = {});

  private:
    CliContext& context_;
};

}  // namespace halyard::cli
