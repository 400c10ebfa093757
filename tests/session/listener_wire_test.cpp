// Wire cases: each tests/fixtures/wire/*.case holds the operation's request
// fields, the posts a device sends and the reply it must get, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/ListenerHarness.h"
#include "../support/ScriptedDevice.h"

namespace halyard::test {
namespace {

// One block of a case, in file order. It is either a post the device sends (isPost true, status
// left at 0) or the reply expected to the latest post, with its HTTP status and exact body.
struct WireStep {
    bool isPost = true;
    int status = 0;
    std::string text;
};

// The name is the file stem, and steps keep file order. An empty message means no showMessage call
// may appear. With running set, the run is stopped rather than awaited after the last step.
struct WireCase {
    std::string name;
    OperationRequest request;
    std::vector<WireStep> steps;
    std::string message;   // result message expected at the end, if any
    bool running = false;  // the run still listens after the last reply
};

// One line's tab-separated parts.
std::vector<std::string> Parts(const std::string& line) {
    // getline yields no final empty field, so a line ending in a tab gets one appended. For
    // example, "A\t-\t" gives {"A", "-", ""}, which Changes reads as an emptied access list.
    std::vector<std::string> parts;
    std::istringstream in(line);
    for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
    if (!line.empty() && line.back() == '\t') parts.emplace_back();
    return parts;
}

// Lines of "NAME\tTYPE\tVALUE".
std::vector<ParameterSetting> Settings(const std::string& text) {
    std::vector<ParameterSetting> settings;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto parts = Parts(line);
        // at() throws std::out_of_range for a line with fewer than three parts, so a short line
        // fails the test instead of reading past the vector.
        settings.push_back({parts.at(0), parts.at(1), parts.at(2)});
    }
    return settings;
}

// Lines of "NAME\tLEVEL\tACCESS": "-" for a level or access list left as
// it is; an empty access list empties it.
std::vector<AttributeChange> Changes(const std::string& text) {
    std::vector<AttributeChange> changes;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto parts = Parts(line);
        AttributeChange change;
        change.name = parts.at(0);
        // "-" leaves notification at the AttributeChange default. Anything else goes through stoi,
        // which throws on non-numeric text.
        if (parts.at(1) != "-") change.notification = std::stoi(parts.at(1));
        // Any value other than "-" changes the list. An empty value gives an empty list, and any
        // other value gives a one-entry list.
        change.changeAccessList = parts.at(2) != "-";
        if (change.changeAccessList && !parts.at(2).empty()) change.accessList = {parts.at(2)};
        changes.push_back(change);
    }
    return changes;
}

// Maps a "field NAME" block onto the request member. factoryReset, reboot and getRpcMethods go
// through stoi, builtIn is true only for exactly "1", and setValues and setAttributes parse
// multi-line text. An unknown name records a nonfatal failure and reading goes on.
void SetField(OperationRequest& r, const std::string& name, const std::string& value) {
    if (name == "caption")
        r.caption = value;
    else if (name == "parameterPath")
        r.parameterPath = value;
    else if (name == "resultFilter")
        r.resultFilter = value;
    else if (name == "setName")
        r.setName = value;
    else if (name == "setType")
        r.setType = value;
    else if (name == "setValue")
        r.setValue = value;
    else if (name == "pingRequest")
        r.pingRequest = value;
    else if (name == "downloadRequest")
        r.downloadRequest = value;
    else if (name == "uploadRequest")
        r.uploadRequest = value;
    else if (name == "factoryReset")
        r.factoryReset = std::stoi(value);
    else if (name == "reboot")
        r.reboot = std::stoi(value);
    else if (name == "builtIn")
        r.builtIn = value == "1";
    else if (name == "setValues")
        r.setValues = Settings(value);
    else if (name == "addObjectPath")
        r.addObjectPath = value;
    else if (name == "deleteObjectPath")
        r.deleteObjectPath = value;
    else if (name == "attributesPath")
        r.attributesPath = value;
    else if (name == "setAttributes")
        r.setAttributes = Changes(value);
    else if (name == "getRpcMethods")
        r.getRpcMethods = std::stoi(value);
    else if (name == "scheduleInformDelay")
        r.scheduleInformDelay = value;
    else if (name == "traceRouteRequest")
        r.traceRouteRequest = value;
    else
        ADD_FAILURE() << "unknown field " << name;
}

// A "=== MARKER" line starts each block. The lines up to the next marker are joined with "\n" and
// no trailing newline. For example, "=== reply 200" followed by "<a>" and "</a>" gives the step
// {false, 200, "<a>\n</a>"}.
WireCase ReadCase(const std::filesystem::path& file) {
    WireCase c;
    c.name = file.stem().string();
    std::ifstream in(file);
    std::string line;
    std::string marker;
    std::vector<std::string> content;
    const auto flush = [&] {
        std::string text;
        for (std::size_t i = 0; i < content.size(); ++i) text += (i ? "\n" : "") + content[i];
        content.clear();
        // rfind(prefix, 0) == 0 is a prefix test, and substr(6) takes what follows "field " or
        // "reply ".
        if (marker.rfind("field ", 0) == 0) {
            SetField(c.request, marker.substr(6), text);
        } else if (marker == "post") {
            c.steps.push_back({true, 0, text});
        } else if (marker.rfind("reply ", 0) == 0) {
            c.steps.push_back({false, std::stoi(marker.substr(6)), text});
        } else if (marker == "message") {
            c.message = text;
        } else if (marker == "running") {
            // The running block's body is ignored. A marker that matches none of these is dropped
            // without a failure.
            c.running = true;
        }
    };
    while (std::getline(in, line)) {
        // "# " lines are skipped only before the first marker. Inside a block they are kept as
        // content.
        if (line.rfind("# ", 0) == 0 && marker.empty()) continue;
        if (line.rfind("=== ", 0) == 0) {
            // flush dispatches on the current marker, so the finished block must be flushed before
            // the marker is replaced.
            if (!marker.empty()) flush();
            marker = line.substr(4);
        } else {
            content.push_back(line);
        }
    }
    // The last block has no following marker to trigger its flush.
    if (!marker.empty()) flush();
    return c;
}

std::vector<std::filesystem::path> CaseFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(HALYARD_FIXTURES) / "wire")) {
        if (entry.path().extension() == ".case") files.push_back(entry.path());
    }
    // Sorting gives a stable test order regardless of directory listing order.
    std::sort(files.begin(), files.end());
    return files;
}

class WireCaseTest : public ::testing::TestWithParam<std::filesystem::path> {};

// Each post's reply is held until a reply step checks it, so a reply step always compares against
// the most recent post.
TEST_P(WireCaseTest, DeviceSeesExpectedReplies) {
    const WireCase c = ReadCase(GetParam());
    ASSERT_FALSE(c.steps.empty());
    ListenerHarness harness;
    harness.start(c.request);
    ScriptedDevice device(harness.url());
    WireReply reply;
    int exchange = 0;
    for (const WireStep& step : c.steps) {
        if (step.isPost) {
            reply = device.post(step.text);
            ++exchange;
            continue;
        }
        // exchange counts posts, so failures name the post they follow, starting at 1.
        SCOPED_TRACE("exchange " + std::to_string(exchange));
        ASSERT_FALSE(reply.failed);
        EXPECT_EQ(reply.status, step.status);
        EXPECT_EQ(reply.body, step.text);
        // Headers are checked only for 200 replies. content-length must equal the expected body's
        // byte count.
        if (step.status == 200) {
            EXPECT_EQ(reply.header("content-type"), "text/xml; charset=utf-8");
            EXPECT_EQ(reply.header("content-length"), std::to_string(step.text.size()));
        }
    }
    if (c.running) {
        EXPECT_FALSE(harness.finished());
        harness.stop();
        return;
    }
    // Only the first showMessage call is compared, and an empty expected message requires that
    // none was made.
    ASSERT_TRUE(harness.waitFinished());
    const auto calls = harness.observer().calls();
    const auto shown = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("showMessage:", 0) == 0;
    });
    if (c.message.empty()) {
        EXPECT_EQ(shown, calls.end());
    } else {
        ASSERT_NE(shown, calls.end());
        EXPECT_EQ(*shown, "showMessage:" + c.message);
    }
    // The run's first observer call is expected to close the wait dialog.
    EXPECT_EQ(calls.front(), "closeWaitDialog");
}

INSTANTIATE_TEST_SUITE_P(Wire, WireCaseTest, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& caseInfo) {
                             std::string name = caseInfo.param.stem().string();
                             // gtest parameter names allow only letters, digits and underscores,
                             // so a stem like "get-values" becomes "get_values".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace halyard::test
