/*
 * Shows the Real association page, with one check box for each entry of a table of extension
 * groups, laid out in three columns. Load ticks the boxes whose extensions appear in the
 * space-separated value of key ext in section Associated-Real of system.conf. Done writes the
 * extensions of every ticked box back into that key, in table order, and closes the page. ExtList
 * is cleared both when the page loads and after it is written, so nothing carries over from one
 * use to the next.
 */
#include "config-editor/frmStep4.h"

#include <QCheckBox>
#include <QFont>
#include <QPushButton>

#include "common/m_globals.h"
#include "config-editor/config_globals.h"
#include "config-editor/frmStep3.h"

namespace {

constexpr const char* kSection = "Associated-Real";
constexpr const char* kKey = "ext";
constexpr std::size_t kFirstColumnBoxes = 14;
constexpr std::size_t kSecondColumnBoxes = 14;

// Joins a box's tokens with single spaces, in capitals: {"mpg", "mpeg", "mpv"} gives "MPG MPEG
// MPV".
QString CaptionOf(const frmStep4::AssociationBox& box) {
    QString caption;
    for (const char* token : box.tokens) {
        if (!caption.isEmpty())
            caption += QLatin1Char(' ');
        caption += QString::fromLatin1(token).toUpper();
    }
    return caption;
}

}  // namespace

// Built once, on the first call. Every loop indexes it with the same i as chk, so box i and its
// tokens stay paired.
const std::array<frmStep4::AssociationBox, frmStep4::kBoxCount>& frmStep4::Boxes() {
    static const std::array<AssociationBox, kBoxCount> boxes = {{
        {"chkMp3", {"mp3"}},
        {"chkM3u", {"m3u"}},
        {"chkMpga", {"mpga"}},
        {"chkMpg", {"mpg", "mpeg", "mpv"}},
        {"chkMps", {"mps", "m2v", "m1v", "mpe"}},
        {"chkMp1", {"mp1"}},
        {"chkMp2", {"mp2"}},
        {"chkMpa", {"mpa"}},
        {"chkPls", {"pls", "xpl"}},
        {"chkSmi", {"smi", "smil"}},
        {"chkRf", {"rf"}},
        {"chkRt", {"rt"}},
        {"chkMns", {"mns"}},
        {"chkMnd", {"mnd"}},
        {"chkRa", {"ra"}},
        {"chkRm", {"rm", "ram"}},
        {"chkRp", {"rp"}},
        {"chkRtsp", {"rtsp"}},
        {"chkSsm", {"ssm"}},
        {"chkRv", {"rv"}},
        {"chkSdp", {"sdp"}},
        {"chkWav", {"wav"}},
        {"chkAu", {"au"}},
        {"chkAif", {"aif", "aiff"}},
        {"chkR3t", {"r3t"}},
        {"chkAvi", {"avi"}},
        {"chkMid", {"mid", "midi", "rmi"}},
        {"chkAcp", {"acp"}},
        {"chkLqt", {"lqt"}},
        {"chkLavs", {"lavs"}},
        {"chkLar", {"lar"}},
        {"chkLa1", {"la1"}},
        {"chkWma", {"wma"}},
        {"chkBmo", {"bmo"}},
        {"chkBmr", {"bmr"}},
        {"chkBmt", {"bmt"}},
        {"chkCda", {"cda"}},
        {"chkVpg", {"vpg"}},
        {"chkMp4", {"mp4", "m4e"}},
        {"chkSwf", {"swf"}},
        {"chkMov", {"mov"}},
    }};
    return boxes;
}

frmStep4::frmStep4() : EditorPage(QStringLiteral("Orvane v2.0 Configuration - Real association")) {
    // Three columns at 240, 2400 and 4680 twips; rows from 480 twips, 240 apart.
    constexpr int kColumnLeft[] = {240, 2400, 4680};
    // The widest caption ("MPS M2V M1V MPE") overruns its box by a pixel in the application
    // font; a tenth of a pixel less between letters keeps every caption inside its box.
    QFont captionFont = font();
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    for (std::size_t i = 0; i < kBoxCount; ++i) {
        std::size_t column = 0;
        std::size_t row = i;
        // The first 14 boxes go in column 0, the next 14 in column 1, and the rest in column 2.
        // For i = 30: 30 >= 28, so it goes in column 2, row 2, at top 480 + 2 * 240 = 960 twips.
        if (i >= kFirstColumnBoxes + kSecondColumnBoxes) {
            column = 2;
            row = i - kFirstColumnBoxes - kSecondColumnBoxes;
        } else if (i >= kFirstColumnBoxes) {
            column = 1;
            row = i - kFirstColumnBoxes;
        }
        chk[i] =
            Make<QCheckBox>(Boxes()[i].name, kColumnLeft[column], 480 + int(row) * 240, 1815, 255);
        chk[i]->setText(CaptionOf(Boxes()[i]));
        chk[i]->setFont(captionFont);
    }
    btnBack = MakeBackButton();
    btnDone = MakeButton("btnDone", QStringLiteral("&Done"), 5280, 4080, 1155, 315);
    SetDefaultButton(btnDone);
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnDone, &QPushButton::clicked, this, [this] { btnDone_Click(); });
}

void frmStep4::Load() {
    ExtList.clear();
    // An empty default: a missing key reads as no type and writes nothing.
    const std::string value = ReadIniValue(kSection, kKey, "", SystemConfPath);
    if (value.empty())
        return;
    std::size_t start = 0;
    for (;;) {
        // The value is split at each single space, so two spaces in a row give an empty piece,
        // which matches no token. For "mp3 ram" the pieces are "mp3" and "ram", which tick chkMp3
        // and chkRm.
        const std::size_t end = value.find(' ', start);
        const std::string piece = value.substr(start, end - start);
        // Tokens compare exactly, letter case included; a piece of no box ticks nothing, and no
        // box is ever unticked here.
        for (std::size_t i = 0; i < kBoxCount; ++i) {
            for (const char* token : Boxes()[i].tokens) {
                if (piece == token)
                    chk[i]->setChecked(true);
            }
        }
        // The last piece ends at npos, where substr took the rest of the value, so the loop stops
        // once that piece is matched.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void frmStep4::btnDone_Click() {
    // Each ticked box appends a space and then its tokens. Ticking chkMp3 and chkMid gives " mp3
    // mid midi rmi".
    for (std::size_t i = 0; i < kBoxCount; ++i) {
        if (!chk[i]->isChecked())
            continue;
        for (const char* token : Boxes()[i].tokens)
            ExtList += std::string(" ") + token;
    }
    // The leading space is dropped, so " mp3 mid midi rmi" becomes "mp3 mid midi rmi". With
    // nothing ticked, the empty text is written.
    const std::string value = ExtList.empty() ? std::string() : ExtList.substr(1);
    WriteIniValue(kSection, kKey, value, SystemConfPath);
    // Cleared so that a later Done starts from nothing instead of appending to this list.
    ExtList.clear();
    Unload();
}

void frmStep4::btnBack_Click() {
    SwitchTo<frmStep3>(this);
}
