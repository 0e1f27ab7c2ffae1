#pragma once
// What every page of the wizard shares: the window (caption, fixed size, centred), the side
// picture at the left, the rule above the buttons, and the helpers that put controls at their
// places in twips with their names as object names.
#include <QString>

#include "common/form.h"

class QFrame;
class QLabel;
class QPushButton;

struct PageLayout {
    int widthTwips = 6600;
    int heightTwips = 4200;
    bool sidePicture = true;
};

class WizardPage : public Form {
public:
    explicit WizardPage(const QString& caption, PageLayout layout = {});

    QLabel* Picture1 = nullptr;  // the side picture (absent on the agreement page)
    QFrame* Frame1 = nullptr;    // the rule above the buttons

protected:
    QPushButton* MakeButton(const char* name, const QString& text, int left, int top, int width,
                            int height);
    QLabel* MakeLabel(const char* name, const QString& text, int left, int top, int width,
                      int height);
    // The three buttons of the common layout, at their common places.
    QPushButton* MakeCancelButton(const char* name, const QString& text);
    QPushButton* MakeBackButton(const char* name, const QString& text);
    QPushButton* MakeNextButton(const char* name, const QString& text);  // the default button

    template <class W>
    W* Make(const char* name, int left, int top, int width, int height) {
        auto* widget = new W(this);
        Name(widget, name);
        Place(widget, left, top, width, height);
        return widget;
    }

private:
    static void Name(QObject* object, const char* name);
    static void Place(QWidget* widget, int left, int top, int width, int height);
};
