/*
 * A scripted ACS for tests, served by libmicrohttpd on loopback. OnAccess gathers each request
 * body across repeated callbacks and passes the complete request to handle. Under one mutex,
 * handle serves GET files, stores PUT uploads, checks optional Basic credentials and records every
 * other request as a post. It can fail a set number of posts, answers Inform, GetRPCMethods and
 * TransferComplete by itself, and otherwise sends the next scripted reply; when there is none it
 * sends an empty 204 and counts a closed session. Setters take the same mutex so a test can change
 * behaviour while the daemon runs. The free functions build request envelopes, pull tag text from
 * replies and issue a plain curl GET.
 */
#include "ScriptedAcs.h"

#include <curl/curl.h>
#include <microhttpd.h>

#include <cstring>

#include "../support/Loopback.h"

namespace halyard::test {

namespace {

// An absent header comes back as an empty string.
std::string Header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

// MUST_COPY lets the body string go away after the call. Content-Type is sent only with a
// non-empty body, and the response is released once queued.
MHD_Result Send(MHD_Connection* connection, unsigned status, const std::string& body,
                const char* contentType = "text/xml; charset=utf-8") {
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!body.empty()) MHD_add_response_header(response, "Content-Type", contentType);
    MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

// libmicrohttpd calls this first with *state null, which allocates the body and returns. It then
// calls once per chunk of upload data with *size non-zero, where zeroing *size marks the chunk
// consumed. A final call with *size zero passes the whole request to handle.
MHD_Result OnAccess(void* self, MHD_Connection* connection, const char* url, const char* method,
                    const char*, const char* data, std::size_t* size, void** state) {
    if (*state == nullptr) {
        *state = new std::string;
        return MHD_YES;
    }
    auto* body = static_cast<std::string*>(*state);
    if (*size != 0) {
        body->append(data, *size);
        *size = 0;
        return MHD_YES;
    }
    return static_cast<MHD_Result>(
        static_cast<ScriptedAcs*>(self)->handle(connection, url, method, *body));
}

// Frees the body of each request when it ends, whether or not it was answered.
void OnCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<std::string*>(*state);
    *state = nullptr;
}

// Finds ":ID " and returns the text between the next '>' and the following '<'. For <cwmp:ID
// SOAP-ENV:mustUnderstand="1">abc</cwmp:ID> this gives "abc"; if no ID is present it gives an
// empty string.
std::string IdOf(const std::string& body) {
    std::size_t at = body.find(":ID ");
    if (at == std::string::npos) return {};
    std::size_t start = body.find('>', at);
    std::size_t end = body.find('<', start);
    return start == std::string::npos || end == std::string::npos
               ? std::string()
               : body.substr(start + 1, end - start - 1);
}

}  // namespace

// By default GetRPCMethods is answered with three methods, sent with the status rpcMethodsStatus_
// holds until answerGetRpcMethods replaces both.
ScriptedAcs::ScriptedAcs()
    : rpcMethodsBody_(
          "<cwmp:GetRPCMethodsResponse><MethodList SOAP-ENC:arrayType=\"xsd:string[3]\">"
          "<string>Inform</string><string>TransferComplete</string>"
          "<string>GetRPCMethods</string></MethodList></cwmp:GetRPCMethodsResponse>") {}

ScriptedAcs::~ScriptedAcs() {
    if (daemon_) MHD_stop_daemon(daemon_);
}

bool ScriptedAcs::start() {
    sockaddr_in address = LoopbackAddress();
    // With one thread per connection, handle can run on several threads at once, which is why
    // every shared field sits behind mutex_.
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0,
                               nullptr, nullptr, &OnAccess, this, MHD_OPTION_SOCK_ADDR,
                               reinterpret_cast<sockaddr*>(&address), MHD_OPTION_NOTIFY_COMPLETED,
                               &OnCompleted, nullptr, MHD_OPTION_END);
    if (!daemon_) return false;
    // The bound port is read back from the daemon, so url() works even when the port was chosen by
    // the system.
    port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    return true;
}

std::string ScriptedAcs::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Replaces whatever is left of the script. Each entry is sent as a whole body, and an empty entry
// ends the session with a 204.
void ScriptedAcs::script(std::vector<std::string> replies) {
    std::lock_guard lock(mutex_);
    script_.assign(replies.begin(), replies.end());
}

// An empty user leaves the check off, because handle asks for credentials only when basicUser_ is
// non-empty.
void ScriptedAcs::requireBasic(std::string user, std::string password) {
    std::lock_guard lock(mutex_);
    basicUser_ = std::move(user);
    basicPassword_ = std::move(password);
}

void ScriptedAcs::serveFile(const std::string& path, std::string content) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(content);
}

// The next count posts are still recorded, then answered with status, or dropped without an answer
// when status is 0.
void ScriptedAcs::failNextPosts(std::size_t count, unsigned status) {
    std::lock_guard lock(mutex_);
    failures_ = count;
    failureStatus_ = status;
}

void ScriptedAcs::answerGetRpcMethods(std::string bodyElement, unsigned status) {
    std::lock_guard lock(mutex_);
    rpcMethodsBody_ = std::move(bodyElement);
    rpcMethodsStatus_ = status;
}

std::vector<RecordedRequest> ScriptedAcs::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

// Picks out the recorded posts whose body holds ":Inform>".
std::vector<RecordedRequest> ScriptedAcs::informs() const {
    std::vector<RecordedRequest> out;
    for (auto& post : posts()) {
        if (post.body.find(":Inform>") != std::string::npos) out.push_back(post);
    }
    return out;
}

// A path that was never PUT gives an empty string.
std::string ScriptedAcs::uploaded(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = uploads_.find(path);
    return it == uploads_.end() ? std::string() : it->second;
}

// Returns true as soon as the condition holds and false once the timeout has passed. The condition
// is checked without mutex_ held because it takes that lock itself.
bool ScriptedAcs::waitFor(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout) const {
    // Short slices: the condition takes the lock itself, so a wake-up can slip by.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

bool ScriptedAcs::waitForPosts(std::size_t count, std::chrono::milliseconds timeout) const {
    return waitFor([&] { return posts().size() >= count; }, timeout);
}

// Closed sessions are counted each time handle answers 204 with nothing left to send.
bool ScriptedAcs::waitForClosedSessions(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
    return waitFor(
        [&] {
            std::lock_guard lock(mutex_);
            return closedSessions_ >= count;
        },
        timeout);
}

// Order matters. GET and PUT skip both the credential check and the recording. A post with wrong
// credentials is rejected before it is recorded, so it never appears in posts(), while a post that
// fails on purpose is recorded first.
int ScriptedAcs::handle(MHD_Connection* connection, const std::string& url,
                        const std::string& method, std::string& body) {
    std::unique_lock lock(mutex_);
    if (method == "GET") {
        auto it = files_.find(url);
        if (it == files_.end()) return Send(connection, 404, "missing", "text/plain");
        return Send(connection, 200, it->second, "application/octet-stream");
    }
    if (method == "PUT") {
        uploads_[url] = body;
        changed_.notify_all();
        return Send(connection, 200, "");
    }
    if (!basicUser_.empty()) {
        char* password = nullptr;
        char* user = MHD_basic_auth_get_username_password(connection, &password);
        bool ok = user && password && basicUser_ == user && basicPassword_ == password;
        if (user) MHD_free(user);
        if (password) MHD_free(password);
        if (!ok) {
            MHD_Response* response =
                MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
            // Answers 401 with realm "Halyard" and an empty body.
            MHD_Result result = MHD_queue_basic_auth_fail_response(connection, "Halyard", response);
            MHD_destroy_response(response);
            return result;
        }
    }
    RecordedRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.authorization = Header(connection, "Authorization");
    request.contentType = Header(connection, "Content-Type");
    request.transferEncoding = Header(connection, "Transfer-Encoding");
    request.connection = Header(connection, "Connection");
    request.arrived = std::chrono::steady_clock::now();
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // The client port is recorded only for IPv4 clients.
    if (info && info->client_addr->sa_family == AF_INET) {
        request.clientPort =
            ntohs(reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_port);
    }
    posts_.push_back(request);
    changed_.notify_all();
    if (failures_ > 0) {
        --failures_;
        if (failureStatus_ == 0) return MHD_NO;  // drops the connection unanswered
        return Send(connection, failureStatus_, "");
    }

    // Inform, GetRPCMethods and TransferComplete are answered here without using up the script;
    // every other post takes the next script entry.
    std::string id = IdOf(body);
    if (body.find(":Inform>") != std::string::npos) {
        return Send(connection, 200,
                    AcsEnvelope(id,
                                "<cwmp:InformResponse><MaxEnvelopes>1</MaxEnvelopes>"
                                "</cwmp:InformResponse>"));
    }
    if (body.find(":GetRPCMethods>") != std::string::npos) {
        return Send(connection, rpcMethodsStatus_, AcsEnvelope(id, rpcMethodsBody_));
    }
    if (body.find(":TransferComplete>") != std::string::npos) {
        return Send(connection, 200,
                    AcsEnvelope(id,
                                "<cwmp:TransferCompleteResponse>"
                                "</cwmp:TransferCompleteResponse>"));
    }
    std::string next;
    if (!script_.empty()) {
        next = script_.front();
        script_.pop_front();
    }
    // Both a script that has run out and an empty entry close the session with 204 and wake any
    // waitForClosedSessions.
    if (next.empty()) {
        ++closedSessions_;
        changed_.notify_all();
        return Send(connection, 204, "");
    }
    return Send(connection, 200, next);
}

// Wraps body in a SOAP envelope with the cwmp namespace and puts id in the cwmp:ID header.
std::string AcsEnvelope(const std::string& id, const std::string& body) {
    return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:cwmp=\"urn:dslforum-org:cwmp-1-0\"><SOAP-ENV:Header>"
           "<cwmp:ID SOAP-ENV:mustUnderstand=\"1\">" +
           id +
           "</cwmp:ID></SOAP-ENV:Header><SOAP-ENV:Body "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
           body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Returns the text from the first <tag> up to the next '<', or "<absent>" when the tag is missing;
// a tag written with attributes is not matched. For example TextOf("<a><b>5</b></a>", "b") gives
// "5".
std::string TextOf(const std::string& text, const std::string& tag) {
    std::string open = "<" + tag + ">";
    std::size_t at = text.find(open);
    if (at == std::string::npos) return "<absent>";
    at += open.size();
    return text.substr(at, text.find('<', at) - at);
}

// Uses HTTP/1.0 with a 10 second timeout and throws the body away. An authMask of 0 sends no
// credentials. The result is the response status, or 0 when the transfer fails.
long HttpGet(const std::string& url, const std::string& user, const std::string& password,
             unsigned long authMask) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION,
        +[](char*, size_t size, size_t count, void*) { return size * count; });
    if (authMask != 0) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, authMask);
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    }
    curl_easy_cleanup(curl);
    return status;
}

}  // namespace halyard::test

namespace halyard::test {

// Collects the text of every <tag> in order, each search resuming just after the previous opening
// tag.
std::vector<std::string> AllTextsOf(const std::string& text, const std::string& tag) {
    std::vector<std::string> out;
    std::string open = "<" + tag + ">";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        at += open.size();
        out.push_back(text.substr(at, text.find('<', at) - at));
    }
    return out;
}

// Sent with the fixed ID "acs:GetNames"; nextLevel is inserted as given.
std::string GetNamesRequest(const std::string& path, const std::string& nextLevel) {
    return AcsEnvelope("acs:GetNames", "<cwmp:GetParameterNames><ParameterPath>" + path +
                                           "</ParameterPath><NextLevel>" + nextLevel +
                                           "</NextLevel></cwmp:GetParameterNames>");
}

std::string GetValuesRequest(const std::string& path) {
    return AcsEnvelope(
        "acs:GetValues",
        "<cwmp:GetParameterValues><ParameterNames SOAP-ENC:arrayType=\"xsd:string[1]\">"
        "<string>" +
            path + "</string></ParameterNames></cwmp:GetParameterValues>");
}

// The arrayType count follows the number of names, so two names give xsd:string[2].
std::string GetValuesByNamesRequest(const std::vector<std::string>& names, const std::string& id) {
    std::string items;
    for (const auto& name : names) items += "<string>" + name + "</string>";
    return AcsEnvelope(id,
                       "<cwmp:GetParameterValues><ParameterNames SOAP-ENC:arrayType=\"xsd:string[" +
                           std::to_string(names.size()) + "]\">" + items +
                           "</ParameterNames></cwmp:GetParameterValues>");
}

// Builds a single ParameterValueStruct whose xsi:type is type, with the literal ParameterKey
// "null".
std::string SetRequest(const std::string& name, const std::string& type, const std::string& value,
                       const std::string& id) {
    return AcsEnvelope(id,
                       "<cwmp:SetParameterValues><ParameterList "
                       "SOAP-ENC:arrayType=\"cwmp:ParameterValueStruct[1]\"><ParameterValueStruct>"
                       "<Name>" +
                           name + "</Name><Value xsi:type=\"" + type + "\">" + value +
                           "</Value></ParameterValueStruct></ParameterList>"
                           "<ParameterKey>null</ParameterKey></cwmp:SetParameterValues>");
}

}  // namespace halyard::test
