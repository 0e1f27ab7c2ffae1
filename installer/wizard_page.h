#pragma once
// What every page of the wizard shares: the window (caption, fixed size, centred), the side
// picture at the left, the rule above the buttons, and the helpers that put controls at their
// places in twips with their names as object names.
#include <QString>
#include <functional>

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
    // The three buttons of the common layout, at their common places (the agreement page puts
    // its Cancel at `left` 3720, where Back stands elsewhere). Cancel and Back take the focus
    // only from the user.
    QPushButton* MakeCancelButton(const char* name, const QString& text, int left = 2400);
    QPushButton* MakeBackButton(const char* name, const QString& text);
    QPushButton* MakeNextButton(const char* name, const QString& text);  // the default button

    // The Cancel, Back and Next buttons of a step page (btnCancel "Cancel", btnBack "< &Back",
    // btnNext with the page's own caption), each sending its clicks to the page's handler of the
    // same name.
    template <class Page>
    void MakeStepButtons(Page* page, const QString& nextText) {
        MakeStepButtons(
            nextText, page->btnCancel, page->btnBack, page->btnNext,
            [page] { page->btnCancel_Click(); }, [page] { page->btnBack_Click(); },
            [page] { page->btnNext_Click(); });
    }

    template <class W>
    W* Make(const char* name, int left, int top, int width, int height) {
        auto* widget = new W(this);
        Name(widget, name);
        Place(widget, left, top, width, height);
        return widget;
    }

private:
    void MakeStepButtons(const QString& nextText, QPushButton*& cancel, QPushButton*& back,
                         QPushButton*& next, std::function<void()> onCancel,
                         std::function<void()> onBack, std::function<void()> onNext);
    static void Name(QObject* object, const char* name);
    static void Place(QWidget* widget, int left, int top, int width, int height);
};
