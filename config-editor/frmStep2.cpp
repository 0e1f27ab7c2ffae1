#include "config-editor/frmStep2.h"

#include "config-editor/frmStep1.h"
#include "config-editor/frmStep3.h"

namespace {
// A line without "=" is listed like any other (the extension is the whole line, the type empty),
// and the listing goes on.
constexpr TypeListWords kMimeWords = {
    "Orvane v2.0 Configuration - MIME types",
    "MIME-types",
    "mime",
    "MIME type",
    "Add MIME type",
    "MIME type:",
    false,
};
}  // namespace

dlgAddMime::dlgAddMime(TypeListPage& page) : dlgAddType(page, kMimeWords) {}

frmStep2::frmStep2() : TypeListPage(kMimeWords) {}

void frmStep2::btnBack_Click() {
    SwitchTo<frmStep1>(this);
}

void frmStep2::btnNext_Click() {
    SwitchTo<frmStep3>(this);
}
