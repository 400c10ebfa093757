/*
 * Runs the simulated gateway's single session thread and everything it queues. start builds or
 * loads the model, starts the connection-request listener and launches workerLoop. workerLoop
 * sleeps on changed_ until a request, the periodic timer, a retry, a held TransferComplete or a
 * scheduled inform is due, then calls runSession with mutex_ released. runSession snapshots the
 * pending events and transfers, converse carries the CWMP exchange, finishSession trims what was
 * delivered and schedules any retry, and performAfterSession carries out queued work that asks for
 * a follow-up session. mutex_ guards session bookkeeping and drives every wait through changed_,
 * while modelMutex_ separately guards the model; in this file modelMutex_ is never taken while
 * mutex_ is held.
 */
#include "sim/CpeSimulator.h"

#include <utility>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "sim/AcsConnection.h"
#include "sim/ConnectionRequestServer.h"
#include "sim/DefaultModel.h"
#include "sim/FileTransfer.h"
#include "sim/InformMessage.h"
#include "sim/ModelCsv.h"
#include "sim/PingSimulation.h"
#include "sim/RpcHandler.h"
#include "sim/SessionRetry.h"
#include "sim/Tr181Model.h"
#include "sim/TraceRouteSimulation.h"

namespace halyard {

namespace {

// An ACS that never says "done" must not keep the device in one session forever.
constexpr std::size_t kMaxRequestsPerSession = 100000;

// An empty string also counts as blank, because find_first_not_of then returns npos; converse
// takes a 200 with such a body as the ACS ending the session.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Used only for log lines, e.g. {"1 BOOT", "2 PERIODIC"} gives "1 BOOT, 2 PERIODIC"; command keys
// are left out.
std::string EventList(const std::vector<InformEvent>& events) {
    std::string out;
    for (const auto& event : events) {
        if (!out.empty()) out += ", ";
        out += event.code;
    }
    return out;
}

// Events that report one moment only and are not repeated after a failed session.
bool IsOneShot(const std::string& code) {
    // finishSession drops these after a failed session that will not be retried, while other
    // events stay queued.
    return code == "6 CONNECTION REQUEST" || code == "2 PERIODIC";
}

// Statuses the session flow handles itself; any other is the ACS failing.
bool IsRetryableStatus(long status) { return status != 200 && status != 204 && status != 401; }

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

// A wait in seconds as the clock counts it; kept within what the clock can hold.
std::chrono::steady_clock::duration ClockSeconds(double seconds) {
    // With nanosecond ticks, 1e9 seconds is 1e18 ticks, which stays under the 64-bit limit.
    // Negative, zero and NaN waits all become 0 because `seconds > 0` is false for them.
    constexpr double kLongest = 1e9;  // some 30 years
    double bounded = seconds > 0 ? std::min(seconds, kLongest) : 0.0;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(bounded));
}

// One decimal for log text, e.g. 12.345 gives "12.3".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

}  // namespace

// libcurl is initialised once here and cleaned up in the destructor, so every AcsConnection built
// by later sessions finds it ready. acsUrl_ starts as the configured URL until setAcsUrl replaces
// it.
CpeSimulator::CpeSimulator(SimOptions options)
    : options_(std::move(options)), acsUrl_(options_.acsUrl) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CpeSimulator::~CpeSimulator() {
    // Joins the worker, which may be inside a libcurl transfer, before curl_global_cleanup runs.
    stop();
    curl_global_cleanup();
}

bool CpeSimulator::start(std::string* error) {
    // Order matters here. The model must be complete before prepareModel, and the listener must be
    // started before it because connectionRequestUrl needs the bound port, which reads 0 until
    // then. On failure the loader or listener sets the error and no worker is started.
    if (options_.dataModelFile.empty()) {
        model_ = options_.model == "tr181" ? BuildTr181Model() : BuildDefaultModel();
    } else {
        auto loaded = LoadModelCsv(options_.dataModelFile, error);
        if (!loaded) return false;
        model_ = std::move(*loaded);
    }
    if (options_.generate > 0) {
        // The generated hosts take the TR-181 shape only when the model's root object is
        // "Device.".
        if (RootObjectOf(model_) == "Device.") {
            AddGeneratedTr181Hosts(model_, options_.generate);
        } else {
            AddGeneratedHosts(model_, options_.generate);
        }
    }
    // The handler runs on the listener's threads; its false return is what makes the listener
    // answer 503.
    server_ = std::make_unique<ConnectionRequestServer>(
        options_, [this] { return requestSession("6 CONNECTION REQUEST"); });
    if (!server_->start(error)) return false;
    prepareModel();
    // Snapshot taken after prepareModel, so a factory reset restores this run's ACS URL, listener
    // URL and identity values.
    initialModel_ = model_;
    stopping_ = false;
    worker_ = std::thread([this] { workerLoop(); });
    // requestSession only queues and signals, so the already-running worker picks up the boot
    // event.
    if (options_.informNow) requestSession("1 BOOT");
    return true;
}

// Can be called more than once, since the destructor calls it again; the null and joinable checks
// keep later calls harmless.
void CpeSimulator::stop() {
    {
        // Set under the lock so a waiting worker cannot miss the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (server_) server_->stop();
    if (worker_.joinable()) worker_.join();
}

// Reads 0 when start never created the listener.
std::uint16_t CpeSimulator::connectionRequestPort() const { return server_ ? server_->port() : 0; }

std::string CpeSimulator::connectionRequestUrl() const {
    return "http://" + options_.listenAddress + ":" + std::to_string(connectionRequestPort()) +
           options_.crPath;
}

// Takes effect when the next runSession takes its snapshot; a session already open keeps its URL.
void CpeSimulator::setAcsUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    acsUrl_ = url;
}

// Points the model's management settings at this run's ACS and listener.
void CpeSimulator::prepareModel() {
    // Paths take the model's own root, e.g. "Device.ManagementServer.URL". Identity values
    // override the model only when the option is non-empty.
    const std::string base = RootObjectOf(model_) + "ManagementServer.";
    model_.setValue(base + "URL", options_.acsUrl);
    model_.setValue(base + "ConnectionRequestURL", connectionRequestUrl());
    model_.setValue(base + "ConnectionRequestUsername", options_.crUsername);
    model_.setValue(base + "ConnectionRequestPassword", options_.crPassword);
    const std::string info = RootObjectOf(model_) + "DeviceInfo.";
    const std::pair<const char*, const std::string*> identity[] = {
        {"SerialNumber", &options_.serialNumber},
        {"ManufacturerOUI", &options_.oui},
        {"ProductClass", &options_.productClass},
        {"Manufacturer", &options_.manufacturer}};
    for (const auto& [name, value] : identity) {
        if (!value->empty()) model_.setValue(info + name, *value);
    }
}

// The ACS may set new connection-request credentials, and a factory reset
// brings the first ones back; the listener follows the model.
void CpeSimulator::adoptConnectionRequestCredentials() {
    // Only modelMutex_ is held while the value pointers are read. If either parameter is missing,
    // the listener keeps its previous credentials.
    std::lock_guard lock(modelMutex_);
    const std::string base = RootObjectOf(model_) + "ManagementServer.ConnectionRequest";
    const std::string* user = model_.value(base + "Username");
    const std::string* password = model_.value(base + "Password");
    if (user && password && server_) server_->setCredentials(*user, *password);
}

bool CpeSimulator::requestSession(const std::string& eventCode) {
    std::lock_guard lock(mutex_);
    // A request while a session is already wanted is refused rather than merged, so its event is
    // not added.
    if (stopping_ || sessionRunning_ || sessionWanted_) return false;
    addEventLocked(eventCode);
    sessionWanted_ = true;
    changed_.notify_all();
    return true;
}

// Waits up to `timeout` for idleness and then up to `timeout` again for the end, so it can take
// about twice `timeout`. The count is recorded before queueing, so the session that reaches before
// + 1 is the one carrying these events.
bool CpeSimulator::runOneSession(const std::vector<InformEvent>& events,
                                 std::chrono::milliseconds timeout, std::string* error) {
    std::size_t before = 0;
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout,
                               [&] { return !sessionRunning_ && !sessionWanted_; })) {
            if (error) *error = "a session is still running";
            return false;
        }
        before = sessionsFinished_;
        for (const auto& event : events) addEventLocked(event.code, event.commandKey);
        sessionWanted_ = true;
        changed_.notify_all();
    }
    if (!waitForSessions(before + 1, timeout)) {
        if (error) *error = "the session did not end in time";
        return false;
    }
    std::lock_guard lock(mutex_);
    // lastError_ is empty on success, so the caller's error is cleared.
    if (error) *error = lastError_;
    return lastError_.empty();
}

std::size_t CpeSimulator::sessionsFinished() const {
    std::lock_guard lock(mutex_);
    return sessionsFinished_;
}

// `count` is absolute; compare it against a value read earlier from sessionsFinished().
bool CpeSimulator::waitForSessions(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return sessionsFinished_ >= count; });
}

// Tests only the two flags, so a pending retryAt_, held transfer or scheduled inform does not keep
// this waiting.
bool CpeSimulator::waitIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return !sessionRunning_ && !sessionWanted_; });
}

std::string CpeSimulator::lastSessionError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::optional<std::string> CpeSimulator::parameterValue(const std::string& name) const {
    std::lock_guard lock(modelMutex_);
    // The value is copied out under modelMutex_ so a session thread changing the model cannot
    // leave it dangling.
    const std::string* value = model_.value(name);
    if (!value) return std::nullopt;
    return *value;
}

std::vector<InformEvent> CpeSimulator::lastSessionEvents() const {
    std::lock_guard lock(mutex_);
    return lastEvents_;
}

std::string CpeSimulator::lastDownload() const {
    std::lock_guard lock(mutex_);
    return lastDownload_;
}

// Requires mutex_ to be held. Codes without the "M " prefix are kept once whatever their key; "M "
// events are merged only when both code and key match. For example, "M Download" with keys "a" and
// "b" gives two entries.
void CpeSimulator::addEventLocked(const std::string& code, const std::string& commandKey) {
    InformEvent event{code, commandKey};
    bool single = !code.starts_with("M ");
    auto same = [&](const InformEvent& e) { return single ? e.code == code : e == event; };
    if (std::none_of(pendingEvents_.begin(), pendingEvents_.end(), same)) {
        pendingEvents_.push_back(std::move(event));
    }
}

bool CpeSimulator::waitOrStop(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // Returns true when the whole delay passed and false once stopping. The predicate is checked
    // first, so a stop already under way returns false at once.
    return !changed_.wait_for(lock, delay, [&] { return stopping_.load(); });
}

void CpeSimulator::log(const std::string& line) const {
    if (!options_.verbose) return;
    if (options_.logSink) {
        options_.logSink(line);
    } else {
        std::cerr << "halyard-cpe-sim: " << line << std::endl;
    }
}

// Yields "cpe-1", "cpe-2" and so on. It takes mutex_, so callers may hold modelMutex_ (as
// BuildInform's caller does) but must not hold mutex_.
std::string CpeSimulator::nextMessageId() {
    std::lock_guard lock(mutex_);
    return "cpe-" + std::to_string(++messageCounter_);
}

// mutex_ is held throughout except while runSession runs. A periodicSeconds of 0 disables the
// timer. After firing, the next time is counted from the actual wake-up, so a 60 s period woken at
// 60.3 s fires next at 120.3 s.
void CpeSimulator::workerLoop() {
    auto period = std::chrono::seconds(options_.periodicSeconds);
    auto nextPeriodic = Clock::now() + period;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        auto wake = [&] { return stopping_ || sessionWanted_; };
        // Sleeps until the earliest moment something is scheduled for.
        std::optional<Clock::time_point> until;
        auto sooner = [&](Clock::time_point when) {
            if (!until || when < *until) until = when;
        };
        if (options_.periodicSeconds > 0) sooner(nextPeriodic);
        if (retryAt_) sooner(*retryAt_);
        for (const auto& held : heldTransfers_) sooner(held.due);
        for (const auto& scheduled : scheduledInforms_) sooner(scheduled.due);
        // The predicate is only stopping_ or sessionWanted_, so an expired timer returns with it
        // false and the checks below decide what is due. Lists are rescanned each pass, picking up
        // entries performAfterSession added.
        if (until) {
            changed_.wait_until(lock, *until, wake);
        } else {
            changed_.wait(lock, wake);
        }
        if (stopping_) break;
        auto now = Clock::now();
        if (options_.periodicSeconds > 0 && now >= nextPeriodic) {
            nextPeriodic = now + period;
            addEventLocked("2 PERIODIC");
            sessionWanted_ = true;
        }
        // A retry adds no events: the undelivered ones are still in pendingEvents_ from the failed
        // attempt.
        if (retryAt_ && now >= *retryAt_) {
            retryAt_.reset();
            sessionWanted_ = true;
        }
        if (releaseDueTransfersLocked(now)) sessionWanted_ = true;
        if (releaseDueInformsLocked(now)) sessionWanted_ = true;
        // A wake-up from another thread's notify_all with nothing due just goes back to sleep.
        if (!sessionWanted_) continue;
        // Cleared before running so requestSession meanwhile is refused because sessionRunning_ is
        // set. A sessionWanted_ set during the session by performAfterSession makes the next pass
        // run at once.
        sessionWanted_ = false;
        sessionRunning_ = true;
        lock.unlock();
        runSession();
        lock.lock();
        sessionRunning_ = false;
        // Wakes waitIdle and runOneSession, whose predicates need sessionRunning_ false.
        changed_.notify_all();
    }
}

namespace {

// A GetParameterValues whose names include a partial path ("X." or "").
bool IsBranchValuesRequest(const std::string& body) {
    // A plain text match over the whole body, e.g. "<string>Device.DeviceInfo.</string>" or an
    // empty string element anywhere in it.
    if (AcsMessageMethod(body) != "GetParameterValues") return false;
    return body.find(".</string>") != std::string::npos ||
           body.find("<string></string>") != std::string::npos ||
           body.find("<string/>") != std::string::npos;
}

// The log line in runSession hard-codes "2 seconds", so the two must change together.
constexpr std::chrono::seconds kDroppedSessionRetry{2};

}  // namespace

void CpeSimulator::runSession() {
    std::vector<InformEvent> events;
    std::vector<TransferResult> transfers;
    unsigned retryCount = 0;
    std::string acsUrl;
    {
        std::lock_guard lock(mutex_);
        // The snapshot fixes what this Inform sends; the pending lists are trimmed only in
        // finishSession, by what was actually delivered.
        events = pendingEvents_;
        transfers = pendingTransfers_;
        retryCount = retries_;
        acsUrl = acsUrl_;
        lastEvents_ = events;
    }
    log("opening a session with " + acsUrl + " (" + EventList(events) + ")");
    AcsConnection connection(options_, acsUrl, stopping_);
    AfterSession after;
    std::size_t acknowledged = 0;
    std::string error;
    bool retryable = false;
    bool ok = converse(connection, events, transfers, retryCount, after, &acknowledged, &error,
                       &retryable);
    log(ok ? std::string("session ended") : "session failed: " + error);
    // Runs after every session because the ACS may have written new credentials, and again at the
    // end after a factory reset replaced the model.
    adoptConnectionRequestCredentials();
    const bool dropped = std::exchange(droppedSession_, false);
    // An ordinary failure is retried only when a back-off minimum is configured; with it at 0, the
    // failure is final and its one-shot events are dropped. A dropped session is retried either
    // way.
    bool retry = !ok && retryable && !stopping_ && (options_.retryMinWaitSeconds > 0 || dropped);
    std::string retryNote = finishSession(ok, retry, events, acknowledged, error);
    // finishSession has already drawn a back-off time and raised retries_; for a dropped session
    // that time is overwritten with the fixed short wait, while the raised count stays for the
    // next Inform's RetryCount.
    if (dropped && retry) {
        std::lock_guard lock(mutex_);
        retryAt_ = Clock::now() + kDroppedSessionRetry;
        retryNote = "will inform again in 2 seconds";
        changed_.notify_all();
    }
    if (!retryNote.empty()) log(retryNote);
    // Captured before the queued work runs, so transfer-report and schedule delays count from the
    // end of the session.
    auto ended = Clock::now();
    if (!stopping_) performAfterSession(after, ended);
    if (after.factoryReset) adoptConnectionRequestCredentials();
}

// Steps run in this order: Inform, optional GetRPCMethods, one TransferComplete per pending
// transfer, an empty POST, then answering ACS requests until a 204 or blank 200. `send` leaves the
// ACS's answer in `reply`, which `fail` uses to judge retryability, e.g. a 500 is retried but a
// 401 is not.
bool CpeSimulator::converse(AcsConnection& connection, const std::vector<InformEvent>& events,
                            const std::vector<TransferResult>& transfers, unsigned retryCount,
                            AfterSession& after, std::size_t* transfersAcknowledged,
                            std::string* error, bool* retryable) {
    AcsConnection::Reply reply;
    const CwmpNames names = CwmpNamesOf(options_);
    auto send = [&](const std::string& body) {
        // The optional slow-reply delay applies to every POST, the Inform included.
        if (options_.slowReplyMs > 0 &&
            !waitOrStop(std::chrono::milliseconds(options_.slowReplyMs))) {
            *error = "stopped";
            return false;
        }
        if (connection.post(body, reply, error)) return true;
        // No HTTP answer at all: refused, reset or timed out.
        *retryable = !stopping_;
        return false;
    };
    auto fail = [&](std::string why) {
        *error = std::move(why);
        *retryable = IsRetryableStatus(reply.status);
        return false;
    };
    auto expect = [&](const char* method) {
        if (reply.status == 200 && AcsMessageMethod(reply.body) == method) return true;
        return fail("expected " + std::string(method) + ", got HTTP status " +
                    std::to_string(reply.status));
    };
    std::string inform;
    {
        std::lock_guard lock(modelMutex_);
        // BuildInform runs under modelMutex_; nextMessageId then takes mutex_, keeping the
        // model-then-session lock order.
        inform = BuildInform(model_, events, retryCount, names, nextMessageId());
    }
    if (!send(inform) || !expect("InformResponse")) return false;
    if (options_.askRpcMethods) {
        if (!send(BuildGetRpcMethods(names, nextMessageId()))) return false;
        // An ACS may refuse with a SOAP Fault, which SOAP sends with status 500.
        std::optional<AcsMethodsReply> answer;
        // Any other status, or a body that cannot be read, ends the session with a failure.
        if (reply.status == 200 || reply.status == 500) answer = ReadAcsMethodsReply(reply.body);
        if (!answer) {
            return fail("expected GetRPCMethodsResponse, got HTTP status " +
                        std::to_string(reply.status));
        }
        log(answer->fault ? "the ACS answered GetRPCMethods with fault " + answer->faultCode +
                                " (" + answer->faultString + ")"
                          : "the ACS offers these RPC methods: " + Join(answer->methods));
    }
    for (const auto& transfer : transfers) {
        std::string message = BuildTransferComplete(transfer, names, nextMessageId());
        if (!send(message) || !expect("TransferCompleteResponse")) return false;
        // Counted one by one, so a session failing partway trims only the transfers the ACS
        // acknowledged.
        ++*transfersAcknowledged;
    }
    // The empty POST tells the ACS the device has nothing more to send; its answer is the first
    // ACS request.
    if (!send("")) return false;
    for (std::size_t count = 0; count < kMaxRequestsPerSession; ++count) {
        if (reply.status == 204 || (reply.status == 200 && IsBlank(reply.body))) return true;
        if (reply.status != 200) {
            return fail("the ACS answered with HTTP status " + std::to_string(reply.status));
        }
        {
            std::lock_guard lock(mutex_);
            constexpr std::size_t kMostKept = 10000;
            // Only the first 10000 method names are kept; later ones are silently not recorded.
            if (rpcsAsked_.size() < kMostKept) rpcsAsked_.push_back(AcsMessageMethod(reply.body));
        }
        if (options_.dropOnBranchValues && IsBranchValuesRequest(reply.body)) {
            // Some gateways choke on a branch read: no answer, the connection
            // closed, and the session tried again a little later.
            *error = "dropped the session on a values request of a partial path";
            *retryable = true;
            droppedSession_ = true;
            return false;
        }
        std::optional<std::string> answer;
        {
            std::lock_guard lock(modelMutex_);
            // In-session transfers receive model_ directly because modelMutex_ is already held
            // here and std::mutex cannot be locked twice by one thread.
            RpcContext context{model_, options_, after, [&](const TransferJob& job) {
                                   return RunTransfer(job, model_, stopping_, nullptr);
                               }};
            answer = AnswerAcsRequest(reply.body, context, error);
        }
        // AnswerAcsRequest has set the error; retryable stays false, so no retry follows.
        if (!answer) return false;
        if (!send(*answer)) return false;
    }
    *error = "the ACS sent too many requests in one session";
    return false;
}

std::vector<std::string> CpeSimulator::rpcsAsked() const {
    std::lock_guard lock(mutex_);
    return rpcsAsked_;
}

// Example of event trimming: with {"1 BOOT", "2 PERIODIC"} sent, success drops both, a failure
// with retry keeps both, and a failure without retry drops only "2 PERIODIC". Events queued after
// the snapshot were never in `sent`, so they stay.
std::string CpeSimulator::finishSession(bool ok, bool retry, const std::vector<InformEvent>& sent,
                                        std::size_t acknowledged, const std::string& error) {
    std::lock_guard lock(mutex_);
    // A retry is the same session tried again, so it keeps even the one-shot events.
    auto delivered = [&](const InformEvent& event) {
        bool wasSent = std::find(sent.begin(), sent.end(), event) != sent.end();
        return wasSent && (ok || (!retry && IsOneShot(event.code)));
    };
    std::erase_if(pendingEvents_, delivered);
    // New transfers are only appended, so the first `acknowledged` entries are exactly the ones
    // the ACS confirmed; min keeps the erase within bounds.
    pendingTransfers_.erase(
        pendingTransfers_.begin(),
        pendingTransfers_.begin() +
            static_cast<std::ptrdiff_t>(std::min(acknowledged, pendingTransfers_.size())));
    lastError_ = ok ? std::string() : error;
    // Counted whatever the outcome; runOneSession and waitForSessions wait on it.
    ++sessionsFinished_;
    std::string note;
    if (ok || !retry) {
        // A failure without retry leaves retries_ as it is, so the next Inform's RetryCount keeps
        // counting.
        if (ok) retries_ = 0;
        retryAt_.reset();
    } else {
        // retries_ is raised first, so the first retry draws from window 1; the wait is drawn
        // uniformly between its bounds.
        RetryWindow window = SessionRetryWindow(++retries_, options_.retryMinWaitSeconds,
                                                options_.retryIntervalMultiplier);
        double wait = std::uniform_real_distribution<double>(window.low, window.high)(random_);
        retryAt_ = Clock::now() + ClockSeconds(wait);
        note = "will retry the session in " + Seconds(wait) + " seconds (retry " +
               std::to_string(retries_) + ")";
    }
    changed_.notify_all();
    return note;
}

// Queues the TransferComplete of a finished transfer for the next session.
void CpeSimulator::reportTransferLocked(const TransferResult& result) {
    // Two transfers share one "7 TRANSFER COMPLETE", and two with the same key share one M event,
    // but every TransferResult is queued.
    pendingTransfers_.push_back(result);
    addEventLocked("7 TRANSFER COMPLETE");
    addEventLocked(result.upload ? "M Upload" : "M Download", result.commandKey);
}

// Releases every held transfer whose due time has passed; the true return is what makes workerLoop
// ask for a session.
bool CpeSimulator::releaseDueTransfersLocked(Clock::time_point now) {
    bool released = false;
    std::erase_if(heldTransfers_, [&](const HeldTransfer& held) {
        if (held.due > now) return false;
        reportTransferLocked(held.result);
        released = true;
        return true;
    });
    return released;
}

bool CpeSimulator::releaseDueInformsLocked(Clock::time_point now) {
    bool released = false;
    std::erase_if(scheduledInforms_, [&](const ScheduledInform& scheduled) {
        if (scheduled.due > now) return false;
        // Several due informs merge into one "3 SCHEDULED" but keep one "M ScheduleInform" per
        // command key.
        addEventLocked("3 SCHEDULED");
        addEventLocked("M ScheduleInform", scheduled.commandKey);
        released = true;
        return true;
    });
    return released;
}

// Does what the ACS asked for once the session is over, then asks for the
// session that reports it.
void CpeSimulator::performAfterSession(const AfterSession& after, Clock::time_point sessionEnded) {
    // Transfers run one after another; a stop during any delay abandons the rest, including
    // diagnostics and any reset or reboot.
    bool followUp = false;
    for (const auto& job : after.transfers) {
        if (job.delaySeconds > 0 && !waitOrStop(std::chrono::seconds(job.delaySeconds))) return;
        std::string downloaded;
        TransferResult result;
        {
            std::lock_guard lock(modelMutex_);
            result = RunTransfer(job, model_, stopping_, &downloaded);
        }
        log(std::string(job.upload ? "upload" : "download") + " of " + job.url + ": " +
            (result.faultCode == 0 ? "done" : result.faultString));
        std::lock_guard lock(mutex_);
        if (!job.upload && result.faultCode == 0) lastDownload_ = std::move(downloaded);
        // The due time counts from the session's end, so with a 30 s delay a transfer that itself
        // took 40 s is already due at the worker's next pass. Held transfers do not set followUp.
        if (options_.transferCompleteDelaySeconds > 0) {
            // Reported in a session of its own once the delay since this session has passed.
            auto delay = ClockSeconds(options_.transferCompleteDelaySeconds);
            heldTransfers_.push_back({sessionEnded + delay, result});
            continue;
        }
        reportTransferLocked(result);
        followUp = true;
    }
    // One "8 DIAGNOSTICS COMPLETE" covers a ping and a traceroute run together.
    if (after.diagnostics || after.traceRoute) {
        {
            std::lock_guard lock(modelMutex_);
            if (after.diagnostics) RunSimulatedPing(model_);
            if (after.traceRoute) RunSimulatedTraceRoute(model_);
        }
        std::lock_guard lock(mutex_);
        addEventLocked("8 DIAGNOSTICS COMPLETE");
        followUp = true;
    }
    if (after.scheduleInform) {
        std::lock_guard lock(mutex_);
        // Counted from the ScheduleInform, which came within the session.
        scheduledInforms_.push_back(
            {sessionEnded + ClockSeconds(after.scheduleDelaySeconds), after.scheduleCommandKey});
    }
    // Discards everything queued so far, including what this call just queued, and restores the
    // post-prepareModel snapshot. A reboot asked in the same session is then ignored by the else.
    if (after.factoryReset) {
        {
            std::lock_guard lock(modelMutex_);
            model_ = initialModel_;
        }
        std::lock_guard lock(mutex_);
        pendingEvents_.clear();
        pendingTransfers_.clear();
        heldTransfers_.clear();
        scheduledInforms_.clear();
        addEventLocked("0 BOOTSTRAP");
        addEventLocked("1 BOOT");
        followUp = true;
    } else if (after.reboot) {
        std::lock_guard lock(mutex_);
        addEventLocked("M Reboot", after.rebootCommandKey);
        addEventLocked("1 BOOT");
        followUp = true;
    }
    // No notify is needed: only the worker thread runs this, and its next wait sees sessionWanted_
    // already true.
    if (followUp) {
        std::lock_guard lock(mutex_);
        sessionWanted_ = true;
    }
}

}  // namespace halyard
