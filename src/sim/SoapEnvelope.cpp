/*
 * Writes the XML the simulator sends. The constructor writes the XML declaration, the envelope
 * with its namespace bindings and the optional cwmp:ID header. Callers then append method,
 * element, array, value and fault pieces in document order, and finish closes Body and Envelope
 * and hands the text over. Text and attribute values pass through AppendXmlEscaped, while tag
 * names and the prefix are written as given. Nothing tracks nesting, so callers must close what
 * they open in reverse order.
 */
#include "sim/SoapEnvelope.h"

namespace halyard {

namespace {

// Tab, newline and carriage return pass unchanged; every other byte below 0x20 counts as needing
// an escape.
bool NeedsEscape(unsigned char c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' ||
           (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
}

}  // namespace

CwmpNames CwmpNamesOf(const SimOptions& options) {
    return {options.cwmpPrefix, "urn:dslforum-org:cwmp-" + options.cwmpNamespace};
}

// Example: "a<b" appends "a" when '<' is met, then "&lt;", and the final append adds "b".
void AppendXmlEscaped(std::string& out, std::string_view text) {
    // Copies runs of plain characters whole: most names and values have none to escape.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(c)) continue;
        // Flushes the plain run before the character that ends it; the character itself is then
        // skipped over by moving runStart past it.
        out.append(text.data() + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += '?';  // a control character XML 1.0 cannot carry
        }
    }
    // The trailing run; for text with nothing to escape this single append copies everything.
    out.append(text.data() + runStart, text.size() - runStart);
}

SoapEnvelope::SoapEnvelope(const CwmpNames& names, std::optional<std::string_view> id,
                           std::size_t reserve)
    : prefix_(names.prefix) {
    // The extra 1024 bytes cover the fixed declaration, namespaces, header and closing tags on top
    // of what the caller expects to add.
    out_.reserve(reserve + 1024);
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"";
    out_ += " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"";
    out_ += " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
    out_ += " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    out_ += " xmlns:";
    out_ += prefix_;
    out_ += "=\"";
    AppendXmlEscaped(out_, names.uri);
    out_ += "\">\n";
    // No id means no Header element at all; an id given as empty text still writes an empty ID
    // element.
    if (id) {
        out_ += "<SOAP-ENV:Header><";
        out_ += prefix_;
        out_ += ":ID SOAP-ENV:mustUnderstand=\"1\">";
        AppendXmlEscaped(out_, *id);
        out_ += "</";
        out_ += prefix_;
        out_ += ":ID></SOAP-ENV:Header>\n";
    }
    out_ += "<SOAP-ENV:Body>";
}

void SoapEnvelope::openMethod(std::string_view name) {
    out_ += '<';
    out_ += prefix_;
    out_ += ':';
    out_ += name;
    out_ += '>';
}

void SoapEnvelope::closeMethod(std::string_view name) {
    out_ += "</";
    out_ += prefix_;
    out_ += ':';
    out_ += name;
    out_ += '>';
}

void SoapEnvelope::element(std::string_view tag, std::string_view text) {
    open(tag);
    AppendXmlEscaped(out_, text);
    close(tag);
}

void SoapEnvelope::open(std::string_view tag) {
    out_ += '<';
    out_ += tag;
    out_ += '>';
}

void SoapEnvelope::close(std::string_view tag) {
    out_ += "</";
    out_ += tag;
    out_ += '>';
}

void SoapEnvelope::openArray(std::string_view tag, std::string_view itemType, std::size_t count) {
    out_ += '<';
    out_ += tag;
    out_ += " SOAP-ENC:arrayType=\"";
    AppendXmlEscaped(out_, itemType);
    out_ += '[';
    out_ += std::to_string(count);
    out_ += "]\">";
}

void SoapEnvelope::typedValue(std::string_view type, std::string_view text) {
    out_ += "<Value xsi:type=\"";
    AppendXmlEscaped(out_, type);
    out_ += "\">";
    AppendXmlEscaped(out_, text);
    out_ += "</Value>";
}

// The faultcode is "Server" for 9002, 9004, 9009, 9010 and 9011 and "Client" for any other code,
// so 9005 gives "Client". `extra` is appended unescaped and must already be XML.
void SoapEnvelope::fault(int code, std::string_view message, std::string_view extra) {
    bool serverSide = code == 9002 || code == 9004 || code == 9009 || code == 9010 || code == 9011;
    out_ += "<SOAP-ENV:Fault><faultcode>";
    out_ += serverSide ? "Server" : "Client";
    out_ += "</faultcode><faultstring>CWMP fault</faultstring><detail>";
    openMethod("Fault");
    element("FaultCode", std::to_string(code));
    element("FaultString", message);
    out_ += extra;
    closeMethod("Fault");
    out_ += "</detail></SOAP-ENV:Fault>";
}

// The buffer is moved out, so the envelope is spent after this call.
std::string SoapEnvelope::finish() {
    out_ += "</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n";
    return std::move(out_);
}

// Codes without a case of their own, 9009 and 9012 among them, get the plain text "Fault".
std::string_view FaultText(int code) {
    switch (code) {
        case 9000:
            return "Method not supported";
        case 9001:
            return "Request denied";
        case 9002:
            return "Internal error";
        case 9003:
            return "Invalid arguments";
        case 9004:
            return "Resources exceeded";
        case 9005:
            return "Invalid parameter name";
        case 9006:
            return "Invalid parameter type";
        case 9007:
            return "Invalid parameter value";
        case 9008:
            return "Attempt to set a non-writable parameter";
        case 9010:
            return "Download failure";
        case 9011:
            return "Upload failure";
        case 9013:
            return "Unsupported protocol for file transfer";
        default:
            return "Fault";
    }
}

}  // namespace halyard
