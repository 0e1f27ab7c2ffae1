/*
 * Gives the icon-type page and its add dialog the icon words, which set the last TypeListWords
 * field true where the MIME page sets it false. Back and Next switch to the neighbouring pages.
 */
#include "config-editor/frmStep3.h"

#include "config-editor/frmStep2.h"
#include "config-editor/frmStep4.h"

namespace {
constexpr TypeListWords kIconWords = {
    "Orvane v2.0 Configuration - Icon types",
    "ICON-types",
    "icon",
    "Icon image",
    "Add Icon type",
    "Icon image:",
    true,
};
}  // namespace

dlgAddIcon::dlgAddIcon(TypeListPage& page) : dlgAddType(page, kIconWords) {}

frmStep3::frmStep3() : TypeListPage(kIconWords) {}

void frmStep3::btnBack_Click() {
    SwitchTo<frmStep2>(this);
}

void frmStep3::btnNext_Click() {
    SwitchTo<frmStep4>(this);
}
