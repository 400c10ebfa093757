// The halyard-cpe-sim program itself: command line, start-up line, signals.
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ScriptedAcs.h"
#include "sim/SimCommandLine.h"

// environ is handed to posix_spawn so the child runs with the test's environment.
extern char** environ;

namespace halyard::test {
namespace {

// A running halyard-cpe-sim with its stdout and stderr on pipes.
class SimProcess {
  public:
    // Puts the program path, built from HALYARD_BIN_DIR, in front as argv[0]. If a pipe cannot be
    // made, the object keeps pid -1 and stores no descriptors.
    explicit SimProcess(std::vector<std::string> args) {
        args.insert(args.begin(), std::string(HALYARD_BIN_DIR) + "/halyard-cpe-sim");
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the write ends become stdout and stderr. The read ends are closed there so
        // the child holds only its own side.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<char*> argv;
        // args lives until the constructor returns, so the pointers into its strings stay valid
        // through the spawn. argv must end with nullptr.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // A failed spawn leaves pid_ at -1, so the destructor sends no signal.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write ends. Otherwise reads would never see end of file once the
        // child exits.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~SimProcess() {
        // A child not yet reaped by waitExit is killed and reaped here, so no process outlives the
        // test.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // The first line on stdout, waiting at most `timeout`.
    std::string firstLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // Reads one byte at a time so nothing after the newline is taken from the pipe. poll waits
        // at most 50 ms per round, so the deadline is checked often. On timeout or end of file,
        // the partial line is returned, or "" if nothing came.
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        char c = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            if (read(out_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }

    // Waits for the exit; the exit status, or -1 after the deadline.
    int waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // Polls waitpid without blocking every 20 ms. A normal exit gives its status. Death by a
        // signal gives 128 plus the signal number, e.g. 137 for SIGKILL. -1 means the child was
        // still running at the deadline.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Marks the child reaped, so the destructor neither kills nor waits for it again.
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(20000);
        }
        return -1;
    }

    std::string stderrText() {
        std::string text;
        char buffer[512];
        // Non-blocking, so read returns at once when nothing is left instead of waiting on a live
        // child. The loop stops at end of file or the first read that gets nothing. The tests call
        // this after waitExit, when the child has written all it will.
        fcntl(err_, F_SETFL, O_NONBLOCK);
        ssize_t n = 0;
        while ((n = read(err_, buffer, sizeof buffer)) > 0) text.append(buffer, n);
        return text;
    }

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
};

TEST(SimProgram, InformsAtStartAnswersConnectionRequestsAndStopsOnSigterm) {
    ScriptedAcs acs;
    // The scripted ACS must be listening first so its URL can go on the command line.
    ASSERT_TRUE(acs.start());
    // Port 0 lets the system choose a free port, which the program prints in its first stdout
    // line. --inform-now starts a session at once, and --cr-auth basic sets how connection
    // requests are checked.
    SimProcess sim({"--acs-url", acs.url(), "--listen", "127.0.0.1:0", "--inform-now", "--cr-auth",
                    "basic", "--cr-username", "u", "--cr-password", "p"});
    std::string line = sim.firstLine();
    ASSERT_TRUE(line.starts_with("listening 127.0.0.1:")) << line;
    // The rest of the line is the chosen port and must not still read 0.
    std::string port = line.substr(std::string("listening 127.0.0.1:").size());
    EXPECT_NE(port, "0");
    ASSERT_TRUE(acs.waitFor([&] { return acs.informs().size() == 1; }));
    // The start-up session reports only 1 BOOT.
    EXPECT_EQ(AllTextsOf(acs.informs()[0].body, "EventCode"), std::vector<std::string>{"1 BOOT"});

    std::string crUrl = "http://127.0.0.1:" + port + "/";
    // 503 while the start-up session still runs, then 200.
    ASSERT_TRUE(acs.waitFor([&] { return HttpGet(crUrl, "u", "p", CURLAUTH_ANY) == 200; }));
    // The accepted request must open a second session of its own.
    ASSERT_TRUE(acs.waitFor([&] { return acs.informs().size() == 2; }));
    EXPECT_EQ(AllTextsOf(acs.informs()[1].body, "EventCode"),
              std::vector<std::string>{"6 CONNECTION REQUEST"});
    // A wrong password is refused with 401.
    EXPECT_EQ(HttpGet(crUrl, "u", "wrong", CURLAUTH_ANY), 401);

    // SIGTERM must lead to a clean exit with status 0. A death by the signal would make waitExit
    // report 143.
    kill(sim.pid(), SIGTERM);
    EXPECT_EQ(sim.waitExit(), 0);
}

TEST(SimProgram, CommandLineFillsTheOptions) {
    // argv starts with the program name, as a real command line does, and std::size(argv) is the
    // count passed as argc. Repeated options such as --fault-path and --fault-rpc must collect
    // every value in order.
    const char* argv[] = {"halyard-cpe-sim",
                          "--acs-url",
                          "http://acs/",
                          "--listen",
                          "10.0.0.2:0",
                          "--cr-auth",
                          "None",
                          "--fault-path",
                          "A.",
                          "--fault-path",
                          "B.C",
                          "--slow-reply",
                          "25",
                          "--chunked",
                          "--no-keep-alive",
                          "--transfer-status-0",
                          "--cwmp-prefix",
                          "x",
                          "--generate",
                          "10",
                          "--writable-as-text",
                          "--no-cwmp-id",
                          "--cr-status",
                          "204",
                          "--values-by-name-only",
                          "--ask-rpc-methods",
                          "--transfer-complete-delay",
                          "2.5",
                          "--fault-rpc",
                          "Download",
                          "--fault-rpc",
                          "Reboot",
                          "--cwmp-namespace",
                          "1-3",
                          "--retry-min-wait",
                          "0.2",
                          "--retry-interval-multiplier",
                          "1500"};
    std::ostringstream out, err;
    int code = -1;
    // code receives the exit code the program would use, and a successful parse leaves it 0. out
    // and err take anything the parser prints.
    auto options = ParseSimCommandLine(std::size(argv), argv, &code, out, err);
    ASSERT_TRUE(options) << err.str();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(options->acsUrl, "http://acs/");
    EXPECT_EQ(options->listenAddress, "10.0.0.2");
    EXPECT_EQ(options->listenPort, 0);
    EXPECT_EQ(options->crAuth, CrAuth::None);
    // No path is given, yet crPath defaults to "/".
    EXPECT_EQ(options->crPath, "/");
    EXPECT_EQ(options->faultPaths, (std::vector<std::string>{"A.", "B.C"}));
    EXPECT_EQ(options->slowReplyMs, 25u);
    EXPECT_TRUE(options->chunked && options->noKeepAlive && options->transferStatus0);
    EXPECT_EQ(options->cwmpPrefix, "x");
    EXPECT_EQ(options->generate, 10u);
    EXPECT_TRUE(options->writableAsText && options->noCwmpId && options->valuesByNameOnly &&
                options->askRpcMethods);
    EXPECT_EQ(options->crStatus, 204u);
    EXPECT_DOUBLE_EQ(options->transferCompleteDelaySeconds, 2.5);
    EXPECT_EQ(options->faultRpcs, (std::vector<std::string>{"Download", "Reboot"}));
    EXPECT_EQ(options->cwmpNamespace, "1-3");
    EXPECT_DOUBLE_EQ(options->retryMinWaitSeconds, 0.2);
    EXPECT_EQ(options->retryIntervalMultiplier, 1500u);

    // Only the required --acs-url is given, so every other option must keep its default.
    const char* defaults[] = {"halyard-cpe-sim", "--acs-url", "http://acs/"};
    // The same streams and code are reused. Only the returned options are checked.
    options = ParseSimCommandLine(std::size(defaults), defaults, &code, out, err);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->listenAddress, "127.0.0.1");
    EXPECT_EQ(options->listenPort, 7547);
    EXPECT_EQ(options->crAuth, CrAuth::Digest);
    EXPECT_EQ(options->crStatus, 200u);
    EXPECT_EQ(options->cwmpNamespace, "1-0");
    EXPECT_DOUBLE_EQ(options->retryMinWaitSeconds, 5);
    EXPECT_EQ(options->retryIntervalMultiplier, 2000u);
    EXPECT_DOUBLE_EQ(options->transferCompleteDelaySeconds, 0);
    EXPECT_TRUE(options->faultRpcs.empty());
    EXPECT_FALSE(options->writableAsText || options->noCwmpId || options->valuesByNameOnly ||
                 options->askRpcMethods);
}

TEST(SimProgram, BadCommandLinesAreRefused) {
    // The model's one parameter has an unknown type, so the program can only fail once it loads
    // the file.
    std::string badModel = ::testing::TempDir() + "sim_program_bad.csv";
    std::ofstream(badModel) << "Parameter,Object,Writable,Value,Value type\nA.B,0,1,x,nope\n";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case lists the arguments and a part of the expected stderr text; the first case has no
    // arguments at all. The cases include a listen address with no port, port 70000 (above 65535),
    // a prefix containing a colon, and the connection request statuses 500 and 201. They also
    // include a negative wait, a multiplier of 999 and a delay that is not a number.
    const std::vector<Case> cases = {
        {{}, "--acs-url is required"},
        {{"--acs-url", "http://127.0.0.1:9/", "--listen", "nowhere"}, "--listen"},
        {{"--acs-url", "http://127.0.0.1:9/", "--listen", "127.0.0.1:70000"}, "--listen"},
        {{"--acs-url", "http://127.0.0.1:9/", "--cr-auth", "ntlm"}, "--cr-auth"},
        {{"--acs-url", "http://127.0.0.1:9/", "--cwmp-prefix", "a:b"}, "--cwmp-prefix"},
        {{"--acs-url", "http://127.0.0.1:9/", "--cr-status", "500"}, "--cr-status"},
        {{"--acs-url", "http://127.0.0.1:9/", "--cr-status", "201"}, "--cr-status"},
        {{"--acs-url", "http://127.0.0.1:9/", "--cwmp-namespace", "1-5"}, "--cwmp-namespace"},
        {{"--acs-url", "http://127.0.0.1:9/", "--fault-rpc", "Inform"}, "--fault-rpc"},
        {{"--acs-url", "http://127.0.0.1:9/", "--unsupported-rpc", "Inform"}, "--unsupported-rpc"},
        {{"--acs-url", "http://127.0.0.1:9/", "--retry-min-wait", "-1"}, "--retry-min-wait"},
        {{"--acs-url", "http://127.0.0.1:9/", "--retry-interval-multiplier", "999"},
         "--retry-interval-multiplier"},
        {{"--acs-url", "http://127.0.0.1:9/", "--transfer-complete-delay", "soon"},
         "--transfer-complete-delay"},
        {{"--acs-url", "http://127.0.0.1:9/", "--listen", "127.0.0.1:0", "--data-model", badModel},
         "line 2: unknown value type"},
    };
    for (const auto& c : cases) {
        // Each case runs the real program. It must exit with a non-zero status before the
        // deadline, since -1 would mean it kept running, and name the problem on stderr.
        SimProcess sim(c.args);
        int code = sim.waitExit();
        EXPECT_NE(code, 0);
        EXPECT_NE(code, -1);
        std::string text = sim.stderrText();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
    std::remove(badModel.c_str());
}

}  // namespace
}  // namespace halyard::test
