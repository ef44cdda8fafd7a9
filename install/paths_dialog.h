// "Paths": the From and To fields, checked by the setup core on each Continue.
#pragma once
#include <QDialog>

#include "install/core/setup_host.h"

class QLineEdit;

namespace install {

class PathsWindow : public QDialog {
    Q_OBJECT
public:
    PathsWindow(QWidget* parent, PathsDialog& dialog);

private:
    void Continue();

    PathsDialog& dialog_;
    QLineEdit* from_;
    QLineEdit* to_;
};

}  // namespace install
