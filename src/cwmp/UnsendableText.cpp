#include "cwmp/UnsendableText.h"

#include <string_view>
#include <utility>
#include <vector>

#include "util/Utf8Text.h"
#include "util/XmlEscape.h"

namespace halyard {

namespace {

// A text is sent as it is in a UTF-8 document: a control byte would break
// the message, a byte that is not UTF-8 would make it unreadable.
enum class Problem { None, Control, NotUtf8 };

// Where the first byte that cannot be sent lies, and what is wrong with it.
std::pair<std::size_t, Problem> FindUnsendable(std::string_view text) {
    if (const std::size_t at = FindUnsendableControl(text); at != std::string_view::npos) {
        return {at, Problem::Control};
    }
    if (const std::size_t at = FindInvalidUtf8(text); at != std::string_view::npos) {
        return {at, Problem::NotUtf8};
    }
    return {std::string_view::npos, Problem::None};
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

struct FirstUnsendable {
    std::string field;  // "" when every text can be sent
    Problem problem = Problem::None;
};

FirstUnsendable ElementCheck(std::string_view operation, std::string_view element) {
    const auto [at, problem] = FindUnsendable(element);
    if (at == std::string_view::npos) return {};
    const std::string field = ElementField(element, at);
    return {std::string(operation) + (field.empty() ? "" : " " + field), problem};
}

using NamedText = std::pair<const char*, std::string_view>;

// The texts of the operator's values and attribute changes, by what they are.
std::vector<NamedText> ListedTexts(const OperationRequest& request) {
    std::vector<NamedText> texts;
    for (const ParameterSetting& setting : request.setValues) {
        texts.insert(texts.end(), {{"parameter name", setting.name},
                                   {"parameter type", setting.type},
                                   {"parameter value", setting.value}});
    }
    for (const AttributeChange& change : request.setAttributes) {
        texts.push_back({"parameter name", change.name});
        for (const std::string& entry : change.accessList) texts.push_back({"access list", entry});
    }
    return texts;
}

FirstUnsendable FindFirstUnsendable(const OperationRequest& request) {
    std::vector<NamedText> texts = {
        {"parameter path", request.parameterPath},  {"parameter name", request.setName},
        {"parameter type", request.setType},        {"parameter value", request.setValue},
        {"object path", request.addObjectPath},     {"object path", request.deleteObjectPath},
        {"parameter path", request.attributesPath}, {"delay", request.scheduleInformDelay}};
    for (const NamedText& listed : ListedTexts(request)) texts.push_back(listed);
    for (const auto& [field, text] : texts) {
        if (const Problem problem = FindUnsendable(text).second; problem != Problem::None) {
            return {field, problem};
        }
    }
    for (const auto& [operation, element] :
         {std::pair<std::string_view, std::string_view>{"ping", request.pingRequest},
          {"download", request.downloadRequest},
          {"upload", request.uploadRequest},
          {"traceroute", request.traceRouteRequest}}) {
        if (FirstUnsendable found = ElementCheck(operation, element); !found.field.empty()) {
            return found;
        }
    }
    return {};
}

}  // namespace

std::string UnsendableField(const OperationRequest& request) {
    return FindFirstUnsendable(request).field;
}

std::string UnsendableTextError(const OperationRequest& request) {
    const FirstUnsendable found = FindFirstUnsendable(request);
    if (found.field.empty()) return {};
    return "The " + found.field + " cannot be sent: " +
           (found.problem == Problem::Control ? "it contains control characters."
                                              : "it is not UTF-8 text.");
}

}  // namespace halyard
