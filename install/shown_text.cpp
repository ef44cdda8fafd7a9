// Script and disk texts for the window.
#include "install/shown_text.h"

#include <QLineEdit>

#include "install/core/readable_text.h"

namespace install {

// Turns script bytes into displayable text, and keeps a path's original bytes beside its shown
// form.
QString Shown(std::string_view text, bool keepLineBreaks) {
    return QString::fromStdString(ShownText(text, keepLineBreaks));
}

PathField::PathField(QLineEdit* edit, std::string original)
    : edit_(edit), original_(std::move(original)), shown_(Shown(original_)) {
    edit_->setText(shown_);
}

std::string PathField::Text() const {
    const QString typed = edit_->text();
    // An edit that is undone by hand compares equal too, and gives the original bytes.
    return typed == shown_ ? original_ : typed.toStdString();
}

}  // namespace install
