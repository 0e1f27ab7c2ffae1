// The main of the window tests: GoogleTest inside a QApplication on the offscreen platform, with
// the window programs' own set-up (font, end rule).
#include <gtest/gtest.h>

#include <QApplication>

#include "common/form.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    return RUN_ALL_TESTS();
}
