#pragma once

namespace halyard::cli {

struct CliContext;

// Prints the two logs of the last session as they are stored, one line per
// line (CR LF made LF). Both, each under the viewer's tab name as a heading,
// unless one is asked for alone.
class LogsCommand {
  public:
    explicit LogsCommand(CliContext& context) : context_(context) {}

    int run(bool connection, bool operation);

  private:
    CliContext& context_;
};

}  // namespace halyard::cli
