#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard {

// The copy of a CWMP message that goes into the logs, with its secrets hidden:
// the text of every element whose local name is Password (any prefix), the
// password of every URL wherever it stands ("http://user:********@host/"),
// and the Value of every ParameterValueStruct whose Name is a secret one
// (IsSecretParameterName, or a Name with an element inside it), become
// ********. An element's text is all the text below it, to its own end tag,
// as a parser keeps it. Works on the text alone, so malformed bodies are
// masked as far as they can be read; linear time.
std::string MaskSecrets(std::string_view xml);

// Whether a parameter's value is a secret by its name: the name ends, in any
// letter case, in Password, Passphrase, PreSharedKey, WEPKey, Secret,
// EncryptionKey, AdminPasswd or Pin (a word of its own: "WPS.PIN",
// "DevicePin", not "Spin"). Blanks at its end do not count.
bool IsSecretParameterName(std::string_view name);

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
