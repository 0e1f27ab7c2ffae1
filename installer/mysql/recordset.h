#pragma once
// The row set that cMysql hands back: declared fields, records appended one at a time, and what a
// reader needs to walk them. Every value is text.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Field type and attribute values that callers pass to AppendField.
inline constexpr int adBSTR = 8;
inline constexpr int adFldUnspecified = -1;
// The only UpdateBatch scope there is: every appended record.
inline constexpr int adAffectAllChapters = 4;

// A misuse of the recordset (a field declared after Open, a value set with no current record, an
// index or name that does not exist, a read past the end).
class RecordsetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Recordset {
public:
    struct Field {
        std::string name;
        int type = adBSTR;
        std::int32_t definedSize = 0;
        int attributes = adFldUnspecified;
    };

    // Declares one field; only before Open.
    void AppendField(std::string name, int type, std::int32_t definedSize, int attributes);
    // Opens the recordset on the declared fields, with no records.
    void Open();

    // Appends an empty record and makes it the current one; it stays pending until UpdateBatch.
    void AddNew();
    // Sets field `index` (from 0) of the current record.
    void SetValue(std::size_t index, std::string value);
    // Commits every pending record.
    void UpdateBatch(int affectRecords = adAffectAllChapters);
    std::size_t PendingCount() const { return pending_; }

    std::size_t FieldCount() const { return fields_.size(); }
    const Field& FieldAt(std::size_t index) const;
    std::size_t RecordCount() const { return records_.size(); }

    // Reading: the current record moves from the first to past the last.
    void MoveFirst() { current_ = 0; }
    void MoveNext();
    bool IsEof() const { return current_ >= records_.size(); }
    const std::string& Value(std::size_t index) const;
    // By field name, without regard to the case of ASCII letters.
    const std::string& Value(std::string_view name) const;

private:
    void RequireOpen(const char* operation) const;
    const std::vector<std::string>& CurrentRecord() const;

    std::vector<Field> fields_;
    std::vector<std::vector<std::string>> records_;
    std::size_t current_ = 0;
    std::size_t pending_ = 0;
    bool open_ = false;
};
