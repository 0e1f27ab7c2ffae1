// setup: the launcher of the installation media, started from the media's root.
#include <QApplication>

#include "common/form.h"
#include "common/message_box.h"
#include "common/message_box_qt.h"
#include "setup/Form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramTitle("setup");
    UseQtMessageBoxes();
    SwitchTo<Form1>(nullptr);
    return app.exec();
}
