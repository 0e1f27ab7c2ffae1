#pragma once
// What every page of the configuration editor shares: an ordinary resizable window of
// 6570 x 4530 twips, centred, whose controls keep their places, and the helpers that put a
// control at its place in twips with its name as object name.
#include <QString>

#include "common/form.h"

class QLabel;
class QPushButton;

class EditorPage : public Form {
public:
    explicit EditorPage(const QString& caption);

protected:
    template <class W>
    W* Make(const char* name, int left, int top, int width, int height, QWidget* parent = nullptr) {
        auto* widget = new W(parent != nullptr ? parent : this);
        Place(widget, name, left, top, width, height);
        return widget;
    }
    QLabel* MakeLabel(const char* name, const QString& text, int left, int top, int width,
                      int height, QWidget* parent = nullptr);
    QPushButton* MakeButton(const char* name, const QString& text, int left, int top, int width,
                            int height);
    // btnBack "< &Back" at its place beside the page's last button; it takes the focus only from
    // the user.
    QPushButton* MakeBackButton();

private:
    static void Place(QWidget* widget, const char* name, int left, int top, int width, int height);
};
