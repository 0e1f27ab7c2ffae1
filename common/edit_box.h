#pragma once
// The single-line text box of every window, as a Windows edit box: it holds one line (text that
// is pasted, dropped or set keeps only what comes before its first line break), only characters
// that the system's code page holds (so whatever is typed can be stored as 8-bit text), and a box
// that the program fills shows the start of its text.
#include <QLineEdit>
#include <string>
#include <string_view>

class EditBox : public QLineEdit {
public:
    explicit EditBox(QWidget* parent = nullptr);
};

// Fills `box` with 8-bit text in the code page; the box shows the start of it.
void ShowText(QLineEdit& box, std::string_view text);

// The text of `box` as 8-bit text in the code page.
std::string BoxText(const QLineEdit& box);
