// The simulator's data model: the built-in gateway, the CSV reader and the
// synthetic hosts for scale tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

#include "SimFixture.h"
#include "sim/DefaultModel.h"
#include "sim/ModelCsv.h"
#include "sim/RpcHandler.h"

namespace halyard::test {
namespace {

const std::string kHeader = "Parameter,Object,Writable,Value,Value type\n";

TEST(SimModel, DefaultModelHoldsEveryDefaultCategoryAndStatisticsView) {
    // For each listed path, find must return an object entry. collectValues must also gather at
    // least one parameter under it, so no default category is left empty.
    DataModel model = BuildDefaultModel();
    for (const char* path :
         {"DeviceInfo.", "DeviceConfig.", "ManagementServer.", "Time.", "Services.",
          "UserInterface.", "Layer3Forwarding.", "Layer2Bridging.", "QueueManagement.",
          "LANConfigSecurity.", "LANDevice.", "WANDevice.", "IPPingDiagnostics.",
          "LANDevice.1.Hosts.", "LANDevice.1.LANEthernetInterfaceConfig.",
          "LANDevice.1.WLANConfiguration.1.", "WANDevice.1.WANCommonInterfaceConfig.",
          "WANDevice.1.WANDSLInterfaceConfig."}) {
        std::string name = std::string("InternetGatewayDevice.") + path;
        const ModelEntry* entry = model.find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->object) << name;
        std::vector<const ModelEntry*> below;
        model.collectValues(name, below);
        EXPECT_FALSE(below.empty()) << name;
    }
    // Every parameter of the built-in model must hold a value valid for its own declared type.
    for (const auto& entry : model.entries()) {
        if (entry.object) continue;
        EXPECT_TRUE(IsValidValueForType(entry.type, entry.value)) << entry.name;
    }
}

TEST(SimModel, CsvInputs) {
    struct Case {
        std::string text;
        std::string error;  // "" for a good file
    };
    const std::vector<Case> cases = {
        {kHeader + "A.B,0,1,hello,xsd:string\n", ""},
        {kHeader + "A.B,false,true,5,unsignedInt\r\nA.C,0,0,-3,int\r\n", ""},
        {kHeader + "A.,1,0,,\nA.B,0,1,\"x, \"\"quoted\"\"\ny\",string\n\n", ""},
        {"\xEF\xBB\xBF" + kHeader + "A.B,0,1,1,boolean", ""},
        {"", "line 1: the file is empty"},
        {"Name,Object,Writable,Value,Type\nA.B,0,1,x,string\n", "line 1: the header"},
        {kHeader, "the file holds no parameters"},
        {kHeader + "A.B,0,1,x\n", "line 2: expected 5 fields, found 4"},
        {kHeader + "A.B,0,1,x,string,extra\n", "line 2: expected 5 fields, found 6"},
        {kHeader + "A.B,0,1,x,string\nA.C,0,1,\"open,string\n", "line 3: a quoted field"},
        {kHeader + "A.B,0,1,\"x\"y,string\n", "line 2: text after a closing quote"},
        {kHeader + "A.B,0,1,x\"y,string\n", "line 2: a quote inside an unquoted field"},
        {kHeader + "A.B,maybe,1,x,string\n", "line 2: Object must be"},
        {kHeader + "A.B,0,2,x,string\n", "line 2: Writable must be"},
        {kHeader + "A..B,0,1,x,string\n", "line 2: invalid name"},
        {kHeader + "A.B<,0,1,x,string\n", "line 2: invalid name"},
        {kHeader + ",0,1,x,string\n", "line 2: invalid name"},
        {kHeader + "A.B,0,1,x,float\n", "line 2: unknown value type"},
        {kHeader + "A.B,0,1,abc,unsignedInt\n", "line 2: value \"abc\" is not a valid"},
        {kHeader + "A.B,0,1,4294967296,unsignedInt\n", "line 2: value"},
        {kHeader + "A.B,0,1,2,boolean\n", "line 2: value"},
        {kHeader + "A.B,0,1,yesterday,dateTime\n", "line 2: value"},
        {kHeader + "A.B,0,1,x,string\nA.B,0,1,y,string\n", "line 3: duplicate name"},
        {kHeader + "A.B,1,0,,\n", "line 2: an object name must end in"},
        {kHeader + "A.B.,0,0,x,string\n", "line 2: a parameter name must not end in"},
        {kHeader + "A.,1,0,value,\n", "line 2: an object has no value"},
        {kHeader + "A.B,0,1,\"a\nb\nc\",string\nA.C,0,1,1,nope\n", "line 5: unknown value type"},
        {kHeader + std::string("A.B,0,1,x\0y,string\n", 20), "NUL byte"},
        {kHeader + "A.B,0,1,bell\x07,string\n", "line 2: value"},
    };
    // Only a part of each message is matched. 4294967296 is one past the largest unsignedInt, so
    // it must be refused. The NUL case uses the length-taking string constructor so the embedded
    // zero byte is not cut off.
    for (const auto& c : cases) {
        std::string error;
        // A failed parse gives a false result and fills error. The message is printed beside the
        // input when an expectation fails.
        auto model = ParseModelCsv(c.text, &error);
        if (c.error.empty()) {
            EXPECT_TRUE(model) << c.text << " -> " << error;
        } else {
            EXPECT_FALSE(model) << c.text;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        }
    }
}

TEST(SimModel, CsvValuesAndObjectsAreKeptAsWritten) {
    std::string error;
    auto model = ParseModelCsv(
        kHeader + "Top.Obj.,1,1,,\nTop.Obj.Name,0,1,\"a,\"\"b\"\"\",string\n", &error);
    ASSERT_TRUE(model) << error;
    ASSERT_NE(model->find("Top."), nullptr);
    EXPECT_TRUE(model->find("Top.Obj.")->writable);
    EXPECT_EQ(*model->value("Top.Obj.Name"), "a,\"b\"");
    EXPECT_EQ(model->find("Top.Obj.Name")->type, "xsd:string");
}

TEST(SimModel, ArbitraryBytesNeverCrashTheReader) {
    // A cheap stand-in for fuzzing: every prefix of awkward inputs.
    const std::string inputs[] = {
        kHeader + "A.B,0,1,\"x\"\"\",string\r\nA.C,1,0,,\r\n\"\n",
        kHeader + "\"\"\"\",,,,\n,,,,\n\r\r\n\"",
    };
    for (const auto& input : inputs) {
        // size runs from 0 up to and including the full length, so both the empty input and the
        // complete one are tried. The cuts fall inside quotes, between \r and \n, and mid-field.
        for (std::size_t size = 0; size <= input.size(); ++size) {
            std::string error;
            auto model = ParseModelCsv(std::string_view(input).substr(0, size), &error);
            // Each prefix must end either in a model or in a non-empty error message.
            EXPECT_TRUE(model || !error.empty());
        }
    }
}

TEST(SimModel, RandomlyMutatedFilesNeverCrashTheReader) {
    // The seed file is valid, so small edits give a mix of files that load and files that fail.
    const std::string seed =
        kHeader + "A.B,0,1,\"x,\"\"y\",string\r\nA.C.,1,0,,\nA.C.D,0,1,12,unsignedInt\n";
    // The characters that matter to the reader: separators, quotes, line ends, name dots, letters,
    // digits and type punctuation, plus a NUL and a high byte.
    static const char kAlphabet[] = ",\"\r\n.AZaz09:-\0\xff";
    // sizeof counts the literal's terminating NUL. Subtracting one drops it but keeps the \0
    // written inside the literal.
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    // A fixed seed makes every run try the same 5000 files, so a failure can be reproduced.
    std::mt19937 random(20261212);
    std::size_t accepted = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string text = seed;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // at may equal text.size(), which lets an insert append at the end. Erase and replace
            // need an existing character, so they check it.
            std::size_t at = random() % (text.size() + 1);
            switch (random() % 3) {
                case 0:
                    text.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) text[at] = alphabet[random() % alphabet.size()];
            }
        }
        std::string error;
        auto model = ParseModelCsv(text, &error);
        if (model) {
            ++accepted;
            // A file that loads must hold at least one parameter, in line with the refusal of a
            // header-only file.
            EXPECT_FALSE(model->empty());
        } else {
            EXPECT_FALSE(error.empty()) << text;
        }
    }
    // Shows the edits do not all fail, so the accepting path is exercised as well.
    EXPECT_GT(accepted, 0u);
}

TEST(SimModel, TheProgramRefusesAMalformedFileNamingTheLine) {
    std::string path = ::testing::TempDir() + "sim_bad_model.csv";
    std::ofstream(path) << kHeader << "A.B,0,1,x,string\nA.C,0,1,x,string,z\n";
    SimOptions options;
    options.acsUrl = "http://127.0.0.1:9/";
    options.listenPort = 0;
    options.dataModelFile = path;
    CpeSimulator sim(options);
    std::string error;
    EXPECT_FALSE(sim.start(&error));
    EXPECT_NE(error.find(path + ": line 3: expected 5 fields"), std::string::npos) << error;
    // A file that does not exist fails earlier, at opening. error is reused; only the new message
    // is searched for.
    options.dataModelFile = path + ".missing";
    CpeSimulator missing(options);
    EXPECT_FALSE(missing.start(&error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    std::remove(path.c_str());
}

TEST(SimModel, ReplyOfAHundredThousandParametersIsBuiltInOnePass) {
    DataModel model = BuildDefaultModel();
    // Adds 100000 generated parameters under LANDevice.1.Hosts.
    AddGeneratedHosts(model, 100000);
    SimOptions options;
    AfterSession after;
    // AnswerAcsRequest is called directly with a model, options and an AfterSession record. The
    // reply is built with no network or session involved.
    RpcContext context{model, options, after, nullptr};
    const std::string hosts = "InternetGatewayDevice.LANDevice.1.Hosts.";
    for (const auto& request : {GetNamesRequest(hosts), GetValuesRequest(hosts)}) {
        auto started = std::chrono::steady_clock::now();
        std::string why;
        auto reply = AnswerAcsRequest(request, context, &why);
        auto elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
        ASSERT_TRUE(reply) << why;
        // At least 100 bytes per generated parameter, a floor showing the generated entries are
        // all in the reply.
        EXPECT_GT(reply->size(), 100000u * 100);
        // The timing is printed for reading only. No limit is asserted, so slow builds do not
        // fail.
        std::printf("[ figures  ] %s reply of %zu bytes built in %.1f ms\n",
                    request.find("GetParameterNames") != std::string::npos ? "names" : "values",
                    reply->size(), elapsed.count());
    }
}

using SimModelSession = SimFixture;

TEST_F(SimModelSession, ACsvModelIsServed) {
    std::string path = ::testing::TempDir() + "sim_good_model.csv";
    // The ampersand in Manufacturer must come out escaped as &amp; in the Inform.
    std::ofstream(path) << kHeader
                        << "InternetGatewayDevice.DeviceInfo.Manufacturer,0,0,Acme & Sons,string\n"
                        << "InternetGatewayDevice.DeviceInfo.SerialNumber,0,0,S-1,string\n";
    auto options = baseOptions();
    options.dataModelFile = path;
    startSim(options);
    // A values request for the root must return exactly the file's two parameters in file order,
    // and nothing from the built-in model.
    auto posts = runSession({GetValuesRequest("InternetGatewayDevice.")});
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_NE(posts[0].body.find("<Manufacturer>Acme &amp; Sons</Manufacturer>"),
              std::string::npos);
    EXPECT_EQ(AllTextsOf(posts[2].body, "Name"),
              (std::vector<std::string>{"InternetGatewayDevice.DeviceInfo.Manufacturer",
                                        "InternetGatewayDevice.DeviceInfo.SerialNumber"}));
    std::remove(path.c_str());
}

TEST_F(SimModelSession, GeneratedHostsAtScale) {
    auto options = baseOptions();
    // generate counts parameters. 100000 of them add 20000 hosts after the three built-in ones, so
    // HostNumberOfEntries is 20003 and the last host is Host.20003.
    options.generate = 100000;
    startSim(options);
    const std::string hosts = "InternetGatewayDevice.LANDevice.1.Hosts.";
    EXPECT_EQ(sim_->parameterValue(hosts + "HostNumberOfEntries"), "20003");
    EXPECT_EQ(sim_->parameterValue(hosts + "Host.20003.AddressSource"), "DHCP");

    auto started = std::chrono::steady_clock::now();
    // A generous deadline: sanitizer builds are many times slower at this size.
    auto posts =
        runSession({GetNamesRequest(hosts), GetValuesRequest(hosts)}, 1, std::chrono::minutes(5));
    auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    // One session: Inform, empty POST, the names reply and the values reply.
    ASSERT_EQ(posts.size(), 4u);
    std::size_t values = AllTextsOf(posts[3].body, "Name").size();
    EXPECT_EQ(values, 100000u + 21u + 1u);  // generated, Host.1-3, HostNumberOfEntries
    std::printf("[ figures  ] names reply %zu bytes, values reply %zu bytes, session %.1f ms\n",
                posts[2].body.size(), posts[3].body.size(), elapsed.count());
}

}  // namespace
}  // namespace halyard::test
