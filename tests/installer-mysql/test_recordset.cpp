/*
 * Tests Recordset without a server: fields are appended before Open, records are added with AddNew
 * and SetValue and held as pending until UpdateBatch commits them, and reading runs from MoveFirst
 * through MoveNext to IsEof. Field names are matched without regard to case, and calls made in the
 * wrong state raise RecordsetError.
 */
#include "installer/mysql/recordset.h"

#include <gtest/gtest.h>

namespace {

// Two text fields of defined size 20 with unspecified attributes, not yet opened.
Recordset TwoFields() {
    Recordset rs;
    rs.AppendField("login", adBSTR, 20, adFldUnspecified);
    rs.AppendField("Status", adBSTR, 20, adFldUnspecified);
    return rs;
}

TEST(Recordset, RecordsAreAppendedCommittedAndReadFromTheFirst) {
    Recordset rs = TwoFields();
    rs.Open();
    EXPECT_TRUE(rs.IsEof());
    for (const char* login : {"ann", "bob"}) {
        rs.AddNew();
        rs.SetValue(0, login);
        rs.SetValue(1, std::string(login) + "!");
    }
    EXPECT_EQ(rs.PendingCount(), 2u);
    rs.UpdateBatch(adAffectAllChapters);
    EXPECT_EQ(rs.PendingCount(), 0u);
    // AddNew leaves the recordset on the last record appended.
    EXPECT_EQ(rs.Value(0), "bob");

    rs.MoveFirst();
    EXPECT_EQ(rs.Value("LOGIN"), "ann");
    EXPECT_EQ(rs.Value("status"), "ann!");
    rs.MoveNext();
    EXPECT_EQ(rs.Value(std::size_t{1}), "bob!");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEof());
    EXPECT_EQ(rs.RecordCount(), 2u);
    EXPECT_EQ(rs.FieldAt(1).name, "Status");
    EXPECT_EQ(rs.FieldAt(1).type, adBSTR);
    EXPECT_EQ(rs.FieldAt(1).definedSize, 20);
}

TEST(Recordset, AValueNotSetIsEmpty) {
    Recordset rs = TwoFields();
    rs.Open();
    rs.AddNew();
    rs.SetValue(1, "x");
    EXPECT_EQ(rs.Value(std::size_t{0}), "");
}

TEST(Recordset, MisuseRaises) {
    Recordset unopened = TwoFields();
    EXPECT_THROW(unopened.AddNew(), RecordsetError);

    Recordset rs = TwoFields();
    rs.Open();
    // Fields can only be appended before Open.
    EXPECT_THROW(rs.AppendField("late", adBSTR, 1, adFldUnspecified), RecordsetError);
    // Opened but holding no record: there is nothing to set, read or move from.
    EXPECT_THROW(rs.SetValue(0, "no record"), RecordsetError);
    EXPECT_THROW(rs.Value(std::size_t{0}), RecordsetError);
    EXPECT_THROW(rs.MoveNext(), RecordsetError);
    rs.AddNew();
    // Index 2 is one past the two fields.
    EXPECT_THROW(rs.SetValue(2, "no field"), RecordsetError);
    EXPECT_THROW(rs.Value("nosuch"), RecordsetError);
    EXPECT_THROW(rs.FieldAt(2), RecordsetError);
}

}  // namespace
