// The installation wizard: opens the licence agreement and runs until its last page is closed.
#include <QApplication>

#include "common/form.h"
#include "common/message_box.h"
#include "common/message_box_qt.h"
#include "installer/frmStepMain.h"
#include "installer/globals.h"
#include "platform/process.h"
#include "platform/whole_file.h"

int main(int argc, char** argv) {
    // A file-size limit then fails a write instead of ending the program mid-way.
    platform::IgnoreFileSizeSignal();
    // The command line is kept as it came; the copy page reads it when it copies.
    SetCommandLine(platform::CommandArguments(argc, argv));
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramTitle("install");
    UseQtMessageBoxes();

    auto* start = new frmStepMain();
    start->Load();
    start->show();
    return QApplication::exec();
}
