#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halyard {

// "HalyardReport.htm" in a folder of this user's own: $XDG_RUNTIME_DIR when it
// is set to an absolute path, else "halyard-<uid>" in the temporary folder
// ($TMPDIR, else /tmp), created with mode 0700 when missing. A fixed name in
// a shared folder could be taken by another user first. The folder must be a
// real directory (not a link) owned by this user with no access for group or
// others; when it is not, or cannot be made, nothing is returned and `error`
// says why, so the report is never written anywhere else.
std::optional<std::filesystem::path> ReportPath(std::string* error);

// The report page: title, the device ("Device: ", when named), "Report date: "
// and "Displayed items: ", then a
// bordered table of the headers and the rows in the order given (the display
// order), "&nbsp;" in empty cells so their borders are drawn. Header and cell
// texts are HTML-escaped, and the page declares its UTF-8 charset.
// `operation` names what produced the rows; a non-empty `incompleteNote`
// is said above the table, so a stopped read never passes for a whole one.
std::string BuildReportHtml(const std::vector<std::string>& headers,
                            const std::vector<std::vector<std::string>>& rows,
                            const std::string& dateText, const std::string& deviceName = {},
                            const std::string& operation = {},
                            const std::string& incompleteNote = {});

// The locale's date and time of `when` in local time (strftime "%x %X").
std::string ReportDateText(std::time_t when);

// Replaces the report file as a whole, readable by its owner only (it holds
// the device's data and sits in a shared folder). A link planted at the name
// is replaced, never followed. False with a reason naming the file on failure.
bool WriteReport(const std::filesystem::path& file, const std::string& html, std::string* error);

}  // namespace halyard
