#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "util/DelimitedText.h"

namespace halyard {

enum class ExportFormat { Csv, Tsv };

// The save dialog's filters, in the order it lists them.
inline constexpr int kCsvFilter = 0;  // "CSV (Comma delimited)" / "*.csv"
inline constexpr int kTsvFilter = 1;  // "Text (Tab delimited)" / "*.txt"

// By the file's extension without regard to case (".csv" or ".txt"); a name
// with neither takes the save dialog's chosen filter.
ExportFormat ExportFormatFor(const std::filesystem::path& file, int chosenFilter);

// One header line, then one line per row in the order given (the display
// order), each ending in CR LF. A field holding the separator, a quote, CR or
// LF is quoted as RFC 4180 says (quotes doubled), in both formats, so any
// reader gets back the texts it was given. Every other byte is written as is,
// unless `spreadsheetSafe`: then a field that starts like a formula ("=",
// "+", "-", "@", tab, CR) gets a leading "'" (AppendSpreadsheetSafeField).
// How a tab-separated text ends its lines: CR LF, as halyard-cli has always
// written it, or this system's LF, as the window's export writes a file.
// CSV always ends its records with CR LF, as its own rules say.
enum class TsvLineEnd { CrLf, Lf };

std::string FormatExport(const std::vector<std::string>& headers,
                         const std::vector<std::vector<std::string>>& rows, ExportFormat format,
                         bool spreadsheetSafe = false, TsvLineEnd tsvLineEnd = TsvLineEnd::CrLf);

// Replaces `file` with `content` as a whole: on any failure (the folder
// missing, a full disk) it returns false with a reason naming the file, and
// the file that was there is left unchanged. A symbolic link is followed, so
// the file it names is the one replaced; a device or pipe is written in place.
// An existing file the user may write in a folder that takes no new files is
// rewritten in place (see WriteInPlaceInstead); a failure part-way through
// that rewrite leaves the file cut short, and is reported as any other.
bool WriteExport(const std::filesystem::path& file, const std::string& content, std::string* error);

// Whether an export that could not create its new file beside `target` (errno
// `createError`) rewrites `target` in place instead: only when the folder
// refused (EACCES, EPERM) and `target` is a file this user may write. The
// whole-or-nothing replace is lost, the export is not.
bool WriteInPlaceInstead(int createError, const std::filesystem::path& target);

}  // namespace halyard
