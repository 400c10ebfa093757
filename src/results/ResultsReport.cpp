/*
 * Builds the HTML report page and chooses a per-user place to write it. ReportPath picks the
 * folder and creates it when missing. It accepts the folder only after lstat shows a directory
 * owned by the effective user with no group or other permission bits. BuildReportHtml assembles
 * the page from fixed lines plus escaped header, cell and note texts. ReportDateText formats the
 * date shown on the page, and WriteReport stores the page readable by its owner only.
 */
#include "results/ResultsReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/ReplaceFile.h"
#include "util/XmlEscape.h"

namespace halyard {

namespace {

// First on the page, on a line of its own: browsers look for the charset in
// the first 1024 bytes, and every other line of the page stays as it was.
constexpr const char* kCharsetLine = "<meta charset=\"utf-8\">\r\n";
constexpr const char* kStyleLine =
    "<style type=\"text/css\">body{font-size:70%;font-family:tahoma;}"
    "h1{font-size:120%;font-family:tahoma;}</style>\r\n";
constexpr const char* kTitleLine = "<body><h1>Halyard Report</h1>\r\n";
// Ten non-breaking spaces keep the date and the item count apart on one line, where ordinary
// spaces would collapse to one.
constexpr const char* kNbsp10 = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
constexpr const char* kTableStart =
    "<table cellspacing=\"0\" style=\"border:2px solid black;"
    "font:normal normal normal 8pt tahoma;\">\r\n";
constexpr const char* kCellStart = "<td style=\"border:1px solid black\">";

void AppendHeaderRow(std::string& out, const std::vector<std::string>& headers) {
    out += "<tr>";
    for (const auto& header : headers) {
        out += kCellStart;
        out += "<b>";
        out += XmlEscapeAttribute(header);
        out += "</b></td>";
    }
    out += "</tr>\r\n";
}

void AppendRow(std::string& out, const std::vector<std::string>& cells) {
    out += "<tr>";
    for (const auto& cell : cells) {
        out += kCellStart;
        // An empty cell gets "&nbsp;" so the cell has content and its border is drawn.
        if (cell.empty()) {
            out += "&nbsp;";
        } else {
            out += XmlEscapeAttribute(cell);
        }
        out += "</td>";
    }
    out += "</tr>\r\n";
}

const char* AbsoluteRuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty XDG_RUNTIME_DIR is ignored, so ReportFolder falls back to the temporary
    // folder.
    return runtime && runtime[0] == '/' ? runtime : nullptr;
}

std::filesystem::path ReportFolder() {
    if (const char* runtime = AbsoluteRuntimeDir()) return runtime;
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; with uid 1000 and no TMPDIR the folder is
    // /tmp/halyard-1000.
    const std::filesystem::path shared = (tmp && *tmp) ? tmp : "/tmp";
    return shared / ("halyard-" + std::to_string(::geteuid()));
}

bool IsPrivateFolder(const struct stat& info) {
    // Mode 0700 passes and 0750 fails: (0750 & 077) is 050, not zero.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Returns nullopt_t so each caller can return it straight from a function giving optional<path>.
std::nullopt_t Refuse(const std::string& reason, std::string* error) {
    if (error) *error = reason;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> ReportPath(std::string* error) {
    const std::filesystem::path folder = ReportFolder();
    // A missing folder is made; one that is already there is checked below,
    // whoever made it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return Refuse(
            "Cannot create the report folder " + folder.string() + ": " + std::strerror(errno),
            error);
    }
    struct stat info {};
    // lstat rather than stat, so a link at the folder's name is seen as a link and rejected
    // instead of followed.
    if (::lstat(folder.c_str(), &info) != 0) {
        return Refuse(
            "Cannot use the report folder " + folder.string() + ": " + std::strerror(errno), error);
    }
    if (!IsPrivateFolder(info)) {
        return Refuse("Cannot use the report folder " + folder.string() +
                          ": it must be a folder, not a link, that belongs to this user and "
                          "that no one else may open.",
                      error);
    }
    return folder / "HalyardReport.htm";
}

std::string BuildReportHtml(const std::vector<std::string>& headers,
                            const std::vector<std::vector<std::string>>& rows,
                            const std::string& dateText, const std::string& deviceName,
                            const std::string& operation, const std::string& incompleteNote) {
    std::string out;
    out += kCharsetLine;
    out += kStyleLine;
    out += kTitleLine;
    if (!deviceName.empty()) {
        out += "<div><b>Device: " + XmlEscapeAttribute(deviceName) + "</b></div>\r\n";
    }
    if (!operation.empty()) {
        out += "<div><b>Operation: " + XmlEscapeAttribute(operation) + "</b></div>\r\n";
    }
    if (!incompleteNote.empty()) {
        out += "<div><b>" + XmlEscapeAttribute(incompleteNote) + "</b></div>\r\n";
    }
    out += "<div><b>Report date: ";
    out += XmlEscapeAttribute(dateText);
    out += kNbsp10;
    out += "Displayed items: " + std::to_string(rows.size()) + "</b></div>\r\n";
    out += kTableStart;
    AppendHeaderRow(out, headers);
    for (const auto& row : rows) AppendRow(out, row);
    out += "</table>\r\n";
    out += "</body>\r\n";
    return out;
}

std::string ReportDateText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[128];
    // strftime returns 0 when the text does not fit the 128 bytes, and the date is then empty.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &local);
    return std::string(buffer, n);
}

bool WriteReport(const std::filesystem::path& file, const std::string& html, std::string* error) {
    // Mode 0600 gives read and write to the owner alone; unlike WriteExport, no old permissions
    // are kept.
    return ReplaceFile(file, html, 0600, error);
}

}  // namespace halyard
