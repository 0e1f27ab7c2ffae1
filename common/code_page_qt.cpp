#include "common/code_page_qt.h"

#include "platform/code_page.h"

QString FromCodePage(std::string_view text) {
    return QString::fromStdString(platform::Utf8FromCodePage(text));
}

std::string ToCodePage(const QString& text) {
    return platform::CodePageFromUtf8(text.toStdString());
}

bool FitsCodePage(const QString& text) {
    bool lossless = true;
    platform::CodePageFromUtf8(text.toStdString(), '?', &lossless);
    return lossless;
}
