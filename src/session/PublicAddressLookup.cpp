#include "session/PublicAddressLookup.h"

#include <arpa/inet.h>

#include <algorithm>
#include <memory>

#include "session/CurlSession.h"
#include "store/SettingsRegistry.h"

namespace halyard {

namespace {

constexpr std::size_t kAnswerLimit = 32;

// Keeps the first 32 bytes; refusing more ends the transfer, which is all
// that is wanted once they are in.
std::size_t KeepFirstBytes(char* data, std::size_t size, std::size_t count, void* target) {
    auto& answer = *static_cast<std::string*>(target);
    const std::size_t bytes = size * count;
    const std::size_t room = kAnswerLimit - answer.size();
    answer.append(data, std::min(bytes, room));
    return bytes <= room ? bytes : 0;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool IsIpAddress(const std::string& text) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

std::string LookUpPublicAddress(const std::string& url, CurlSession& session, std::string* why) {
    const auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return std::string();
    };
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) return fail("no transfer could be set up");
    std::string answer;
    session.applyCommonOptions(easy.get());
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &KeepFirstBytes);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &answer);
    const CURLcode result = session.perform(easy.get());
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && answer.size() == kAnswerLimit)) {
        return fail(curl_easy_strerror(result));
    }
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // An error page is no address.
    if (status != 200) return fail("it answered HTTP status " + std::to_string(status));
    const std::string address = Trim(answer.substr(0, answer.find('\0')));
    return IsIpAddress(address) ? address : fail("its answer is not an address");
}

std::string LookUpPublicAddress(const std::string& url, const std::atomic<bool>* abortFlag) {
    CurlSession session([abortFlag] { return abortFlag && abortFlag->load(); });
    return LookUpPublicAddress(url, session);
}

std::string PublicAddressUrlOrDefault(const SettingsRegistry& registry) {
    const auto url = registry.value("Software\\Halyard", "PublicAddressUrl");
    return url && !url->empty() ? *url : std::string(kDefaultPublicAddressUrl);
}

}  // namespace halyard
