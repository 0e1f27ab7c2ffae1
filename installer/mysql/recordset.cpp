/*
 * Keeps a list of declared fields and a list of records, with every value stored as text.
 * AppendField declares the fields and must come before Open. Open starts an empty set. AddNew then
 * adds records and SetValue fills the one that is current. UpdateBatch only resets the count of
 * pending records. Reading uses the same `current_` index through MoveFirst, MoveNext and Value.
 * IsEof is true whenever `current_` is at or past the record count. Every misuse throws
 * RecordsetError.
 */
#include "installer/mysql/recordset.h"

#include <algorithm>
#include <utility>

namespace {
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    // Only ASCII A to Z are folded, so every other byte must match exactly, with no dependence on
    // locale; "RTitle" and "rtitle" match.
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    // The size test runs first, so std::equal never reads past the end of `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}
}  // namespace

void Recordset::AppendField(std::string name, int type, std::int32_t definedSize, int attributes) {
    if (open_)
        throw RecordsetError("Recordset: fields cannot be appended once it is open");
    fields_.push_back({std::move(name), type, definedSize, attributes});
}

void Recordset::Open() {
    if (open_)
        throw RecordsetError("Recordset: already open");
    open_ = true;
    // The cursor starts at 0 on an empty list, so IsEof holds until the first AddNew.
    records_.clear();
    current_ = 0;
    pending_ = 0;
}

void Recordset::AddNew() {
    RequireOpen("AddNew");
    // Each record gets one empty string per declared field. Fields cannot be added once open, so
    // every record has the same length as `fields_`.
    records_.emplace_back(fields_.size());
    // After three AddNew calls `current_` is 2 and `pending_` is 3.
    current_ = records_.size() - 1;
    ++pending_;
}

void Recordset::SetValue(std::size_t index, std::string value) {
    RequireOpen("SetValue");
    if (IsEof())
        throw RecordsetError("Recordset: no current record");
    if (index >= fields_.size())
        throw RecordsetError("Recordset: no field with that index");
    records_[current_][index] = std::move(value);
}

void Recordset::UpdateBatch(int affectRecords) {
    RequireOpen("UpdateBatch");
    // Any other scope throws before `pending_` is touched, so the pending count is kept.
    if (affectRecords != adAffectAllChapters) {
        throw RecordsetError("Recordset: UpdateBatch commits all records only");
    }
    // Records are not moved or cleared; committing only zeroes the count, and they stay readable.
    pending_ = 0;
}

const Recordset::Field& Recordset::FieldAt(std::size_t index) const {
    if (index >= fields_.size())
        throw RecordsetError("Recordset: no field with that index");
    return fields_[index];
}

void Recordset::MoveNext() {
    // MoveNext from the last record sets `current_` to the record count, which is EOF; a further
    // call throws here.
    if (IsEof())
        throw RecordsetError("Recordset: already past the last record");
    ++current_;
}

const std::string& Recordset::Value(std::size_t index) const {
    // A read at EOF throws "no current record" before the index is checked.
    const std::vector<std::string>& record = CurrentRecord();
    if (index >= record.size())
        throw RecordsetError("Recordset: no field with that index");
    return record[index];
}

const std::string& Recordset::Value(std::string_view name) const {
    // The search is linear and the first match returns, so with two names that differ only in case
    // the earlier field wins.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (SameNameIgnoringCase(fields_[i].name, name))
            return Value(i);
    }
    throw RecordsetError("Recordset: no field named " + std::string(name));
}

void Recordset::RequireOpen(const char* operation) const {
    // The message names the operation, for example "Recordset: AddNew before Open".
    if (!open_)
        throw RecordsetError(std::string("Recordset: ") + operation + " before Open");
}

const std::vector<std::string>& Recordset::CurrentRecord() const {
    if (IsEof())
        throw RecordsetError("Recordset: no current record");
    return records_[current_];
}
