/*
 * Starts the secret scan of a body on its own thread at construction; places() waits for that
 * thread, rethrows anything the scan threw, or does the scan itself when no thread was started.
 */
#include "session/SecretScanAhead.h"

#include <system_error>

namespace halyard {

SecretScanAhead::SecretScanAhead(std::string_view body) : body_(body) {
    try {
        scanning_ = std::thread([this] {
            try {
                places_.emplace(body_);
            } catch (...) {
                error_ = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // places() looks for them itself.
    }
}

SecretScanAhead::~SecretScanAhead() {
    if (scanning_.joinable()) scanning_.join();
}

const SecretPlaces& SecretScanAhead::places() {
    if (scanning_.joinable()) scanning_.join();
    if (error_) std::rethrow_exception(error_);
    // Reached only when the thread could not be started, so the body is scanned here.
    if (!places_) places_.emplace(body_);
    return *places_;
}

}  // namespace halyard
