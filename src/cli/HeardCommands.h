#pragma once

#include <cstdint>
#include <string>

namespace halyard::cli {

struct CliContext;

// What "listen" was told.
struct ListenOptions {
    std::string acsPort = "8080";
    std::string acsPath;           // empty: any path
    unsigned durationSeconds = 0;  // 0: until Ctrl-C
    bool json = false;             // one JSON object a line
    bool loopbackOnly = false;
};

// heard, listen, device add-heard. Each returns the exit code.
class HeardCommands {
  public:
    explicit HeardCommands(CliContext& context) : context_(context) {}

    // The devices heard, newest first, as table, csv or json.
    int list(const std::string& format);
    // Answers every device that informs and records it, one line each as it
    // comes, until Ctrl-C or the duration; acts on none.
    int listen(const ListenOptions& options);
    // A new stored device for a heard one: its reported connection request
    // URL, its identity pinned, the ACS port and path it was heard on.
    int addHeard(const std::string& identity, const std::string& name);

  private:
    CliContext& context_;
};

}  // namespace halyard::cli
