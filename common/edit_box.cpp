#include "common/edit_box.h"

#include <QValidator>
#include <algorithm>

#include "common/code_page_qt.h"

namespace {

class SingleLineCodePage : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const auto lineBreak = std::find_if(input.begin(), input.end(), [](QChar c) {
            return c == QLatin1Char('\r') || c == QLatin1Char('\n');
        });
        if (lineBreak != input.end()) {
            const int kept = int(lineBreak - input.begin());
            input.truncate(kept);
            pos = std::min(pos, kept);
        }
        // Refused, the change is undone: the box keeps what it held before.
        return FitsCodePage(input) ? Acceptable : Invalid;
    }
};

}  // namespace

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
    setValidator(new SingleLineCodePage(this));
}

void ShowText(QLineEdit& box, std::string_view text) {
    box.setText(FromCodePage(text));
    box.setCursorPosition(0);
}

std::string BoxText(const QLineEdit& box) {
    return ToCodePage(box.text());
}
