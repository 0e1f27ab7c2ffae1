#pragma once
// The MIME-type page: the section MIME-types of system.conf, with its add dialog.
#include "config-editor/type_list_page.h"

class dlgAddMime : public dlgAddType {
public:
    explicit dlgAddMime(TypeListPage& page);
};

class frmStep2 : public TypeListPage {
public:
    frmStep2();

    void btnBack_Click() override;  // the System page
    void btnNext_Click() override;  // the icon-type page

protected:
    dlgAddType* NewAddDialog() override { return new dlgAddMime(*this); }
};
