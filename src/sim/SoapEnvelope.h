#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sim/SimOptions.h"

namespace halyard {

// How the simulator writes CWMP elements: the prefix and the namespace it binds.
struct CwmpNames {
    std::string prefix = "cwmp";
    std::string uri = "urn:dslforum-org:cwmp-1-0";
};

CwmpNames CwmpNamesOf(const SimOptions& options);

// Appends `text` with &, <, >, " and ' escaped; control characters XML 1.0
// cannot carry become '?', so the output is always well-formed.
void AppendXmlEscaped(std::string& out, std::string_view text);

// Builds one SOAP envelope the simulator sends, in one reserved string so a
// reply of 100,000 parameters is built without quadratic copying.
class SoapEnvelope {
  public:
    // No `id`: no SOAP Header at all (the no-cwmp-id quirk).
    SoapEnvelope(const CwmpNames& names, std::optional<std::string_view> id,
                 std::size_t reserve = 0);

    // "<prefix:Name>" and "</prefix:Name>" for the CWMP method elements.
    void openMethod(std::string_view name);
    void closeMethod(std::string_view name);
    // "<tag>text</tag>" with the text escaped; always an open and a close tag.
    void element(std::string_view tag, std::string_view text);
    void open(std::string_view tag);
    void close(std::string_view tag);
    // `tag` with an array-type attribute: <tag SOAP-ENC:arrayType="type[count]">.
    void openArray(std::string_view tag, std::string_view itemType, std::size_t count);
    // <Value xsi:type="type">text</Value>
    void typedValue(std::string_view type, std::string_view text);
    // A CWMP fault as the SOAP Fault detail; `extra` is inserted inside cwmp:Fault.
    void fault(int code, std::string_view message, std::string_view extra = {});

    const std::string& prefix() const { return prefix_; }
    std::string& raw() { return out_; }
    std::string finish();

  private:
    std::string prefix_;
    std::string out_;
};

// The fault string TR-069 gives each CWMP fault code.
std::string_view FaultText(int code);

}  // namespace halyard
