// "Options": one check box per option of the script, the group box and the buttons
// moved for their number, the unused boxes hidden.
#pragma once
#include <QDialog>
#include <cstdint>
#include <vector>

#include "install/core/setup_host.h"

namespace install {

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    // Each click of check box i turns flags[i] between 0 and 1 at once.
    OptionsWindow(QWidget* parent, const OptionsDialog& dialog, std::vector<uint8_t>& flags);
};

}  // namespace install
