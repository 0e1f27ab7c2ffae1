// The single-line box of every window: one line, only what the code page holds, the start shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>
#include <string>

#include "common/edit_box.h"

namespace {

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 40);
        box->setGeometry(0, 0, 120, 24);
        window.show();
        box->setFocus();
    }
    // Pastes `text` at the cursor with Ctrl+V, as the user does.
    void Paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }

    // Types `text` key by key, also characters that no key of the test's keyboard has.
    void Type(const QString& text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    QWidget window;
    EditBox* box = new EditBox(&window);
};

TEST_F(EditBoxTest, APasteKeepsOnlyWhatComesBeforeItsFirstLineBreak) {
    const struct {
        const char* before;
        int cursor;
        QString pasted;
        const char* after;
    } cases[] = {
        {"", 0, QStringLiteral("mail1\r\n[MIME-types]\r\nevil=x/y"), "mail1"},
        {"", 0, QStringLiteral("mail1\n[MIME-types]"), "mail1"},
        {"", 0, QStringLiteral("mail1\r[MIME-types]"), "mail1"},
        {"", 0, QStringLiteral("\r\nevil=x/y"), ""},
        // Pasted into the middle, the rest of the box is lost with the lines after the break, as
        // a Windows edit box does.
        {"ab", 1, QStringLiteral("X\nY"), "aX"},
        {"ab", 1, QStringLiteral("XY"), "aXYb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        box->setText(QString::fromLatin1(c.before));
        box->setCursorPosition(c.cursor);
        Paste(c.pasted);
        EXPECT_EQ(box->text().toStdString(), c.after);
    }
}

TEST_F(EditBoxTest, TextSetByTheProgramKeepsOneLineToo) {
    ShowText(*box, "mail1\r\n[MIME-types]");
    EXPECT_EQ(BoxText(*box), "mail1");
}

TEST_F(EditBoxTest, TakesOnlyCharactersTheCodePageHolds) {
    Type(QString::fromUtf8("r\xc3\xa9n\xc4\x81\xe2\x82\xac"));  // é ā €
    EXPECT_EQ(box->text(), QString::fromUtf8("r\xc3\xa9n\xe2\x82\xac"));
    EXPECT_EQ(BoxText(*box), "r\xe9n\x80");
    // A paste that holds such a character is refused whole, as a typed one is.
    Paste(QString::fromUtf8("x\xe4\xb8\xad"));
    EXPECT_EQ(BoxText(*box), "r\xe9n\x80");
}

TEST_F(EditBoxTest, EveryByteOfTheCodePageGoesThroughTheBoxUnchanged) {
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes += char(b);
    }
    ShowText(*box, bytes);
    EXPECT_EQ(BoxText(*box), bytes);
    // An edit at one end leaves every other byte as it was.
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(BoxText(*box), bytes.substr(1));
}

TEST_F(EditBoxTest, ABoxTheProgramFillsShowsTheStartOfALongText) {
    const std::string address = "admin." + std::string(60, 'x') + "@example.org";
    ShowText(*box, address);
    EXPECT_EQ(box->cursorPosition(), 0);
    // The first character is drawn at the box's left edge, not scrolled out of sight.
    EXPECT_LT(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8);
}

}  // namespace
