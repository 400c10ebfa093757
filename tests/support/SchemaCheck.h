#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace halyard::test {

// The published CWMP schemas checked with xmllint (libxml2-utils), offline: the catalog in
// the schema folder maps every location the schemas import to the copies beside it.
struct SchemaVerdict {
    bool valid = false;
    std::string output;  // what xmllint said
};

inline std::filesystem::path SchemaFolder() {
    return std::filesystem::path(HALYARD_FIXTURES) / "schemas";
}

// The CWMP namespace a schema version defines: 1-3 and 1-4 extend 1-2 in its namespace.
inline std::string CwmpNamespaceOf(int minor) {
    return "urn:dslforum-org:cwmp-1-" + std::to_string(minor > 2 ? 2 : minor);
}

// Validates `envelope` against cwmp-1-<minor>.xsd (with the SOAP envelope and encoding
// schemas it imports). Envelopes name cwmp-1-0; for a later version the namespace is
// replaced by that version's.
inline SchemaVerdict CheckAgainstCwmpSchema(std::string envelope, int minor) {
    const std::string from = CwmpNamespaceOf(0);
    const std::string to = CwmpNamespaceOf(minor);
    for (auto at = envelope.find(from); at != std::string::npos;
         at = envelope.find(from, at + to.size())) {
        envelope.replace(at, from.size(), to);
    }
    TempFolder folder;
    const auto file = folder.path() / "envelope.xml";
    WriteFileBytes(file, envelope);
    const auto schemas = SchemaFolder();
    const std::string command = "XML_CATALOG_FILES='" + (schemas / "catalog.xml").string() +
                                "' xmllint --nonet --noout --schema '" +
                                (schemas / ("cwmp-1-" + std::to_string(minor) + ".xsd")).string() +
                                "' '" + file.string() + "' 2>&1";
    SchemaVerdict verdict;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        verdict.output = "xmllint could not be started";
        return verdict;
    }
    char buffer[4096];
    for (std::size_t n; (n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        verdict.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    verdict.valid = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        verdict.output += "xmllint is missing: scripts/install-deps --for-tests installs it";
    }
    return verdict;
}

}  // namespace halyard::test
