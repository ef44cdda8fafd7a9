// "Paths": the From and To fields, checked by the setup core on each Continue.
#pragma once
#include <QDialog>
#include <optional>

#include "install/core/setup_host.h"
#include "install/shown_text.h"

namespace install {

class PathsWindow : public QDialog {
    Q_OBJECT
public:
    PathsWindow(QWidget* parent, PathsDialog& dialog);

private:
    void Continue();

    PathsDialog& dialog_;
    std::optional<PathField> from_;
    std::optional<PathField> to_;
};

}  // namespace install
