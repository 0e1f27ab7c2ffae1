#pragma once
// What the screenshot tools share: a window program drawn offscreen, the folder named on the
// command line (created if missing), and saving a window's picture, or a part of the screen with
// several windows, there as <name>.png.
// Usage of every tool: <tool> <folder>.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <vector>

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

    // Saves the part of the screen that `windows` cover, each drawn at its place, the later
    // over the earlier, on a plain desktop. Each window's inner area is drawn under a strip with
    // its caption, for there are no window frames offscreen.
    void SaveScreen(const std::vector<QWidget*>& windows, const QString& name) const {
        constexpr int kStrip = 18;
        constexpr int kMargin = 12;
        QRect covered;
        for (QWidget* window : windows) {
            Settle(*window);
            covered |= window->geometry().adjusted(-1, -kStrip - 1, 1, 1);
        }
        covered.adjust(-kMargin, -kMargin, kMargin, kMargin);
        QPixmap screen(covered.size());
        screen.fill(QColor(0x3a, 0x6e, 0xa5));
        QPainter painter(&screen);
        for (QWidget* window : windows) {
            const QRect inner = window->geometry().translated(-covered.topLeft());
            const QRect strip(inner.left(), inner.top() - kStrip, inner.width(), kStrip);
            painter.fillRect(strip.adjusted(-1, -1, 1, 0), QColor(0x0a, 0x24, 0x6a));
            painter.setPen(Qt::white);
            painter.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             window->windowTitle());
            painter.drawPixmap(inner.topLeft(), window->grab());
            painter.setPen(QColor(0x0a, 0x24, 0x6a));
            painter.drawRect(inner.adjusted(-1, -1, 0, 0));
        }
        painter.end();
        screen.save(QDir(folder_).filePath(name + QStringLiteral(".png")));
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
