#pragma once
// The window toolkit's side of the system's code page (platform/code_page.h): every 8-bit text a
// window shows or takes passes through these two.
#include <QString>
#include <string>
#include <string_view>

// The characters of 8-bit text in the code page.
QString FromCodePage(std::string_view text);

// 8-bit text in the code page; a character it does not hold becomes "?".
std::string ToCodePage(const QString& text);

// True when the code page holds every character of `text`.
bool FitsCodePage(const QString& text);
