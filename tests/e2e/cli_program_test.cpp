// The halyard-cli program itself: the real signal path, the environment
// switch and the exit codes as a shell sees them.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "CliHarness.h"
#include "cli/ExitCodes.h"
#include "store/DeviceProfileStore.h"

// Passed to posix_spawn, so the child inherits this process's environment, including any variable
// set just before the spawn.
extern char** environ;

namespace halyard::test {
namespace {

// halyard-cli as a child process, standard output and error in files.
class CliProcess {
  public:
    // `stdoutPath`, when given, takes standard output instead of the file.
    CliProcess(const std::filesystem::path& folder, std::vector<std::string> args,
               const std::filesystem::path& stdoutPath = {})
        : out_(stdoutPath.empty() ? folder / "out.txt" : stdoutPath), err_(folder / "err.txt") {
        // The program's path becomes argv[0]; HALYARD_BIN_DIR comes from the build.
        args.insert(args.begin(), std::string(HALYARD_BIN_DIR) + "/halyard-cli");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is /dev/null, so the child never gets a terminal to read from.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // A file the caller gives is opened without O_TRUNC, so a device such as /dev/full is
        // opened as it is; the default file starts empty.
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(),
                                         O_WRONLY | O_CREAT | (stdoutPath.empty() ? O_TRUNC : 0),
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> argv;
        // data() gives the non-const char* that argv needs; args lives until the constructor ends,
        // past the spawn.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // A failed spawn leaves pid_ at -1.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A child not yet reaped is killed and reaped, so no process outlives the test.
    ~CliProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void signal(int number) { ::kill(pid_, number); }
    // The exit code, 128 + the signal for a killed child, -1 after the deadline.
    int waitExit(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        // The value stays -1 if WaitFor gives up before the child exits.
        int code = -1;
        WaitFor(
            [&] {
                int status = 0;
                // With WNOHANG, waitpid returns 0 while the child still runs, so WaitFor keeps
                // polling.
                if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
                exited_ = true;
                // For example, a child killed by SIGKILL (9) gives 137, and a normal exit gives
                // its status.
                code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            },
            limit);
        return code;
    }
    std::string out() const { return ReadFileBytes(out_); }
    std::string err() const { return ReadFileBytes(err_); }

  private:
    std::filesystem::path out_, err_;
    pid_t pid_ = -1;
    // Set once the child is reaped, so the destructor does not signal that pid again.
    bool exited_ = false;
};

using CliProgram = CliTest;

TEST_F(CliProgram, HelpAndUsageErrors) {
    CliProcess help(root(), {"--help"});
    EXPECT_EQ(help.waitExit(), 0);
    EXPECT_NE(help.out().find("Exit codes:"), std::string::npos);

    // "get" with nothing after it is a usage error; the error goes to standard error and nothing
    // to standard output.
    CliProcess wrong(root(), {"get"});
    EXPECT_EQ(wrong.waitExit(), cli::kExitUsage);
    EXPECT_FALSE(wrong.err().empty());
    EXPECT_EQ(wrong.out(), "");
}

// What a command printed but could not write is not a success.
TEST_F(CliProgram, OutputThatCannotBeWrittenFails) {
    // Makes the device entry that "device show" below lists.
    ASSERT_EQ(run({"device", "set", "Gateway", "--cpe-port", "1"}).code, 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"devices"}, {"device", "show", "Gateway"}}) {
        // /dev/full opens normally, but every write to it fails.
        CliProcess full(root(), args, "/dev/full");
        // Each command must notice the failed write and exit with kExitOutput instead of 0.
        EXPECT_EQ(full.waitExit(), cli::kExitOutput) << args[0];
        EXPECT_EQ(full.err(), "Error: Standard output could not be written.\n") << args[0];
    }
}

TEST_F(CliProgram, RebootFromAScriptIsRefusedWithoutYes) {
    ASSERT_EQ(run({"device", "set", "Gateway", "--cpe-port", "1"}).code, 0);
    // A reboot needs confirmation; without a terminal to ask on, the error points to --yes.
    CliProcess reboot(root(), {"reboot", "Gateway"});  // standard input is /dev/null
    EXPECT_EQ(reboot.waitExit(), cli::kExitUsage);
    EXPECT_NE(reboot.err().find("--yes"), std::string::npos);
}

TEST_F(CliProgram, SigintStopsTheSessionCleanly) {
    // A free port, so the listener does not collide with other tests.
    const std::string acsPort = std::to_string(FreeLoopbackPort());
    ASSERT_EQ(run({"device", "set", "Gateway", "--acs-port", acsPort, "--cpe-port", "1"}).code, 0);
    ::setenv("HALYARD_LOOPBACK_ONLY", "1", 1);
    CliProcess listening(root(), {"get", "Gateway", "X.", "--listen-only", "--timeout", "0"});
    ::unsetenv("HALYARD_LOOPBACK_ONLY");
    // The signal is sent only once the log shows the session listening, so it lands during the
    // session.
    ASSERT_TRUE(
        WaitFor([&] { return operationLog().find("Listening to requests") != std::string::npos; }));
    listening.signal(SIGINT);
    // The CLI handles SIGINT itself and exits with kExitStopped, not with 128 plus the signal
    // number.
    EXPECT_EQ(listening.waitExit(), cli::kExitStopped);
    EXPECT_EQ(listening.err(), "Stopped by user.\n");
    EXPECT_EQ(listening.out(), "");
    // The operation log records both the stop and the end of the session.
    EXPECT_NE(operationLog().find(" Session stopped by user!\r\n"), std::string::npos);
    EXPECT_NE(operationLog().find("Session finished"), std::string::npos);
}

TEST_F(CliProgram, SigtermIsStopToo) {
    ASSERT_EQ(run({"device", "set", "Gateway", "--acs-port", std::to_string(FreeLoopbackPort()),
                   "--cpe-port", "1"})
                  .code,
              0);
    // Here the --loopback-only option takes the place of the environment variable used above.
    CliProcess listening(root(), {"stats", "Gateway", "dsl", "--listen-only", "--loopback-only"});
    ASSERT_TRUE(
        WaitFor([&] { return operationLog().find("Listening to requests") != std::string::npos; }));
    // SIGTERM is treated like SIGINT.
    listening.signal(SIGTERM);
    EXPECT_EQ(listening.waitExit(), cli::kExitStopped);
    EXPECT_NE(operationLog().find(" Session stopped by user!\r\n"), std::string::npos);
}

}  // namespace
}  // namespace halyard::test
