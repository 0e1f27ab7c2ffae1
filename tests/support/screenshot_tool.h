#pragma once
// What the screenshot tools share: a window program drawn offscreen, the folder named on the
// command line (created if missing), and saving a window's picture there as <name>.png.
// Usage of every tool: <tool> <folder>.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <cstdio>

#include "common/form.h"

namespace testing_support {

class ScreenshotTool {
public:
    ScreenshotTool(int& argc, char** argv, const char* tool) : app_(Offscreen(argc), argv) {
        SetUpWindowProgram(app_);
        SetProgramEndHandler([] {});
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s <folder>\n", tool);
            return;
        }
        folder_ = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
        QDir().mkpath(folder_);
        ok_ = true;
    }

    // False when the folder was not given; the usage has then been printed.
    bool ok() const { return ok_; }

    void Save(QWidget& window, const QString& name) const {
        Settle(window);
        window.grab().save(QDir(folder_).filePath(name + QStringLiteral(".png")));
    }

    // Shows `window` and lets the event loop run until it is laid out as the live window is:
    // layouts, text wrapping and scroll bars are settled by events posted when it is shown.
    static void Settle(QWidget& window) {
        if (!window.isVisible())
            window.show();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 200) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

private:
    // The platform must be chosen before the application exists.
    static int& Offscreen(int& argc) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication app_;
    QString folder_;
    bool ok_ = false;
};

}  // namespace testing_support
