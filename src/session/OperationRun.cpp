#include "session/OperationRun.h"

#include <charconv>
#include <chrono>
#include <utility>

#include "cwmp/CwmpResponseParser.h"
#include "cwmp/DataModelRoot.h"
#include "cwmp/InformFields.h"
#include "cwmp/ParameterTypes.h"
#include "cwmp/SessionState.h"
#include "cwmp/UnsendableText.h"
#include "results/ResultsTable.h"
#include "session/AcsAuthentication.h"
#include "session/AcsCertificateFiles.h"
#include "session/AcsSession.h"
#include "session/ConnectionRequester.h"
#include "session/ConnectionTarget.h"
#include "session/HttpRequestQueue.h"
#include "session/LocalAddress.h"
#include "session/ReportedAddress.h"
#include "session/SessionLogs.h"
#include "session/StatusText.h"
#include "store/DeviceSettingsCheck.h"
#include "store/SessionTimeLimit.h"

namespace halyard {

namespace {

bool ParsePort(const std::string& text, bool acceptZero, std::uint16_t* port) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value > 65535 || (value == 0 && !acceptZero)) {
        return false;
    }
    *port = static_cast<std::uint16_t>(value);
    return true;
}

// What a settings read gives, or an empty value when the store cannot be read.
template <class Value, class Read>
Value ReadOrEmpty(const Read& read) {
    try {
        return read();
    } catch (const std::exception&) {
        return Value{};
    }
}

// A control byte XML cannot carry would make the envelope ill-formed and the
// device would turn it down: refused before the device is asked for a session.
bool CheckSendable(const OperationRequest& request, std::string* error) {
    *error = UnsendableTextError(request);
    return error->empty();
}

// Stored settings that cannot work (written by an older version, or by hand)
// are said as what they are before anything is sent, rather than ending as
// no reply. A run that only listens uses none of the CPE's.
bool CheckDeviceSettings(const DeviceProfile& profile, bool listenOnly, std::string* error) {
    DeviceProfile used = profile;
    if (listenOnly) {
        used.CPEPath = used.CPEAddress = used.CPEProxy = used.CPEUsername = used.CPEPassword = "";
    }
    const auto problem = FindDeviceSettingProblem(used);
    if (!problem) return true;
    *error = problem->message;
    return false;
}

// An empty address asks an outside service for this computer's public
// address: never where nothing may leave this computer.
bool CheckPublicAddressAllowed(const DeviceProfile& profile, const OperationRunOptions& options,
                               std::string* error) {
    if (options.listenOnly || !options.loopbackOnly || !profile.CPEAddress.empty()) return true;
    *error =
        "The CPE address is empty, and this run is loopback-only: this computer's public address "
        "is not looked up. Set the CPE address.";
    return false;
}

// What a run that ended by the session rules means: the listener's message
// decides; without one, a failed transfer is a fault, and work left undone
// with nothing shown at all is an incomplete run.
RunResult CompletedResult(const SessionState& ended, bool noteShown) {
    RunResult result;
    result.outcome = RunOutcome::Completed;
    result.message = ended.resultMessage;
    result.instanceNumber = ended.addedInstance;
    if (const auto& fault = ended.transferFaultStruct;
        fault && !fault->code.empty() && fault->code != "0") {
        result.transferFault = fault;
    }
    const bool workLeft =
        FindPendingRpc(ended) != PendingRpc::None || ShouldAwaitNextSession(ended);
    const bool nothingShown = ended.earlierTransfers.empty() && !noteShown;
    if (!result.message.empty()) {
        result.kind = ended.resultKind == ResultKind::Success ? RunKind::Success
                      : ended.resultKind == ResultKind::Error ? RunKind::Error
                                                              : RunKind::Fault;
    } else if (result.transferFault) {
        result.kind = RunKind::Fault;
    } else if (workLeft && nothingShown) {
        result.kind = RunKind::Incomplete;
    } else {
        result.kind = RunKind::Success;
    }
    return result;
}

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

HeardDevice HeardFrom(const InformDetails& inform, const std::string& address,
                      const std::string& acsPort, const std::string& acsPath) {
    HeardDevice device;
    device.identity = inform.identity();
    device.manufacturer = inform.manufacturer;
    device.oui = inform.oui;
    device.productClass = inform.productClass;
    device.serialNumber = inform.serialNumber;
    device.softwareVersion = inform.softwareVersion;
    device.hardwareVersion = inform.hardwareVersion;
    device.address = address;
    device.connectionRequestUrl = inform.connectionRequestUrl;
    device.dataModelRoot = RootObjectName(inform.root);
    device.events = inform.eventsText();
    device.firstSeen = device.lastSeen = NowSeconds();
    device.acsPort = acsPort;
    device.acsPath = acsPath;
    return device;
}

RunResult ErrorResult(RunOutcome outcome, std::string message) {
    RunResult result;
    result.outcome = outcome;
    result.kind = RunKind::Error;
    result.message = std::move(message);
    return result;
}

}  // namespace

OperationRun::OperationRun(OperationEnvironment environment, OperationRunOptions options)
    : env_(std::move(environment)), options_(options) {
    if (options_.hearOnly) options_.listenOnly = true;
}

OperationRun::~OperationRun() {
    stop();
    wait();
}

void OperationRun::start(const OperationRequest& request, const std::string& deviceName,
                         std::shared_ptr<SessionObserver> observer) {
    // One run at a time writes the logs; they then describe this session
    // only, even when it fails at once.
    const SessionLogs::RunStart logs = env_.logs.beginRun();
    logsNote_ = logs.unwritable;
    holdsLogs_ = logs.refusal.empty();
    // Asked here, on the caller's thread: the settings store is not shared
    // with the worker. A store that cannot be read counts as a device with no
    // settings, as a missing one does (the public-address service then has
    // its default).
    DeviceProfile profile = ReadOrEmpty<DeviceProfile>(
        [&] { return env_.readProfile ? env_.readProfile(deviceName) : DeviceProfile{}; });
    publicAddressUrl_ = ReadOrEmpty<std::string>(
        [&] { return env_.publicAddressUrl ? env_.publicAddressUrl() : std::string(); });
    deviceName_ = deviceName;
    waitDialog_.set(observer);
    phase_ = options_.listenOnly ? Phase::InSession : Phase::Connecting;
    // Bound here, so the caller knows the port before the device is asked to
    // come; a failure is shown by the worker, as the observer may block on
    // this thread.
    const std::optional<unsigned> timeLimit = ParseSessionTimeLimit(profile.SessionTimeLimit);
    if (!timeLimit) {
        startError_ = kSessionTimeLimitRule;
    } else if (std::string error = logs.refusal;
               !error.empty() || !CheckSendable(request, &error) ||
               !CheckDeviceSettings(profile, options_.listenOnly, &error) ||
               !bindListener(profile, &error) ||
               !CheckPublicAddressAllowed(profile, options_, &error)) {
        startError_ = error;
    } else if (env_.acsPortBound) {
        env_.acsPortBound(boundPort_);
    }
    if (!startError_ && observer) observer->runStarted();
    worker_ =
        std::thread(&OperationRun::work, this, request, std::move(profile), std::move(observer));
    if (timeLimit && *timeLimit > 0 && !startError_) watchTimeLimit(*timeLimit);
}

// Stops the run as unanswered once the device's time limit has passed, unless
// it ended first; an unattended window then does not wait for ever.
void OperationRun::watchTimeLimit(unsigned seconds) {
    watchdog_ = std::thread([this, seconds] {
        std::unique_lock lock(mutex_);
        const bool ended = ended_.wait_for(lock, std::chrono::seconds(seconds),
                                           [this] { return finished_.load(); });
        lock.unlock();
        if (!ended) stopForTimeout(seconds);
    });
}

void OperationRun::stop() {
    stopWith("\tSession stopped by user!", "Connection stopped by user!", 0);
}

void OperationRun::stopForTimeout(unsigned seconds) {
    const std::string within =
        "no answer within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    stopWith("\tSession stopped: " + within, "Connection stopped: " + within, seconds);
}

void OperationRun::stopWith(const std::string& sessionLine, const std::string& connectionLine,
                            unsigned timeoutSeconds) {
    // Under the lock, so Stop and the run's own end never both decide the outcome.
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Idle || phase_ == Phase::Done || stopped_) return;
    stopped_ = true;
    stoppedForTimeout_ = timeoutSeconds > 0;
    timeLimitSeconds_ = timeoutSeconds;
    waitDialog_.clear();
    if (phase_ == Phase::InSession) {
        env_.logs.writeOperationLog(sessionLine);
    } else {
        if (connection_) connection_->abort();
        env_.logs.writeConnectionLog(connectionLine);
    }
    // Shut the queue whatever the phase: the run may be between the two.
    if (queue_) queue_->shutdown();
}

bool OperationRun::finished() const { return finished_; }

std::uint16_t OperationRun::boundPort() const { return boundPort_; }

std::string OperationRun::reportedConnectionRequestUrl() const {
    std::lock_guard lock(mutex_);
    return reportedUrl_;
}

void OperationRun::wait() {
    if (worker_.joinable()) worker_.join();
    if (watchdog_.joinable()) watchdog_.join();
}

RunResult OperationRun::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

void OperationRun::work(OperationRequest request, DeviceProfile profile,
                        std::shared_ptr<SessionObserver> observer) {
    if (!logsNote_.empty() && observer) observer->showMessage(logsNote_);
    if (startError_) {
        failStart(*startError_);
        settle(ErrorResult(RunOutcome::ListenFailed, "Error: " + *startError_));
    } else if (options_.listenOnly) {
        showStage("Waiting for the device at " + acsAddress(profile));
        settle(listen(request, profile));
    } else if (!connect(request, profile)) {
        RunResult failed = ErrorResult(RunOutcome::ConnectionFailed, connectionError_);
        failed.connectionProblem = connectionProblem_;
        failed.connectionAddress = connectionAddress_;
        settle(std::move(failed));
    } else {
        settle(listen(request, profile));
    }
    tellUnwrittenLines(observer);
    finish(observer);
}

// Lines lost to a full disk are said, at the end and once, in the log if it
// can still take a line and to the operator; the run's outcome stands.
void OperationRun::tellUnwrittenLines(const std::shared_ptr<SessionObserver>& observer) {
    const SessionLogs::WriteFailures failures = env_.logs.writeFailures();
    if (failures.lines == 0) return;
    const std::string warning = "Warning: " + std::to_string(failures.lines) +
                                (failures.lines == 1 ? " log line" : " log lines") +
                                " could not be written: " + failures.reason;
    env_.logs.writeOperationLog(warning);
    if (observer) observer->showMessage(warning);
}

// The run's own end. A Stop that came first wins: the run counts as stopped
// and keeps no message, since nothing more was shown. A Stop that comes later
// finds the run done and changes nothing, neither the result nor the logs.
void OperationRun::settle(RunResult result) {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        RunResult stopped;
        stopped.outcome = RunOutcome::Stopped;
        stopped.kind = stoppedForTimeout_ ? RunKind::TimedOut : RunKind::Stopped;
        stopped.timeLimitSeconds = timeLimitSeconds_;
        // Waiting in vain for a device that kept presenting wrong credentials
        // is the fault it was told, not a silent device.
        if (stoppedForTimeout_ && credentialsRefused_) {
            stopped.kind = RunKind::Fault;
            stopped.message = std::move(result.message);
        } else if (stoppedForTimeout_ && !cutBodyNote_.empty()) {
            // Nor is one whose last message broke off.
            stopped.message = cutBodyNote_;
        } else if (stoppedForTimeout_ && !leftAlone_.empty()) {
            // Nor one that waited while another device informed instead.
            const unsigned seconds = timeLimitSeconds_;
            stopped.message =
                "Error: No answer from " + expectedDevice_ + " within " + std::to_string(seconds) +
                (seconds == 1 ? " second" : " seconds") +
                "; another device informed and was left alone: " + LeftAloneText(leftAlone_) + ".";
        } else if (stoppedForTimeout_ && !wrongSchemeNote_.empty() && !servedDevice_) {
            // Nor one whose device spoke plain HTTP to the HTTPS port.
            const unsigned seconds = timeLimitSeconds_;
            stopped.message = "Error: No answer within " + std::to_string(seconds) +
                              (seconds == 1 ? " second" : " seconds") + ". " + wrongSchemeNote_;
        } else if (stoppedForTimeout_ && requestAccepted_ && !servedDevice_) {
            // The device took the request and stayed silent: told apart from
            // one that refused it; the message stays as it was.
            stopped.connectionProblem = ConnectionProblem::NoSession;
            stopped.connectionAddress = connectionAddress_;
        }
        stopped.dataModelRoot = std::move(result.dataModelRoot);
        stopped.deviceIdentity = std::move(result.deviceIdentity);
        stopped.leftAlone = leftAlone_;
        result = std::move(stopped);
    }
    result_ = std::move(result);
    phase_ = Phase::Done;
}

bool OperationRun::bindListener(const DeviceProfile& profile, std::string* error) {
    std::uint16_t port = 0;
    if (!ParsePort(profile.ACSPort, options_.acceptPortZero, &port)) {
        *error = "Invalid ACS port number.";
        return false;
    }
    // The listener's address is the port followed by the path: without its
    // "/" no request could ever match it, and the run would wait for ever.
    if (!profile.ACSPath.empty() && profile.ACSPath.front() != '/') {
        *error = "Invalid ACS path (it must start with /).";
        return false;
    }
    auto queue = std::make_unique<HttpRequestQueue>();
    queue->setLoopbackOnly(options_.loopbackOnly);
    // The device's stored address gets in whatever strangers hold.
    if (!profile.CPEAddress.empty()) {
        queue->keepRoomFor(SplitCpeAddress(profile.CPEAddress, "").host);
    }
    const bool https = profile.ACSScheme == kAcsSchemeHttps;
    if (https) {
        std::optional<TlsCredentials> credentials = env_.acsCertificate
                                                        ? env_.acsCertificate(error)
                                                        : AcsCertificateFiles().loadOrCreate(error);
        if (!credentials) return false;
        queue->setTls(std::move(*credentials));
    }
    if (!queue->bind(port, profile.ACSPath, error)) return false;
    boundPort_ = queue->port();
    // The stored text as it is, unless the system chose the port.
    listenUrl_ = std::string(https ? "https" : "http") +
                 "://*:" + (port == 0 ? std::to_string(boundPort_) : profile.ACSPort) +
                 profile.ACSPath + "/";
    std::lock_guard lock(mutex_);
    queue_ = std::move(queue);
    // A Stop that came while binding found no queue to shut.
    if (stopped_) queue_->shutdown();
    return true;
}

void OperationRun::failStart(const std::string& error) {
    const std::string text = "Error: " + error;
    env_.logs.writeConnectionLog(text);
    // No lock while the observer runs: Stop on the UI thread takes it.
    if (auto observer = waitDialog_.get()) {
        observer->closeWaitDialog();
        observer->showMessage(text);
    }
}

bool OperationRun::connect(const OperationRequest& request, const DeviceProfile& profile) {
    ConnectionRequestSettings settings{profile.CPEPort,    profile.CPEPath,     profile.CPEProxy,
                                       profile.CPEAddress, profile.CPEUsername, profile.CPEPassword,
                                       publicAddressUrl_};
    ConnectionRequester connection(std::move(settings), waitDialog_, env_.logs);
    {
        std::lock_guard lock(mutex_);
        connection_ = &connection;
    }
    // Stop before the connection was registered found nothing to abort.
    if (stopped_) connection.abort();
    showStage(profile.CPEAddress.empty() ? std::string("Sending the connection request")
                                         : "Sending the connection request to " +
                                               profile.CPEAddress + ":" + profile.CPEPort);
    const bool accepted = connection.run([&] {
        if (auto observer = waitDialog_.get()) observer->setStatusLine(request.caption);
        showStage("Connection request accepted \u00b7 waiting for the device at " +
                  acsAddress(profile));
        phase_ = Phase::InSession;
    });
    // A device that takes requests only at the path it reports answers any
    // other with 404, which alone says nothing of the path. Told before the
    // lock is taken: Stop on the UI thread takes it while the observer runs.
    if (const std::string hint =
            !accepted && connection.lastStatus() == 404 ? NotFoundPathHint(profile) : "";
        !hint.empty()) {
        env_.logs.writeConnectionLog(hint);
        if (auto observer = waitDialog_.get()) observer->showMessage(hint);
    }
    requestAccepted_ = accepted;
    connectionProblem_ = accepted ? ConnectionProblem::None : connection.problem();
    connectionAddress_ = connection.address();
    std::lock_guard lock(mutex_);
    connection_ = nullptr;
    if (!accepted) connectionError_ = "Error: " + connection.failureText();
    return accepted && !stopped_;
}

RunResult OperationRun::listen(const OperationRequest& request, const DeviceProfile& profile) {
    SessionState state;
    state.listenUrl = listenUrl_;
    state.acsUsername = profile.ACSUsername;
    state.acsPassword = profile.ACSPassword;
    // A text no version writes asks for the safer scheme.
    state.acsDigest =
        ParseAcsAuthentication(profile.ACSAuthentication).value_or(AcsAuthScheme::Digest) ==
        AcsAuthScheme::Digest;
    if (!options_.listenOnly) {
        state.deviceAddress = LiteralAddress(SplitCpeAddress(profile.CPEAddress, {}).host);
    }
    state.takeRequest(request);
    state.valuesByName = options_.valuesByName || profile.ValuesByName == "1";
    // A setting no version wrote reads as auto.
    state.forcedRoot = options_.dataModel.value_or(
        ParseDataModelSetting(profile.DataModel).value_or(DataModelRoot::Unknown));
    state.rememberedRoot = RootFromObjectName(profile.DataModelRoot);
    CwmpResponseParser parser(env_.results, env_.types, [this] { return stopped_.load(); });
    const AdmissionRules rules{.pinnedIdentity = profile.DeviceIdentity,
                               .connectionRequestSent = !options_.listenOnly,
                               .anyDevice = options_.anyDevice,
                               .hearOnly = options_.hearOnly};
    AcsSession listener(std::move(state), waitDialog_, env_.logs, *queue_, parser, env_.results,
                        options_.limits, rules);
    const std::string acsPort = std::to_string(boundPort_);
    listener.setInformSeen(
        [&](const InformDetails& inform, const std::string& address, DeviceAdmission::Verdict) {
            const HeardDevice heard = HeardFrom(inform, address, acsPort, profile.ACSPath);
            if (env_.keepHeardDevice && !heard.identity.empty()) env_.keepHeardDevice(heard);
            if (auto observer = waitDialog_.get()) observer->deviceHeard(heard);
        });
    listener.run();
    const SessionState& ended = listener.state();
    const DeviceAdmission& admission = listener.admission();
    if (admission.pinsServedDevice() && env_.keepDeviceIdentity) {
        env_.keepDeviceIdentity(deviceName_, admission.servedIdentity());
        env_.logs.writeOperationLog("Device identity pinned: " + admission.servedIdentity());
    }
    {
        std::lock_guard lock(mutex_);
        leftAlone_ = admission.leftAlone();
        expectedDevice_ =
            profile.DeviceIdentity.empty() ? "\"" + deviceName_ + "\"" : profile.DeviceIdentity;
    }
    credentialsRefused_ = listener.credentialsRefused();
    cutBodyNote_ = listener.cutBodyNote();
    wrongSchemeNote_ = listener.wrongSchemeNote();
    servedDevice_ = listener.servedAnyone();
    {
        std::lock_guard lock(mutex_);
        reportedUrl_ = ended.reportedConnectionRequestUrl;
    }
    if (!reportedUrl_.empty() && env_.keepReportedUrl)
        env_.keepReportedUrl(deviceName_, reportedUrl_);
    const std::string note = ReportedAddressNote(ended.reportedConnectionRequestUrl, profile);
    if (!note.empty()) {
        env_.logs.writeOperationLog(note);
        if (auto observer = waitDialog_.get()) observer->showMessage(note);
    }
    RunResult result = CompletedResult(ended, !note.empty());
    result.deviceIdentity = admission.servedIdentity();
    result.leftAlone = admission.leftAlone();
    result.dataModelRoot = RootObjectName(ended.rootSeen);
    if (!result.dataModelRoot.empty() && result.dataModelRoot != profile.DataModelRoot &&
        env_.keepDataModelRoot) {
        env_.keepDataModelRoot(deviceName_, result.dataModelRoot);
    }
    return result;
}

void OperationRun::showStage(const std::string& text) {
    if (auto observer = waitDialog_.get()) observer->setStage(text);
}

// The address the device is expected to post to, as the operator would type
// it into the device: this computer's address, the bound port, the path.
std::string OperationRun::acsAddress(const DeviceProfile& profile) const {
    std::string host = options_.loopbackOnly ? "127.0.0.1" : FindLocalAddress();
    if (host.empty()) host = "this computer";
    const bool https = profile.ACSScheme == kAcsSchemeHttps;
    return std::string(https ? "https://" : "http://") + host + ":" + std::to_string(boundPort_) +
           profile.ACSPath;
}

void OperationRun::finish(const std::shared_ptr<SessionObserver>& observer) {
    // The last reply (the 204 closing the session) must still reach the
    // device; a Stop has shut the queue already, so this returns at once then.
    if (queue_) queue_->close(HttpRequestQueue::kLastReplyGrace);
    waitDialog_.clear();
    if (holdsLogs_) env_.logs.endRun();
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    ended_.notify_all();
    if (observer) observer->runFinished();
}

}  // namespace halyard
