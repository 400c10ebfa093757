#include "cwmp/UnsendableText.h"

#include <string_view>

#include "util/XmlEscape.h"

namespace halyard {

namespace {

bool Unsendable(std::string_view text) {
    return FindUnsendableControl(text) != std::string_view::npos;
}

// The name of the element whose text holds the control byte in an element
// built by the operation dialogs. Their texts are escaped, so the last "<"
// before the byte opens that element. A ParameterValueStruct's Value is named
// by the last part of its Name (ping: "Host", "Timeout", ...).
std::string ElementField(std::string_view element, std::size_t at) {
    const std::size_t open = element.rfind('<', at);
    if (open == std::string_view::npos) return {};
    std::string_view name = element.substr(open + 1, at - open - 1);
    name = name.substr(0, name.find_first_of(" \t\r\n/>"));
    if (name != "Value") return std::string(name);
    constexpr std::string_view kNameTag = "<Name>";
    const std::size_t nameEnd = element.rfind("</Name>", open);
    const std::size_t nameBegin = element.rfind(kNameTag, nameEnd);
    if (nameEnd == std::string_view::npos || nameBegin == std::string_view::npos) {
        return std::string(name);
    }
    std::string_view parameter =
        element.substr(nameBegin + kNameTag.size(), nameEnd - nameBegin - kNameTag.size());
    return std::string(parameter.substr(parameter.rfind('.') + 1));
}

std::string ElementCheck(std::string_view operation, std::string_view element) {
    const std::size_t at = FindUnsendableControl(element);
    if (at == std::string_view::npos) return {};
    const std::string field = ElementField(element, at);
    return std::string(operation) + (field.empty() ? "" : " " + field);
}

}  // namespace

std::string UnsendableField(const OperationRequest& request) {
    if (Unsendable(request.parameterPath)) return "parameter path";
    if (Unsendable(request.setName)) return "parameter name";
    if (Unsendable(request.setType)) return "parameter type";
    if (Unsendable(request.setValue)) return "parameter value";
    for (const auto& [operation, element] :
         {std::pair<std::string_view, std::string_view>{"ping", request.pingRequest},
          {"download", request.downloadRequest},
          {"upload", request.uploadRequest}}) {
        if (std::string field = ElementCheck(operation, element); !field.empty()) return field;
    }
    return {};
}

std::string UnsendableTextError(const OperationRequest& request) {
    const std::string field = UnsendableField(request);
    if (field.empty()) return {};
    return "The " + field + " cannot be sent: it contains control characters.";
}

}  // namespace halyard
