#include "cli/OperationCommand.h"

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/AcsCertificateCommand.h"
#include "cli/CliContext.h"
#include "cli/CliObserver.h"
#include "cli/DeviceStore.h"
#include "cli/ExitCodes.h"
#include "cli/TerminalText.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/UnsendableText.h"
#include "results/ResultsTable.h"
#include "session/KeptReads.h"
#include "session/OperationEnvironment.h"
#include "session/OperationRun.h"
#include "session/SessionLogs.h"
#include "store/HistorySettings.h"
#include "store/ReadHistory.h"

namespace halyard::cli {

namespace {

using Clock = std::chrono::steady_clock;

// How often the progress line looks at the number of rows.
constexpr std::chrono::milliseconds kProgressTick(200);

enum class Ending { Finished, Interrupted, TimedOut };

// Waits for the run to end by itself, for Ctrl-C or for the time limit.
Ending WaitForRun(const OperationRun& run, Interrupt& interrupt, CliObserver& observer,
                  unsigned timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!run.finished()) {
        auto slice = kProgressTick;
        if (timeoutSeconds > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= std::chrono::milliseconds::zero()) return Ending::TimedOut;
            slice = std::min(slice, left + std::chrono::milliseconds(1));
        }
        if (interrupt.waitFor(slice, [&] { return run.finished(); })) {
            return run.finished() ? Ending::Finished : Ending::Interrupted;
        }
        observer.tick();
    }
    return Ending::Finished;
}

// "Success: ..." of a set the device took; empty for any other request.
std::string SetDoneMessage(const OperationRequest& request) {
    if (!request.setName.empty()) {
        return "Success: Parameter " + Printable(request.setName) + " changed.";
    }
    if (request.setValues.empty()) return {};
    return "Success: " + std::to_string(request.setValues.size()) + " parameter values changed.";
}

// A transfer the device reports as failed ends the session normally, with
// the fault only in the rows. A script must not read that as success: it is
// told as a "Fault: " message like any other fault.
std::string TransferFaultMessage(const FaultStruct& fault) {
    return "Fault: " + fault.faultString + " (" + fault.code + ")";
}

// The rows' columns follow from what was asked for.
ResultColumns ColumnsFor(const OperationRequest& request) {
    if (request.getRpcMethods != 0) return ResultColumns::Names;
    if (!request.attributesPath.empty() && request.parameterPath.empty()) {
        return ResultColumns::Attributes;
    }
    return ResultColumns::Values;
}

int ExitCode(const RunResult& result) {
    switch (result.kind) {
        case RunKind::Success:
            return result.transferFault ? kExitFault : kExitSuccess;
        case RunKind::Fault:
            return kExitFault;
        case RunKind::Error:
            return kExitConnection;
        case RunKind::Stopped:
        case RunKind::TimedOut:
            return kExitStopped;
        case RunKind::Incomplete:
            return kExitIncomplete;
    }
    return kExitIncomplete;
}

// Keeps a read in the history once its rows are out: a history that cannot
// be written is a warning, and the read's exit code stands.
void KeepRead(CliContext& context, DeviceStore& store, const std::string& device,
              const OperationRequest& request, const RunResult& result, const ResultsTable& results,
              const ParameterTypes& types) {
    context.out.flush();
    try {
        const std::string pinned = store.profiles().readDeviceProfile(device).DeviceIdentity;
        const auto info = KeptReadFor(request, result, results.rowCount(), device, pinned);
        if (!info) return;
        ReadHistory history(ReadHistory::pathBeside(context.settingsPath),
                            ReadHistoryLimits(store.registry()));
        std::string warning;
        history.keep(*info, RowsToKeep(request, results, types), &warning);
        if (!warning.empty()) context.err << "Warning: " << warning << std::endl;
    } catch (const std::exception& error) {
        context.err << "Warning: The read was not kept in the history. " << error.what()
                    << std::endl;
    }
}

}  // namespace

int OperationCommand::run(const std::string& device, const OperationRequest& request,
                          const SessionOptions& options, bool printResults,
                          const Confirm& confirm) {
    DeviceStore store(context_.settingsPath);
    const auto stored = store.require(device, context_.err);
    if (!stored) return kExitUsage;
    // Bad input is a usage error; nothing is sent and the logs stay as they were.
    if (const std::string error = UnsendableTextError(request); !error.empty()) {
        context_.err << "Error: " << error << std::endl;
        return kExitUsage;
    }
    if (int code = kExitUsage; confirm && !confirm(&code)) return code;

    SessionLogs logs(context_.logFolder);
    ResultsTable results;
    ParameterTypes types;
    auto observer = std::make_shared<CliObserver>(context_.err, context_.stderrIsTerminal,
                                                  context_.prompter, context_.interrupt, results);
    // The reported address is written by the run's worker while this thread
    // only waits, so the store is never used by both at once.
    OperationEnvironment environment = MakeOperationEnvironment(
        logs, results, types, store.profiles(), store.registry(), {},
        [observer](const std::string& warning) { observer->showMessage(warning); });
    environment.acsCertificate = AcsCertificateSource(context_);
    OperationRun run(std::move(environment), {.listenOnly = options.listenOnly,
                                              .loopbackOnly = options.loopbackOnly,
                                              .valuesByName = options.valuesByName,
                                              .dataModel = options.dataModel,
                                              .anyDevice = options.anyDevice});

    // From here Ctrl-C is Stop, not the end of the program.
    const auto claim = context_.interrupt.claim();
    observer->startWaiting();
    run.start(request, *stored, observer);
    // Said at once, not after the run: the operator may want to stop it.
    if (!run.logsNote().empty()) context_.err << run.logsNote() << std::endl;
    const Ending ending = WaitForRun(run, context_.interrupt, *observer, options.timeoutSeconds);
    if (ending != Ending::Finished) {
        observer->cancelPrompts();
        if (ending == Ending::TimedOut) {
            run.stopForTimeout(options.timeoutSeconds);
        } else {
            run.stop();
        }
    }
    run.wait();
    observer->clearProgress();

    const RunResult result = run.result();
    const auto format = options.format.value_or(DefaultResultFormat(context_.stdoutIsTerminal));
    switch (result.outcome) {
        case RunOutcome::Stopped:
        case RunOutcome::Running:
            // What came before the stop is still worth having, marked as partial.
            if (printResults && results.rowCount() > 0) {
                WriteResults(context_.out, results, types, format, context_.stdoutIsTerminal,
                             ColumnsFor(request), options.spreadsheetSafe);
                context_.err << "The results are incomplete: the session did not finish."
                             << std::endl;
                KeepRead(context_, store, *stored, request, result, results, types);
            }
            if (result.kind == RunKind::Fault) {
                context_.err << result.message << std::endl;
            } else if (result.kind == RunKind::TimedOut && !result.message.empty()) {
                context_.err << result.message << std::endl;
            } else if (result.kind == RunKind::TimedOut) {
                // The run's own limit (the device's setting) or --timeout.
                const unsigned seconds = result.timeLimitSeconds;
                context_.err << "Error: No answer within " << seconds
                             << (seconds == 1 ? " second" : " seconds")
                             << "; the session was stopped." << std::endl;
            } else {
                context_.err << "Stopped by user." << std::endl;
            }
            return ExitCode(result);
        case RunOutcome::ConnectionFailed:
        case RunOutcome::ListenFailed:
            context_.err << result.message << std::endl;
            // What the run added to the error (a path the device reported), after it.
            for (const std::string& message : observer->messages()) {
                if (message != result.message && message != run.logsNote()) {
                    context_.err << Printable(message) << std::endl;
                }
            }
            return ExitCode(result);
        case RunOutcome::Completed:
            break;
    }

    // An empty list ("[]" in JSON) says the run succeeded and found nothing;
    // after a fault or an unfinished run there is no list to give.
    if (printResults && (result.kind == RunKind::Success || results.rowCount() > 0)) {
        WriteResults(context_.out, results, types, format, context_.stdoutIsTerminal,
                     ColumnsFor(request), options.spreadsheetSafe);
    }
    // A new instance's number is the answer a script reads on standard output.
    const bool numberIsAnswer = result.kind == RunKind::Success && result.instanceNumber;
    if (numberIsAnswer) context_.out << *result.instanceNumber << std::endl;
    // What the run showed, in order: the result message of a success is the
    // answer a script reads on standard output; the rest goes to standard error.
    for (const std::string& message : observer->messages()) {
        if (result.kind == RunKind::Success && message == result.message && !numberIsAnswer) {
            context_.out << message << std::endl;
        } else if (message != run.logsNote()) {
            context_.err << Printable(message) << std::endl;
        }
    }
    // The device said nothing but that it took the values: the answer a script reads.
    if (result.kind == RunKind::Success && result.message.empty()) {
        if (const std::string done = SetDoneMessage(request); !done.empty()) {
            context_.out << done << std::endl;
        }
    }
    if (result.transferFault) {
        context_.err << Printable(TransferFaultMessage(*result.transferFault)) << std::endl;
    }
    if (result.kind == RunKind::Incomplete) {
        context_.err << "Error: The session ended before the operation was done." << std::endl;
    }
    KeepRead(context_, store, *stored, request, result, results, types);
    return ExitCode(result);
}

}  // namespace halyard::cli
