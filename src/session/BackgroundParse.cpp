#include "session/BackgroundParse.h"

#include <system_error>
#include <utility>

#include "cwmp/ResponseHandler.h"
#include "session/SessionLogs.h"

namespace halyard {

BackgroundParse::~BackgroundParse() {
    writeLine();
    if (reading_.joinable()) reading_.join();
}

void BackgroundParse::start(SessionLogs& logs, ResponseHandler& parser, std::string&& body,
                            SessionState& state, std::unique_ptr<SecretScanAhead> secrets) {
    finish(state);
    // Moved whole: the bytes stay where `secrets` looks at them.
    body_ = std::move(body);
    secrets_ = std::move(secrets);
    state_ = state;
    resultBefore_ = state.resultMessage;
    logs_ = &logs;
    lineWritten_ = std::promise<void>();
    const std::shared_future<void> lineWritten = lineWritten_.get_future().share();
    try {
        reading_ = std::thread([this, &parser, lineWritten] {
            try {
                // The body may be taken apart only once its line is written.
                parser.parseResponse(std::move(body_), state_,
                                     [&lineWritten] { lineWritten.wait(); });
            } catch (...) {
                error_ = std::current_exception();
            }
            lineWritten.wait();
            std::string().swap(body_);
        });
    } catch (const std::system_error&) {
        writeLineNow();
        parser.parseResponse(std::move(body_), state);
        std::string().swap(body_);
        return;
    }
    linePending_ = true;
}

void BackgroundParse::writeLine() {
    if (!linePending_) return;
    linePending_ = false;
    // The reading goes on once the line is written, or failed to be.
    struct LetReadingOn {
        std::promise<void>& written;
        ~LetReadingOn() { written.set_value(); }
    } letReadingOn{lineWritten_};
    writeLineNow();
}

void BackgroundParse::writeLineNow() {
    // Done with the body once its line is written.
    const std::unique_ptr<SecretScanAhead> secrets = std::move(secrets_);
    logs_->writeOperationXml(body_, secrets ? &secrets->places() : nullptr);
}

bool BackgroundParse::finish(SessionState& state) {
    writeLine();
    if (!reading_.joinable()) return false;
    reading_.join();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    if (state_.resultMessage != resultBefore_) {
        state.setResult(state_.resultKind, state_.resultMessage);
    }
    return true;
}

}  // namespace halyard
