#include "uninstall/Form1.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include "common/code_page_qt.h"
#include "common/twips.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "uninstall/removal.h"

namespace {

// A label that breaks a long path anywhere when it does not fit on one line.
class PathLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        QTextOption option(alignment());
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(QRectF(contentsRect()), text(), option);
    }
};

// The picture at the window's left: the catalogue's disc, fading out.
QPixmap FarewellPicture() {
    QImage image(100, 200, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0.0, QColor(12, 26, 62));
    sky.setColorAt(1.0, QColor(24, 110, 128));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 4; ++i) {
        const QPointF centre(50, 60 + i * 34);
        const qreal radius = 26 - i * 5;
        p.setPen(QPen(QColor(230, 240, 255, 220 - i * 55), 1.2));
        p.setBrush(QColor(170, 190, 230, 200 - i * 50));
        p.drawEllipse(centre, radius, radius);
        p.setBrush(QColor(12, 26, 62, 200 - i * 50));
        p.drawEllipse(centre, radius * 0.2, radius * 0.2);
    }
    QPainterPath arrow;
    arrow.moveTo(50, 196);
    arrow.lineTo(38, 182);
    arrow.lineTo(62, 182);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 60));
    p.drawPath(arrow);
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace

Form1::Form1()
    : Form(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orvane v2.0"));
    setFixedSize(TwipsSize(6600, 4215));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(FarewellPicture());
    Picture1->setGeometry(QRect(QPoint(16, 16), Picture1->pixmap().size()));

    Label1 = new QLabel(QStringLiteral("Uninstalling Orvane v2.0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(128, 16, 305, 25);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(128, 56, 297, 25);
    ProgressBar1->setTextVisible(false);

    Label2 = new PathLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(128, 192, 297, 41);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(16, 232, 409, 8);
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);

    btnFinish = new QPushButton(QStringLiteral("Finish"), this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnFinish->setGeometry(336, 248, 77, 21);
    btnFinish->setEnabled(false);
    btnFinish->setDefault(true);
    SetDefaultButton(btnFinish);
    connect(btnFinish, &QPushButton::clicked, this, [this] { btnFinish_Click(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void Form1::Load() {
    Label2->clear();
    ProgressBar1->setMaximum(kRemovalPasses - 1);
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    Timer1->setInterval(1000);
    Timer1->start();
}

void Form1::Timer1_Timer() {
    Timer1->stop();
    webcgi_ = platform::GetSetting("TAVIK", "Uninstall", "webcgi");
    base_ = RemovalBase(webcgi_);
    const std::string within = RemovalFolder(base_);
    RemovalList list("Uninstall.lst");
    for (int pass = 0; pass < kRemovalPasses; ++pass) {
        ProgressBar1->setValue(pass);
        // At the list's end the line read last stays and is shown again. Its deletion is not
        // tried again: the pass that read it tried this very path, and a second try finds what
        // that one left, so the remaining passes cost nothing however long the line.
        std::optional<std::string> line = list.Next();
        if (line)
            lastLine_ = std::move(*line);
        if (line || pass == 0)
            Label2->setText(FromCodePage(base_ + lastLine_));
        // Clicks wait until the passes are done; the window shows every pass at once.
        repaint();
        // Only below the base's real location, so a link in the web server's folders cannot
        // lead the deletion elsewhere. Absent, read-only or in use: passed over.
        if (line && MayDelete(webcgi_, lastLine_))
            platform::DeleteFiles(base_ + lastLine_, within);
    }
    btnFinish->setEnabled(true);
}

void Form1::btnFinish_Click() {
    Unload();
}
