#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace halyard {

// The copy of a CWMP message that goes into the logs, with its secrets hidden:
// the text of every element whose local name is Password (any prefix), and the
// Value of every ParameterValueStruct whose Name ends in Password, Passphrase,
// PreSharedKey or WEPKey, become ********. Works on the text alone, so
// malformed bodies are masked as far as they can be read; linear time.
std::string MaskSecrets(std::string_view xml);

// The same text handed over piece by piece, in order, so that a large
// message can be written out without a masked copy of it.
void ForEachMaskedPiece(std::string_view xml, const std::function<void(std::string_view)>& piece);

}  // namespace halyard
