#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard {

// The copy of a CWMP message that goes into the logs, with its secrets hidden:
// the text of every element whose local name is Password (any prefix), the
// password in the user information of a URL element's address
// ("http://user:********@host/"), and the Value of every ParameterValueStruct
// whose Name ends in Password, Passphrase, PreSharedKey, WEPKey, Secret or
// (in capitals) PIN, become ********. Works on the text alone, so
// malformed bodies are masked as far as they can be read; linear time.
std::string MaskSecrets(std::string_view xml);

// A URL (scheme optional) as a log or the operator may see it: a password in
// its user-info becomes "********" ("user:********@host"). Everything between
// the first ":" after the scheme and the last "@" counts as the password, so
// one with an unencoded "/" or "@" stays hidden too. A user without password,
// or an empty password, is shown as written.
std::string MaskUrlPassword(std::string_view url);

// The same text handed over piece by piece, in order, so that a large
// message can be written out without a masked copy of it.
void ForEachMaskedPiece(std::string_view xml, const std::function<void(std::string_view)>& piece);

// Where the secrets of one message are: found once, ahead of the time the
// message is written out, so that a large one can be looked through while
// it waits for its turn in a log.
class SecretPlaces {
  public:
    // TagByTag reads every tag one by one, without the shortcut taken for the
    // structs of a list written as replies write them; the places are the
    // same (it is there to check that).
    enum class Reading { WithShortcuts, TagByTag };

    explicit SecretPlaces(std::string_view xml, Reading reading = Reading::WithShortcuts);
    // As ForEachMaskedPiece; `xml` must be the text these places were found in.
    void forEachMaskedPiece(std::string_view xml,
                            const std::function<void(std::string_view)>& piece) const;

  private:
    std::vector<std::pair<std::size_t, std::size_t>> ranges_;  // [begin, end), in order
};

}  // namespace halyard
