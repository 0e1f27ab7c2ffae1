#pragma once
// The icon-type page: the section ICON-types of system.conf, with its add dialog.
#include "config-editor/type_list_page.h"

class dlgAddIcon : public dlgAddType {
public:
    explicit dlgAddIcon(TypeListPage& page);
};

class frmStep3 : public TypeListPage {
public:
    frmStep3();

    void btnBack_Click() override;  // the MIME-type page
    void btnNext_Click() override;  // the association page

protected:
    dlgAddType* NewAddDialog() override { return new dlgAddIcon(*this); }
};
