#pragma once

#include <exception>
#include <optional>
#include <string_view>
#include <thread>

#include "cwmp/SecretMask.h"

namespace halyard {

// The secrets of a large body looked for on a thread of their own from the
// moment it comes: while its tags are read and the lines before its own are
// written, the other core would otherwise wait. The body must stay as it is
// until places() has returned or this is gone.
class SecretScanAhead {
  public:
    explicit SecretScanAhead(std::string_view body);
    ~SecretScanAhead();
    SecretScanAhead(const SecretScanAhead&) = delete;
    SecretScanAhead& operator=(const SecretScanAhead&) = delete;

    // The places, once found; found here when no thread could be started.
    const SecretPlaces& places();

  private:
    std::string_view body_;
    std::optional<SecretPlaces> places_;
    std::exception_ptr error_;
    std::thread scanning_;
};

}  // namespace halyard
