#pragma once
// The streaming-association page: one check box per file type (or small family of them), ticked
// from the key ext of the section Associated-Real of system.conf; Done writes the ticked types
// back and ends the program.
#include <array>
#include <string>
#include <vector>

#include "config-editor/editor_page.h"

class QCheckBox;
class QPushButton;

class frmStep4 : public EditorPage {
public:
    // A box of the page and the file-type tokens it stands for, in the order they are written.
    struct AssociationBox {
        const char* name;
        std::vector<const char*> tokens;
    };
    static constexpr std::size_t kBoxCount = 41;
    // The boxes in their order: down the first column, then the second, then the third.
    static const std::array<AssociationBox, kBoxCount>& Boxes();

    frmStep4();

    // Ticks the boxes that ext names.
    void Load() override;

    void btnDone_Click();
    void btnBack_Click();

    // The check boxes in the order of Boxes(); each also reachable by its name (chkMp3, ...).
    std::array<QCheckBox*, kBoxCount> chk{};
    QPushButton* btnBack;
    QPushButton* btnDone;

    // The tokens gathered while saving.
    std::string ExtList;
};
