// "Disk Request": the group box names the disk, the path field holds the source
// directory to edit; Okay is the only way out.
#pragma once
#include <QDialog>
#include <optional>
#include <string>

#include "install/core/setup_host.h"
#include "install/shown_text.h"

namespace install {

class DiskWindow : public QDialog {
    Q_OBJECT
public:
    DiskWindow(QWidget* parent, const DiskRequest& request, const std::string& sourceDir);
    std::string Path() const;
    void reject() override {}  // neither Esc nor the close box leaves it

private:
    std::optional<PathField> path_;
};

}  // namespace install
