// uninstall: removes the files that Uninstall.lst in the current folder (the program folder)
// names below the web server's root.
#include <QApplication>

#include "common/form.h"
#include "common/message_box.h"
#include "uninstall/Form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramTitle("uninstall");
    SwitchTo<Form1>(nullptr);
    return app.exec();
}
