/*
 * Runs one file transfer with libcurl and reports it as a TransferResult. RunTransfer checks the
 * URL scheme, applies the shared device options and, for an Upload, sends the text built by
 * UploadContent. Any response body goes through WriteToSink, which caps it in memory. Curl errors
 * and non-2xx statuses become fault 9010 for downloads or 9011 for uploads.
 */
#include "sim/FileTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "sim/CurlTransfer.h"
#include "sim/TimeText.h"
#include "util/DelimitedText.h"

namespace halyard {

namespace {

// A response body may hold at most 64 MiB in memory.
constexpr std::size_t kMaxDownloadBytes = 64u * 1024 * 1024;

struct Sink {
    std::string* data;
    bool tooLarge = false;
};

size_t WriteToSink(char* ptr, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t bytes = size * count;
    // Taking fewer bytes than offered makes curl abort with a write error; tooLarge lets
    // RunTransfer report "File too large" instead of curl's own text.
    if (sink->data->size() + bytes > kMaxDownloadBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->data->append(ptr, bytes);
    return bytes;
}

}  // namespace

bool IsSupportedTransferUrl(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return head.starts_with("http://") || head.starts_with("https://");
}

std::string UploadContent(const std::string& fileType, const DataModel& model) {
    // File types starting with 2 or 4 get a one-line log; any other type gets the model as CSV in
    // the same five columns that ModelCsv reads.
    if (fileType.starts_with("2") || fileType.starts_with("4")) {
        return UtcNowText() + " simulated gateway log: system up, no errors\n";
    }
    std::string out = "Parameter,Object,Writable,Value,Value type\r\n";
    for (const auto& entry : model.entries()) {
        AppendDelimitedField(out, entry.name, ',');
        out += entry.object ? ",1," : ",0,";
        out += entry.writable ? "1," : "0,";
        AppendDelimitedField(out, entry.value, ',');
        out += ',';
        out += entry.type;
        out += "\r\n";
    }
    return out;
}

TransferResult RunTransfer(const TransferJob& job, const DataModel& model,
                           const std::atomic<bool>& stopping, std::string* downloaded) {
    TransferResult result;
    result.upload = job.upload;
    result.commandKey = job.commandKey;
    result.startTime = UtcNowText();
    int failureCode = job.upload ? 9011 : 9010;

    auto finish = [&](int code, std::string text) {
        result.faultCode = code;
        result.faultString = std::move(text);
        result.completeTime = UtcNowText();
        // On any fault both times become kUnknownTime, so only a successful transfer reports real
        // times.
        if (code != 0) result.startTime = result.completeTime = kUnknownTime;
        return result;
    };
    if (!IsSupportedTransferUrl(job.url)) return finish(9013, "Unsupported protocol");

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return finish(failureCode, "Internal error");
    CURL* h = curl.get();
    SetDeviceTransferOptions(h, job.url, job.username, job.password, stopping);

    std::string received;
    Sink sink{&received};
    std::string content;
    // source points at content, which is filled only for an upload and must stay alive until
    // curl_easy_perform returns.
    CurlBodySource source{&content};
    if (job.upload) {
        content = UploadContent(job.fileType, model);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        SetCurlBodySource(h, source);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(content.size()));
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        std::string text = sink.tooLarge ? "File too large" : curl_easy_strerror(code);
        return finish(failureCode, text);
    }
    // A transfer that curl completes can still fail on status, e.g. a 404 becomes "HTTP status
    // 404".
    if (status < 200 || status > 299) {
        return finish(failureCode, "HTTP status " + std::to_string(status));
    }
    // The body reaches the caller only for a successful download; whatever a server sends back to
    // an upload is dropped.
    if (!job.upload && downloaded) *downloaded = std::move(received);
    return finish(0, "");
}

}  // namespace halyard
