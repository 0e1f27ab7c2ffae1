// Saves pictures of the launcher drawn offscreen into the folder given as argument: bare, and
// with each package's description shown. launcher_screenshots <folder>
#include "common/form.h"
#include "setup/Form1.h"
#include "support/screenshot_tool.h"

int main(int argc, char** argv) {
    testing_support::ScreenshotTool tool(argc, argv, "launcher_screenshots");
    if (!tool.ok())
        return 2;
    auto* form = SwitchTo<Form1>(nullptr);
    tool.Save(*form, QStringLiteral("Form1"));
    for (ImageControl* shown :
         {form->imgRealServerDesc, form->imgApacheDesc, form->imgMySqlDesc, form->imgTavikDesc}) {
        shown->show();
        tool.Save(*form, QStringLiteral("Form1-") + shown->objectName());
        shown->hide();
    }
    form->Unload();
    return 0;
}
