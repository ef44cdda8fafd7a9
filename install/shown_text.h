// Texts from the script and the disks on their way into the window. The script's texts
// are UTF-8 or, in old scripts, Windows-1252 (decoded as the menu files decode them),
// and any of them may hold control characters, which are shown escaped.
#pragma once
#include <QString>
#include <string>
#include <string_view>

class QLineEdit;

namespace install {

// A caption, a label or a drawn text; with keepLineBreaks (a message's text) newlines
// and tabs stay.
QString Shown(std::string_view text, bool keepLineBreaks = false);

// A path in an edit field: shown as Shown shows it, and read back as the very bytes it
// was given while the user has not changed it (a name that is not UTF-8 still names its
// folder), otherwise as the UTF-8 of what was typed.
class PathField {
public:
    PathField(QLineEdit* edit, std::string original);
    std::string Text() const;
    QLineEdit* Edit() const { return edit_; }

private:
    QLineEdit* edit_;
    std::string original_;
    QString shown_;
};

}  // namespace install
