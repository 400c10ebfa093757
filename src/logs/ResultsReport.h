#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace halyard {

// "HalyardReport.htm" in the temporary folder ($TMPDIR, else /tmp).
std::filesystem::path ReportPath();

// The report page: title, "Report date: " and "Displayed items: ", then a
// bordered table of the headers and the rows in the order given (the display
// order), "&nbsp;" in empty cells so their borders are drawn. Header and cell
// texts are HTML-escaped, and the page declares its UTF-8 charset.
std::string BuildReportHtml(const std::vector<std::string>& headers,
                            const std::vector<std::vector<std::string>>& rows,
                            const std::string& dateText);

// The locale's date and time of `when` in local time (strftime "%x %X").
std::string ReportDateText(std::time_t when);

// Replaces the report file as a whole, readable by its owner only (it holds
// the device's data and sits in a shared folder). A link planted at the name
// is replaced, never followed. False with a reason naming the file on failure.
bool WriteReport(const std::filesystem::path& file, const std::string& html, std::string* error);

}  // namespace halyard
