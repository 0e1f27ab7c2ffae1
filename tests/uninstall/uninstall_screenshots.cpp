// Saves pictures of the uninstaller drawn offscreen into the folder given as argument: as it
// loads, and after a removal with a long path on show. uninstall_screenshots <folder>
#include "common/form.h"
#include "support/screenshot_tool.h"
#include "uninstall/Form1.h"

int main(int argc, char** argv) {
    testing_support::ScreenshotTool tool(argc, argv, "uninstall_screenshots");
    if (!tool.ok())
        return 2;
    auto* form = SwitchTo<Form1>(nullptr);
    tool.Save(*form, QStringLiteral("uninstall-loaded"));
    form->Timer1->stop();
    form->ProgressBar1->setValue(742);
    form->Label2->setText(QStringLiteral(
        "C:\\Program Files\\Apache Group\\Apache\\htdocs\\images\\catalogue-banner.gif"));
    form->btnFinish->setEnabled(true);
    tool.Save(*form, QStringLiteral("uninstall-finished"));
    form->Unload();
    return 0;
}
