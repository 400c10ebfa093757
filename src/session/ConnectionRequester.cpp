#include "session/ConnectionRequester.h"

#include <algorithm>
#include <set>
#include <vector>

#include "cwmp/SecretMask.h"
#include "session/ConnectionTarget.h"
#include "util/AsciiCase.h"

namespace halyard {

namespace {

// The body of any answer is read and dropped.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

// The status line's code, or 0 when no answer came. A proxy refusing a
// tunnel reports through the CONNECT code instead.
int ResponseStatus(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0) curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &status);
    return static_cast<int>(status);
}

std::string WwwAuthenticate(CURL* easy) {
    curl_header* header = nullptr;
    if (curl_easy_header(easy, "WWW-Authenticate", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) {
        return {};
    }
    return header->value;
}

// The schemes the WWW-Authenticate headers of one request's response offer,
// in lower case ("basic", "digest"); request -1 is the last one.
std::vector<std::string> ChallengeSchemes(CURL* easy, int request) {
    std::vector<std::string> schemes;
    curl_header* header = nullptr;
    for (std::size_t i = 0;
         curl_easy_header(easy, "WWW-Authenticate", i, CURLH_HEADER, request, &header) == CURLHE_OK;
         ++i) {
        const std::string value = header->value;
        schemes.push_back(FoldAsciiCase(value.substr(0, value.find_first_of(" ,"))));
        if (i + 1 >= header->amount) break;
    }
    return schemes;
}

// Whether a response of the last transfer challenged for Basic alone (curl
// prefers any stronger scheme offered beside it, and keeps to the scheme it
// picked for later transfers on the handle).
bool OfferedBasicOnly(CURL* easy) {
    for (int request = 0; curl_easy_nextheader(easy, CURLH_HEADER, request, nullptr); ++request) {
        const std::vector<std::string> schemes = ChallengeSchemes(easy, request);
        if (!schemes.empty() && std::all_of(schemes.begin(), schemes.end(),
                                            [](const std::string& s) { return s == "basic"; })) {
            return true;
        }
    }
    return false;
}

// Whether the last response's challenges include Digest.
bool OffersDigest(CURL* easy) {
    const std::vector<std::string> schemes = ChallengeSchemes(easy, -1);
    return std::find(schemes.begin(), schemes.end(), "digest") != schemes.end();
}

// A device may accept with 200 or with 204 No Content; both mean it will open
// a session.
bool Accepted(int status) { return status == 200 || status == 204; }

}  // namespace

ConnectionRequester::ConnectionRequester(ConnectionRequestSettings settings,
                                         ObserverLink& waitDialog, SessionLogs& logs)
    : settings_(std::move(settings)),
      waitDialog_(waitDialog),
      logs_(logs),
      session_([this] { return !waitDialog_.isSet(); }) {}

ConnectionRequester::~ConnectionRequester() = default;

void ConnectionRequester::abort() { session_.abort(); }

bool ConnectionRequester::stopped() const { return session_.stopped(); }

void ConnectionRequester::log(const std::string& message) { logs_.writeConnectionLog(message); }

bool ConnectionRequester::run(const std::function<void()>& handOver) {
    lastStatus_ = 0;
    transferCode_ = CURLE_OK;
    // A Stop before the first step leaves nothing after its own log line.
    if (stopped()) return false;
    ConnectionTarget target = SplitCpeAddress(settings_.cpeAddress, settings_.cpePath);
    if (settings_.cpeAddress.empty()) {
        const std::string url = settings_.publicAddressUrl.empty() ? kDefaultPublicAddressUrl
                                                                   : settings_.publicAddressUrl;
        std::string why;
        // A third party is asked: the log names it.
        log("Asking " + url + " for this computer's public address");
        target.host = LookUpPublicAddress(url, session_, &why);
        if (stopped()) return false;
        // Said as what it is: no connection request was sent.
        if (target.host.empty()) {
            failure_ = "Could not learn this computer's public address from " + url + ": " + why;
            return outcome(handOver);
        }
    }
    address_ = HostAndPort(target, settings_.cpePort);
    log("Connecting to " + DisplayUrl(target, settings_.cpePort));
    log(settings_.cpeProxy.empty()
            ? "Openning request"
            : "Openning request using proxy " + MaskUrlPassword(settings_.cpeProxy));
    if (EasyHandle easy = openRequest(RequestUrl(target, settings_.cpePort))) {
        if (!settings_.cpeUsername.empty() || !settings_.cpePassword.empty()) {
            log("Setting connection credentials");
            serverCredentials_ = true;
            curl_easy_setopt(easy.get(), CURLOPT_USERNAME, settings_.cpeUsername.c_str());
            curl_easy_setopt(easy.get(), CURLOPT_PASSWORD, settings_.cpePassword.c_str());
        }
        attempt(easy.get(), target.host);
    }
    return outcome(handOver);
}

// No handle when the address makes no URL: the request then ends as no reply.
ConnectionRequester::EasyHandle ConnectionRequester::openRequest(const std::string& url) {
    EasyHandle easy(url.empty() ? nullptr : curl_easy_init(), curl_easy_cleanup);
    if (!easy) return easy;
    CURL* h = easy.get();
    session_.applyCommonOptions(h);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // TR-069 asks for an HTTP/1.1 GET; a device with a strict stack refuses 1.0.
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Discard);
    // The request names no accept types: "Accept:" drops libcurl's "Accept: */*".
    headers_.reset(curl_slist_append(nullptr, "Accept:"));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get());
    // Offer credentials to whichever scheme the device or proxy asks for.
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    // Without a proxy of the profile's own, libcurl follows the system's
    // proxy settings (http_proxy, no_proxy).
    if (!settings_.cpeProxy.empty()) {
        // The profile's proxy is used for every host: no_proxy does not bypass it.
        curl_easy_setopt(h, CURLOPT_PROXY, settings_.cpeProxy.c_str());
        curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    }
    return easy;
}

// Up to the same status twice: 200 or 204 succeeds, 401 and 407 ask the operator
// and try again, anything else gets one more try unchanged. A status seen
// before ends the attempts even when others came between, so a device that
// answers two statuses in turn cannot keep the requests (and the prompts and
// log lines) going for ever.
void ConnectionRequester::attempt(CURL* easy, const std::string& host) {
    std::set<int> seen;
    while (!stopped()) {
        log("Sending connection request");
        // A reused handle keeps the method of its last transfer; make it a GET again.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        transferCode_ = session_.perform(easy);
        if (stopped()) return;
        const int status = ResponseStatus(easy);
        if (status == 0) return;  // nothing came back: the send failed
        log("Waiting for connection response");
        // Server credentials set on a handle that met a Basic challenge were
        // sent in Basic form by this transfer.
        basicOffered_ = basicOffered_ || OfferedBasicOnly(easy);
        if (!basicNoted_ && basicOffered_ && serverCredentials_) {
            log("The device asked for Basic authentication: the password went unencrypted.");
            basicNoted_ = true;
        }
        lastStatus_ = status;
        if (!seen.insert(status).second) return;
        if (Accepted(status)) {
            log("Successful response (" + std::to_string(status) + ")");
            return;
        }
        if (status == 401 || status == 407) {
            const bool proxy = status == 407;
            log(proxy ? "Unauthorized proxy response (407)" : "Unauthorized server response (401)");
            log(proxy ? "Requesting proxy credentials from user"
                      : "Requesting server credentials from user");
            const Credentials typed = promptForCredentials(easy, host).value_or(Credentials{});
            if (stopped()) return;
            log(proxy ? "Setting user credentials to proxy" : "Setting user credentials to server");
            const std::string user = UpToNul(typed.username), password = UpToNul(typed.password);
            // Nothing typed (or a cancelled prompt) sends the request again with no
            // credentials at all, rather than an empty user name and password.
            const bool none = user.empty() && password.empty();
            if (!proxy) serverCredentials_ = !none;
            curl_easy_setopt(easy, proxy ? CURLOPT_PROXYUSERNAME : CURLOPT_USERNAME,
                             none ? nullptr : user.c_str());
            curl_easy_setopt(easy, proxy ? CURLOPT_PROXYPASSWORD : CURLOPT_PASSWORD,
                             none ? nullptr : password.c_str());
        }
    }
}

// The realm comes from WWW-Authenticate even after a 407, whose challenge is
// in Proxy-Authenticate: the prompt then names no realm.
std::optional<Credentials> ConnectionRequester::promptForCredentials(CURL* easy,
                                                                     const std::string& host) {
    // curl answers Digest whenever it is offered.
    const std::string message =
        CredentialPromptMessage(host, RealmOf(WwwAuthenticate(easy)), !OffersDigest(easy));
    const auto observer = waitDialog_.get();
    if (!observer) return std::nullopt;
    return observer->askCredentials(message);
}

std::string ConnectionRequester::failureText() const {
    return failure_.empty() ? StatusText(lastStatus_) : failure_;
}

ConnectionProblem ConnectionRequester::problem() const {
    if (Accepted(lastStatus_) || lastStatus_ != 0 || !failure_.empty() ||
        !settings_.cpeProxy.empty() || address_.empty()) {
        return ConnectionProblem::None;
    }
    switch (transferCode_) {
        case CURLE_COULDNT_CONNECT:  // refused, or no route to the host
            return ConnectionProblem::Refused;
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_WEIRD_SERVER_REPLY:
            return ConnectionProblem::NoReply;
        default:
            return ConnectionProblem::None;
    }
}

bool ConnectionRequester::outcome(const std::function<void()>& handOver) {
    if (stopped()) return false;
    if (Accepted(lastStatus_)) {
        log("Connection established.");
        if (handOver) handOver();
        return true;
    }
    const std::string text = failureText();
    if (const auto observer = waitDialog_.get()) {
        observer->closeWaitDialog();
        if (const ConnectionProblem kind = problem(); kind != ConnectionProblem::None) {
            observer->connectionFailed(kind, address_, "Error: " + text);
        } else {
            observer->showMessage("Error: " + text);
        }
        log("Connection failed, " + text + ".");
    }
    return false;
}

}  // namespace halyard
