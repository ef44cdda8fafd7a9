// The main window's menu bar as one table: every menu, item, separator and the
// Custom submenu, in order, with their exact texts and command ids.
#pragma once
#include <map>
#include <span>

class QAction;
class QMenuBar;

namespace pixloom::shell {

struct MenuEntry {
    enum Kind { Menu, Item, Separator, Submenu, EndSubmenu };
    Kind kind;
    const char* text;  // nullptr for a separator or the end of a submenu
    int id;            // commands only
    bool checkable;
};

std::span<const MenuEntry> MainMenuTable();

// Fills the bar from the table; the actions by command id.
std::map<int, QAction*> BuildMainMenu(QMenuBar& bar);

}  // namespace pixloom::shell
