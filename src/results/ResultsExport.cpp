/*
 * Formats header and row texts as CSV or tab-separated text and writes it to a file. FormatExport
 * builds the whole text in memory, one AppendLine per vector. WriteExport hands a missing name, a
 * regular file or a folder to ReplaceFile, and any other kind of file to WriteInPlace. It retries
 * in place when WriteInPlaceInstead allows it.
 */
#include "results/ResultsExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "results/ResultsTable.h"
#include "util/ReplaceFile.h"

namespace halyard {

namespace {

char SeparatorOf(ExportFormat format) { return format == ExportFormat::Csv ? ',' : '\t'; }

const char* LineEndOf(ExportFormat format, TsvLineEnd tsvLineEnd) {
    // Only TSV with Lf gives "\n"; CSV ignores tsvLineEnd and always gets CR LF.
    return format == ExportFormat::Tsv && tsvLineEnd == TsvLineEnd::Lf ? "\n" : "\r\n";
}

void AppendLine(std::string& out, const std::vector<std::string>& fields, char separator,
                bool spreadsheetSafe, const char* lineEnd) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += separator;
        if (spreadsheetSafe) {
            AppendSpreadsheetSafeField(out, fields[i], separator);
        } else {
            AppendDelimitedField(out, fields[i], separator);
        }
    }
    out += lineEnd;
}

}  // namespace

ExportFormat ExportFormatFor(const std::filesystem::path& file, int chosenFilter) {
    const std::string extension = FoldAsciiCase(file.extension().string());
    if (extension == ".csv") return ExportFormat::Csv;
    if (extension == ".txt") return ExportFormat::Tsv;
    // The extension wins: "report.CSV" is CSV even with the tab filter chosen, and only a name
    // such as "report.dat" follows the filter.
    return chosenFilter == kTsvFilter ? ExportFormat::Tsv : ExportFormat::Csv;
}

std::string FormatExport(const std::vector<std::string>& headers,
                         const std::vector<std::vector<std::string>>& rows, ExportFormat format,
                         bool spreadsheetSafe, TsvLineEnd tsvLineEnd) {
    const char separator = SeparatorOf(format);
    const char* lineEnd = LineEndOf(format, tsvLineEnd);
    std::string out;
    AppendLine(out, headers, separator, spreadsheetSafe, lineEnd);
    for (const auto& row : rows) AppendLine(out, row, separator, spreadsheetSafe, lineEnd);
    return out;
}

bool WriteExport(const std::filesystem::path& file, const std::string& content,
                 std::string* error) {
    std::error_code ec;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(file, ec);
        // A link that cannot be resolved keeps the link's own path as the target.
        if (!ec) target = resolved;
    }
    struct stat existing {};
    // A name stat cannot read, such as one not yet present, is created with no old mode to keep.
    if (::stat(target.c_str(), &existing) != 0)
        return ReplaceFile(target, content, std::nullopt, error);
    if (!S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        return WriteInPlace(target, content, error);
    }
    // Replacing keeps the permissions the operator gave the old file.
    int createError = 0;
    if (ReplaceFile(target, content, existing.st_mode & 07777, error, &createError)) return true;
    // The failed replace's message is cleared before the in-place try, so only that try's outcome
    // is reported.
    if (!WriteInPlaceInstead(createError, target)) return false;
    if (error) error->clear();
    return WriteInPlace(target, content, error);
}

bool WriteInPlaceInstead(int createError, const std::filesystem::path& target) {
    // Any other errno, such as ENOSPC, keeps the failure.
    if (createError != EACCES && createError != EPERM) return false;
    struct stat existing {};
    return ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
           ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace halyard
