/*
 * Loads a data model from CSV text whose header is "Parameter,Object,Writable,Value,Value type".
 * CsvReader splits the text into records and keeps the line each one starts on. IsHeader checks
 * the first record, and AddRecord validates each later row before adding it to a DataModel. The
 * first problem stops the parse and is reported as "line N: ..." through the optional error
 * string; LoadModelCsv puts the file path in front of it.
 */
#include "sim/ModelCsv.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace halyard {

namespace {

// Files over 512 MiB are refused.
constexpr std::size_t kMaxFileBytes = 512u * 1024 * 1024;

struct Record {
    std::size_t line = 0;  // where the record starts, from 1
    std::vector<std::string> fields;
};

// Splits RFC 4180 text into records. Line ends may be CRLF or LF; a quoted
// field may hold separators, doubled quotes and line breaks.
class CsvReader {
  public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    // Returns false at the end of the text or on an error (then `error_` is set).
    bool next(Record& record) {
        // The record is reset first, so a reused Record never keeps fields from an earlier call,
        // even when false is returned.
        record = Record{};
        if (pos_ >= text_.size()) return false;
        record.line = line_;
        std::string field;
        while (true) {
            if (!readField(field)) return false;
            record.fields.push_back(std::move(field));
            field.clear();
            // Text without a final line break still yields its last record. A trailing break adds
            // no empty record, because the next call finds pos_ at the end. A trailing comma, as
            // in "a,", gives a last empty field.
            if (pos_ >= text_.size()) return true;
            char c = text_[pos_];
            if (c == ',') {
                ++pos_;
                continue;
            }
            // CRLF is consumed as one break; a lone CR also ends a record, so "a\rb" gives two
            // records.
            if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
            ++pos_;  // the '\n' (or a lone '\r')
            ++line_;
            return true;
        }
    }

    const std::string& error() const { return error_; }

  private:
    bool readField(std::string& field) {
        // Only a quote in the first position starts a quoted field; a quote later on, as in ab"c,
        // is an error.
        if (pos_ < text_.size() && text_[pos_] == '"') return readQuoted(field);
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == ',' || c == '\n' || c == '\r') break;
            if (c == '"') return fail("a quote inside an unquoted field");
            field.push_back(c);
            ++pos_;
        }
        return true;
    }

    bool readQuoted(std::string& field) {
        std::size_t startLine = line_;
        ++pos_;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') {
                // A doubled quote inside quotes is one literal quote: "a""b" reads as a"b.
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    field.push_back('"');
                    ++pos_;
                    continue;
                }
                // After a closing quote only a comma, a line break or the end of the text may
                // follow.
                if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
                    text_[pos_] != '\r') {
                    return fail("text after a closing quote");
                }
                return true;
            }
            // A line break inside quotes stays in the field and still advances line_, so later
            // records keep correct line numbers.
            if (c == '\n') ++line_;
            field.push_back(c);
        }
        // line_ goes back to where the quote opened, so the error names that line and not the last
        // line of the file.
        line_ = startLine;
        return fail("a quoted field that is never closed");
    }

    bool fail(const std::string& what) {
        error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::string error_;
};

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<bool> ParseFlag(std::string_view text) {
    std::string lowered = Lowered(text);
    if (lowered == "1" || lowered == "true" || lowered == "yes") return true;
    // An empty flag counts as false.
    if (lowered == "0" || lowered == "false" || lowered == "no" || lowered.empty()) return false;
    return std::nullopt;
}

// An empty line reads as one empty field and is skipped by the parser.
bool IsBlank(const Record& record) { return record.fields.size() == 1 && record.fields[0].empty(); }

// Checks one data record and adds it to the model; returns an error text or "".
std::string AddRecord(const Record& record, DataModel& model) {
    const auto& f = record.fields;
    if (f.size() != 5) {
        return "expected 5 fields, found " + std::to_string(f.size());
    }
    const std::string& name = f[0];
    auto object = ParseFlag(f[1]);
    auto writable = ParseFlag(f[2]);
    if (!object) return "Object must be 0/1 or true/false, not \"" + f[1] + "\"";
    if (!writable) return "Writable must be 0/1 or true/false, not \"" + f[2] + "\"";
    bool endsInDot = !name.empty() && name.back() == '.';
    // The trailing dot is removed before the name check, so "A.B." is checked as "A.B".
    if (!IsValidEntryName(endsInDot ? std::string_view(name).substr(0, name.size() - 1) : name)) {
        return "invalid name \"" + name + "\"";
    }
    if (*object) {
        if (!endsInDot) return "an object name must end in \".\": \"" + name + "\"";
        if (!f[3].empty()) return "an object has no value";
        // An object may follow rows that already created it on the way.
        model.addObject(name, *writable);
        return {};
    }
    if (endsInDot) return "a parameter name must not end in \".\": \"" + name + "\"";
    // Only parameters are checked for duplicates; an object row may repeat.
    if (model.find(name)) return "duplicate name \"" + name + "\"";
    if (!IsKnownType(f[4])) return "unknown value type \"" + f[4] + "\"";
    // The type is validated as written, but the value is checked against its normalized form, and
    // that form is stored.
    std::string type = NormalizedType(f[4]);
    if (!IsValidValueForType(type, f[3])) {
        return "value \"" + f[3] + "\" is not a valid " + type;
    }
    model.addParameter(name, f[3], type, *writable);
    return {};
}

bool IsHeader(const Record& record) {
    static const std::vector<std::string> kHeader = {"Parameter", "Object", "Writable", "Value",
                                                     "Value type"};
    if (record.fields.size() != kHeader.size()) return false;
    for (std::size_t i = 0; i < kHeader.size(); ++i) {
        // Header names are compared without regard to case, but the record must have exactly five
        // fields.
        if (Lowered(record.fields[i]) != Lowered(kHeader[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<DataModel> ParseModelCsv(std::string_view text, std::string* error) {
    auto failWith = [&](std::string message) -> std::optional<DataModel> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    // A UTF-8 byte order mark at the start is dropped.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.find('\0') != std::string_view::npos) {
        return failWith("the file holds a NUL byte; it is not CSV text");
    }
    CsvReader reader(text);
    Record record;
    if (!reader.next(record)) {
        // Empty text makes next return false with no error set, and this is reported as an empty
        // file.
        return failWith(reader.error().empty() ? "line 1: the file is empty" : reader.error());
    }
    if (!IsHeader(record)) {
        return failWith(
            "line 1: the header must be \"Parameter,Object,Writable,Value,Value type\"");
    }
    DataModel model;
    // next returns false both at the end of the text and on a syntax error; the error() check
    // after the loop tells the two apart.
    while (reader.next(record)) {
        if (IsBlank(record)) continue;
        std::string problem = AddRecord(record, model);
        if (!problem.empty())
            return failWith("line " + std::to_string(record.line) + ": " + problem);
    }
    if (!reader.error().empty()) return failWith(reader.error());
    // A header with nothing after it, or with only blank lines, is rejected.
    if (model.empty()) return failWith("the file holds no parameters");
    return model;
}

std::optional<DataModel> LoadModelCsv(const std::string& path, std::string* error) {
    // Binary mode keeps the CR bytes, so CsvReader sees the original line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = path + ": cannot open the file";
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // The size limit is applied only after the whole file has been read into memory.
    if (text.size() > kMaxFileBytes) {
        if (error) *error = path + ": the file is too large";
        return std::nullopt;
    }
    std::string problem;
    auto model = ParseModelCsv(text, &problem);
    if (!model && error) *error = path + ": " + problem;
    return model;
}

}  // namespace halyard
