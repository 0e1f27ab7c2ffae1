// uninstall: removes the files that Uninstall.lst in the current folder (the program folder)
// names below the web server's root.
#include <QApplication>

#include "common/form.h"
#include "common/message_box.h"
#include "platform/whole_file.h"
#include "uninstall/Form1.h"

int main(int argc, char** argv) {
    // A file-size limit then fails a write instead of ending the program mid-way.
    platform::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramTitle("uninstall");
    SwitchTo<Form1>(nullptr);
    return app.exec();
}
