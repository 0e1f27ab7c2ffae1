// config: the configuration editor. Started from the cgi folder; its first page is the System
// page, and it ends when its last window closes.
#include <QApplication>

#include "common/form.h"
#include "common/message_box.h"
#include "common/message_box_qt.h"
#include "config-editor/frmStep1.h"
#include "platform/whole_file.h"

int main(int argc, char** argv) {
    // A file-size limit then fails a write instead of ending the program mid-way.
    platform::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    UseQtMessageBoxes();
    SetProgramTitle("config");
    SwitchTo<frmStep1>(nullptr);
    return app.exec();
}
