#pragma once

namespace halyard::cli {

// What halyard-cli returns; scripts rely on these, so they never change meaning.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFault = 1;          // the device answered with a CWMP fault
inline constexpr int kExitChanged = 1;        // compare: the two reads differ
inline constexpr int kExitUsage = 2;          // bad command line, unknown device, refused action
inline constexpr int kExitConnection = 3;     // connection request failed, ACS port not bound
inline constexpr int kExitStopped = 4;        // --timeout ran out, or Ctrl-C
inline constexpr int kExitStore = 5;          // the settings store cannot be opened or written
inline constexpr int kExitIncomplete = 6;     // the session ended before the device did its part
inline constexpr int kExitOutput = 7;         // standard output could not be written
inline constexpr int kExitInterrupted = 130;  // Ctrl-C outside an operation (128 + SIGINT)

}  // namespace halyard::cli
