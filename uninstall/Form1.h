#pragma once
// The uninstaller's one window. One second after it has loaded it deletes, line by line, the
// files that the removal list names below the web server's root, showing each path and the
// progress, and then offers Finish. It asks nothing and reports no error.
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "common/form.h"

class Form1 : public Form {
public:
    Form1();
    void Load() override;

    QLabel* Picture1;
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QLabel* Label2;
    QFrame* Frame1;
    QPushButton* btnFinish;
    QTimer* Timer1;

    // The removal, once: every pass of the list, then Finish.
    void Timer1_Timer();
    void btnFinish_Click();

private:
    std::string webcgi_;
    std::string base_;
    std::string lastLine_;
};
