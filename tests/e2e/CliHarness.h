/*
 * In-process harness for the command-line app. CliTest::SetUp creates a fresh temporary folder and
 * points XDG_CONFIG_HOME and XDG_STATE_HOME at subfolders of it; each run then builds a CliContext
 * over string streams and calls RunCli, taking the settings path and log folder from their
 * defaults, which are asked for only after SetUp has set those variables. ScriptedPrompter hands
 * out canned answers and records every prompt and every shown text under one mutex, so they can be
 * read from another thread. ParseWithPythonCsv checks CSV output by reading it back with Python's
 * csv module.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/CommandOutput.h"
#include "../support/Loopback.h"
#include "../support/TempFolder.h"
#include "cli/CliApp.h"
#include "cli/CliContext.h"
#include "cli/Interrupt.h"
#include "cli/Prompter.h"
#include "session/SessionLogs.h"
#include "store/SettingsRegistry.h"

namespace halyard::test {

// Runs Python's csv module over `text` and returns the rows it reads, one
// line per row, fields joined by "|" and line ends inside fields as "\n".
inline std::string ParseWithPythonCsv(const std::string& text, const char* dialect) {
    TempFolder folder;
    const auto file = folder.path() / "results.csv";
    WriteFileBytes(file, text);
    // The Python script reads the file given as argv[1] with the dialect given as argv[2], joins
    // the fields with "|" and writes a CR LF inside a field as a literal \n; for example the row
    // a, "b<CR LF>c" prints as a|b\nc.
    const std::string command =
        std::string(
            "python3 -c 'import csv,sys\n"
            "with open(sys.argv[1], newline=\"\") as f:\n"
            "    for row in csv.reader(f, dialect=sys.argv[2]):\n"
            "        print(\"|\".join(c.replace(\"\\r\\n\", \"\\\\n\") for c in row))' ") +
        file.string() + " " + dialect;
    const auto output = CommandOutput(command);
    // A failed command fails the test but still returns an empty string, so the caller's
    // comparison fails as well instead of throwing.
    EXPECT_TRUE(output.has_value()) << command;
    return output.value_or("");
}

// Answers prompts from a list; records what was asked and shown.
class ScriptedPrompter : public cli::Prompter {
  public:
    // The answers are moved into a deque so readLine can take them from the front in order. A
    // std::nullopt entry is handed back as it is, exactly like the answer given once the list is
    // used up.
    explicit ScriptedPrompter(std::vector<std::optional<std::string>> answers)
        : answers_(answers.begin(), answers.end()) {}

    void show(const std::string& text) override {
        std::lock_guard lock(mutex_);
        shown_ += text;
    }
    // Every prompt is recorded, including those asked after the answers run out; the interrupt
    // flag passed in is ignored.
    std::optional<std::string> readLine(const std::string& prompt, bool echo,
                                        const std::atomic<bool>&) override {
        std::lock_guard lock(mutex_);
        prompts_.push_back({prompt, echo});
        if (answers_.empty()) return std::nullopt;
        auto answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    struct Prompt {
        std::string text;
        bool echo;
    };
    // Returns a copy taken under the lock, so the caller never reads while a prompt is being
    // added.
    std::vector<Prompt> prompts() const {
        std::lock_guard lock(mutex_);
        return prompts_;
    }
    std::string shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<Prompt> prompts_;
    std::string shown_;
};

struct CliResult {
    // Stays -1 unless RunCli returns.
    int code = -1;
    std::string out;
    std::string err;
};

// Throw-away XDG_CONFIG_HOME and XDG_STATE_HOME, set before anything reads
// them; commands run in-process with string streams.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "halyard-cli-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder; if it fails, ASSERT_NE
        // returns from SetUp before any variable is set. Both setenv calls overwrite any value
        // already present.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_STATE_HOME");
        std::error_code ignored;
        // The error_code overload keeps a failed delete from throwing out of TearDown.
        std::filesystem::remove_all(root_, ignored);
    }

    // Builder for one run, for example Options().input("secret\n").stdoutTerminal(). The prompter
    // and interrupt are borrowed and never owned; a null prompter is passed on to the context as
    // null.
    struct Options {
        std::string stdinText;
        cli::Prompter* prompter = nullptr;
        cli::Interrupt* interrupt = nullptr;
        bool stdoutIsTerminal = false;
        bool stderrIsTerminal = false;

        Options& input(std::string text) {
            stdinText = std::move(text);
            return *this;
        }
        Options& answers(cli::Prompter* p) {
            prompter = p;
            return *this;
        }
        Options& interruptedBy(cli::Interrupt* i) {
            interrupt = i;
            return *this;
        }
        Options& stdoutTerminal() {
            stdoutIsTerminal = true;
            return *this;
        }
        Options& stderrTerminal() {
            stderrIsTerminal = true;
            return *this;
        }
    };

    // Every call gets fresh streams. Without a given interrupt, a local one is used that lives
    // only for this call.
    CliResult run(const std::vector<std::string>& args, const Options& options) {
        std::ostringstream out, err;
        std::istringstream in(options.stdinText);
        cli::Interrupt ownInterrupt;
        cli::CliContext context(out, err, in,
                                options.interrupt ? *options.interrupt : ownInterrupt);
        context.prompter = options.prompter;
        context.stdoutIsTerminal = options.stdoutIsTerminal;
        context.stderrIsTerminal = options.stderrIsTerminal;
        context.settingsPath = SettingsRegistry::defaultPath();
        context.logFolder = SessionLogs::defaultFolder();
        CliResult result;
        result.code = cli::RunCli(args, context);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    // Same as run with default options: empty stdin, no prompter, and neither output treated as a
    // terminal.
    CliResult run(const std::vector<std::string>& args) { return run(args, Options{}); }

    // Where the tests expect the logs to land inside the temporary state folder.
    std::filesystem::path logFolder() const { return root_ / "state" / "Corvane" / "Halyard"; }
    std::string connectionLog() const { return ReadFileBytes(logFolder() / "TR-069Status.log"); }
    std::string operationLog() const { return ReadFileBytes(logFolder() / "TR-069Operation.log"); }
    std::filesystem::path root() const { return root_; }

  private:
    std::filesystem::path root_;
};

}  // namespace halyard::test
