// setup: the launcher of the installation media, started from the media's root.
#include <QApplication>

#include "common/form.h"
#include "common/message_box.h"
#include "common/message_box_qt.h"
#include "platform/whole_file.h"
#include "setup/Form1.h"

int main(int argc, char** argv) {
    // A file-size limit then fails a write instead of ending the program mid-way.
    platform::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramTitle("setup");
    UseQtMessageBoxes();
    SwitchTo<Form1>(nullptr);
    return app.exec();
}
